#include "Calendar.h"

#include <QCryptographicHash>
#include <QHash>

#include <string>
#include <string_view>

namespace {

using namespace std::chrono;

constexpr size_t FOLD_AT = 75; // octets of a line before its CR LF

bool IsUtf8Continuation(char c)
{
    return (uchar(c) & 0xC0) == 0x80;
}

std::string_view View(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

// Appends one content line, name and value, folded so that no line passes FOLD_AT octets and no
// UTF-8 sequence is cut: a continuation line starts with a space, which counts among its octets.
// The file is built in a std::string, whose appends cost less than QByteArray's.
void AppendLine(std::string &out, std::string_view name, std::string_view value = {})
{
    if (name.size() + value.size() <= FOLD_AT) {
        out.append(name).append(value).append("\r\n");
        return;
    }
    const std::string line = std::string(name).append(value);
    size_t pos = 0;
    size_t room = FOLD_AT;
    while (line.size() - pos > room) {
        size_t cut = pos + room;
        while (IsUtf8Continuation(line[cut]))
            --cut;
        out.append(line, pos, cut - pos).append("\r\n ");
        pos = cut;
        room = FOLD_AT - 1;
    }
    out.append(line, pos).append("\r\n");
}

// A TEXT value: printable, in UTF-8, with backslash, semicolon and comma escaped.
std::string EscapedText(QStringView text)
{
    QString printable;
    AppendPrintable(printable, text);
    const QByteArray utf8 = printable.toUtf8();
    std::string out;
    out.reserve(size_t(utf8.size()) + 8);
    for (const char c : utf8) {
        if (c == '\\' || c == ';' || c == ',')
            out += '\\';
        out += c;
    }
    return out;
}

// YYYYMMDD, as DATE values are written.
class IcsDate
{
public:
    explicit IcsDate(Day day)
    {
        const year_month_day d(day);
        const int y = int(d.year());
        const unsigned m = unsigned(d.month()), dd = unsigned(d.day());
        const int digits[] = {y / 1000 % 10, y / 100 % 10, y / 10 % 10,  y % 10,
                              int(m / 10),   int(m % 10),  int(dd / 10), int(dd % 10)};
        for (int i = 0; i < 8; ++i)
            text[i] = char('0' + digits[i]);
    }
    std::string_view view() const { return std::string_view(text, 8); }

private:
    char text[8];
};

// The clamped month ends: a plain monthly rule on the 31st would skip the shorter months, so from
// the 29th on the rule takes the day itself or, in a month too short for it, the last day.
std::string RuleOf(const Reminder &r)
{
    const Renewal renewal = r.renewal;
    std::string rule = "RRULE:FREQ=";
    switch (renewal.unit) {
    case RenewalUnit::Days:
        rule += "DAILY";
        break;
    case RenewalUnit::Weeks:
        rule += "WEEKLY";
        break;
    case RenewalUnit::Months:
        rule += "MONTHLY";
        break;
    case RenewalUnit::Years:
        rule += "YEARLY";
        break;
    }
    if (renewal.count > 1)
        rule += ";INTERVAL=" + std::to_string(renewal.count);
    const unsigned day = unsigned(r.date.day());
    const bool monthEnd = renewal.unit == RenewalUnit::Months && day >= 29;
    const bool leapDay =
        renewal.unit == RenewalUnit::Years && r.date.month() == February && day == 29;
    if (leapDay)
        rule += ";BYMONTH=2";
    if (monthEnd || leapDay)
        rule += ";BYMONTHDAY=" + std::to_string(day) + ",-1;BYSETPOS=1";
    return rule;
}

// Days after the deadline, or before it with a minus.
std::string TriggerOf(int notice)
{
    if (notice == 0)
        return "PT0S";
    return (notice < 0 ? "-P" : "P") + std::to_string(std::abs(notice)) + "D";
}

// The notice and the renewal as written, on two lines.
std::string EventDescription(const Reminder &r)
{
    const auto orNone = [](QStringView text) {
        return text.isEmpty() ? QStringLiteral("nessuno") : text.toString();
    };
    return EscapedText(QStringLiteral("Preavviso in gg.: ") + orNone(r.noticeText)) + "\\n" +
           EscapedText(QStringLiteral("Rinnovo di: ") + orNone(r.renewalText));
}

void AppendEvent(std::string &out, const Reminder &r, const QByteArray &uid, std::string_view stamp)
{
    const std::string summary = EscapedText(r.description);
    AppendLine(out, "BEGIN:VEVENT");
    AppendLine(out, "UID:", View(uid));
    AppendLine(out, "DTSTAMP:", stamp);
    AppendLine(out, "DTSTART;VALUE=DATE:", IcsDate(Day(r.date)).view());
    AppendLine(out, "DTEND;VALUE=DATE:", IcsDate(Day(r.date) + days(1)).view());
    if (r.renewal.repeats())
        AppendLine(out, RuleOf(r));
    AppendLine(out, "SUMMARY:", summary);
    AppendLine(out, "DESCRIPTION:", EventDescription(r));
    AppendLine(out, "TRANSP:TRANSPARENT");
    AppendLine(out, "BEGIN:VALARM");
    AppendLine(out, "ACTION:DISPLAY");
    AppendLine(out, "DESCRIPTION:", summary);
    AppendLine(out, "TRIGGER:", TriggerOf(r.notice));
    AppendLine(out, "END:VALARM");
    AppendLine(out, "END:VEVENT");
}

} // namespace

QByteArray EventUid(const Reminder &reminder, int sameBefore)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const IcsDate date(Day(reminder.date));
    hash.addData(QByteArrayView(date.view().data(), qsizetype(date.view().size())));
    hash.addData("\n");
    hash.addData(reminder.description.toUtf8());
    QByteArray uid = hash.result().toHex();
    if (sameBefore > 0)
        uid += '-' + QByteArray::number(sameBefore + 1);
    return uid + "@scadiario";
}

QByteArray CalendarOf(const QList<Reminder> &reminders, const QDateTime &stamp)
{
    constexpr size_t OCTETS_PER_EVENT = 400;
    std::string out;
    out.reserve(size_t(reminders.size() + 1) * OCTETS_PER_EVENT);
    AppendLine(out, "BEGIN:VCALENDAR");
    AppendLine(out, "VERSION:2.0");
    AppendLine(out, "PRODID:-//Scadiario//scadiario-scadenze//IT");
    AppendLine(out, "CALSCALE:GREGORIAN");
    const QByteArray utcStamp = stamp.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'").toLatin1();
    QHash<QByteArray, int> seen;
    seen.reserve(reminders.size());
    for (const Reminder &r : reminders) {
        QByteArray uid = EventUid(r, 0);
        if (const int before = seen[uid]++; before > 0)
            uid = EventUid(r, before);
        AppendEvent(out, r, uid, View(utcStamp));
    }
    AppendLine(out, "END:VCALENDAR");
    return QByteArray(out.data(), qsizetype(out.size()));
}
