#include "Calendar.h"

#include <QCryptographicHash>
#include <QHash>

namespace {

using namespace std::chrono;

constexpr qsizetype FOLD_AT = 75; // octets of a line before its CR LF

bool IsUtf8Continuation(char c)
{
    return (uchar(c) & 0xC0) == 0x80;
}

// Appends one content line, folded so that no line passes FOLD_AT octets and no UTF-8 sequence is
// cut: a continuation line starts with a space, which counts among its octets.
void AppendLine(QByteArray &out, const QByteArray &line)
{
    qsizetype pos = 0;
    qsizetype room = FOLD_AT;
    while (line.size() - pos > room) {
        qsizetype cut = pos + room;
        while (IsUtf8Continuation(line[cut]))
            --cut;
        out += line.mid(pos, cut - pos) + "\r\n ";
        pos = cut;
        room = FOLD_AT - 1;
    }
    out += line.mid(pos) + "\r\n";
}

QByteArray EscapedText(const QString &text)
{
    QByteArray out;
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '\\':
        case ';':
        case ',':
            out += '\\';
            out += c;
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QByteArray IcsDate(Day day)
{
    const year_month_day d(day);
    return QStringLiteral("%1%2%3")
        .arg(int(d.year()), 4, 10, QChar(u'0'))
        .arg(unsigned(d.month()), 2, 10, QChar(u'0'))
        .arg(unsigned(d.day()), 2, 10, QChar(u'0'))
        .toLatin1();
}

// The clamped month ends: a plain monthly rule on the 31st would skip the shorter months, so from
// the 29th on the rule takes the day itself or, in a month too short for it, the last day.
QByteArray RuleOf(const Reminder &r)
{
    const Renewal renewal = r.renewal;
    QByteArray rule = "RRULE:FREQ=";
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
        rule += ";INTERVAL=" + QByteArray::number(renewal.count);
    const unsigned day = unsigned(r.date.day());
    const bool monthEnd = renewal.unit == RenewalUnit::Months && day >= 29;
    const bool leapDay =
        renewal.unit == RenewalUnit::Years && r.date.month() == February && day == 29;
    if (leapDay)
        rule += ";BYMONTH=2";
    if (monthEnd || leapDay)
        rule += ";BYMONTHDAY=" + QByteArray::number(day) + ",-1;BYSETPOS=1";
    return rule;
}

// Days after the deadline, or before it with a minus.
QByteArray TriggerOf(int notice)
{
    if (notice == 0)
        return "PT0S";
    return (notice < 0 ? "-P" : "P") + QByteArray::number(std::abs(notice)) + "D";
}

QString EventDescription(const Reminder &r)
{
    const QString none = QStringLiteral("nessuno");
    return QStringLiteral("Preavviso in gg.: %1\nRinnovo di: %2")
        .arg(r.noticeText.isEmpty() ? none : r.noticeText,
             r.renewalText.isEmpty() ? none : r.renewalText);
}

void AppendEvent(QByteArray &out, const Reminder &r, const QByteArray &uid, const QByteArray &stamp)
{
    const QByteArray summary = EscapedText(r.description);
    AppendLine(out, "BEGIN:VEVENT");
    AppendLine(out, "UID:" + uid);
    AppendLine(out, "DTSTAMP:" + stamp);
    AppendLine(out, "DTSTART;VALUE=DATE:" + IcsDate(Day(r.date)));
    AppendLine(out, "DTEND;VALUE=DATE:" + IcsDate(Day(r.date) + days(1)));
    if (r.renewal.repeats())
        AppendLine(out, RuleOf(r));
    AppendLine(out, "SUMMARY:" + summary);
    AppendLine(out, "DESCRIPTION:" + EscapedText(EventDescription(r)));
    AppendLine(out, "TRANSP:TRANSPARENT");
    AppendLine(out, "BEGIN:VALARM");
    AppendLine(out, "ACTION:DISPLAY");
    AppendLine(out, "DESCRIPTION:" + summary);
    AppendLine(out, "TRIGGER:" + TriggerOf(r.notice));
    AppendLine(out, "END:VALARM");
    AppendLine(out, "END:VEVENT");
}

} // namespace

QByteArray EventUid(const Reminder &reminder, int sameBefore)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(IcsDate(Day(reminder.date)) + '\n' + reminder.description.toUtf8());
    QByteArray uid = hash.result().toHex();
    if (sameBefore > 0)
        uid += '-' + QByteArray::number(sameBefore + 1);
    return uid + "@scadiario";
}

QByteArray CalendarOf(const QList<Reminder> &reminders, const QDateTime &stamp)
{
    QByteArray out;
    AppendLine(out, "BEGIN:VCALENDAR");
    AppendLine(out, "VERSION:2.0");
    AppendLine(out, "PRODID:-//Scadiario//scadiario-scadenze//IT");
    AppendLine(out, "CALSCALE:GREGORIAN");
    const QByteArray utcStamp = stamp.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'").toLatin1();
    QHash<QByteArray, int> seen;
    for (const Reminder &r : reminders) {
        const QByteArray plain = EventUid(r, 0);
        AppendEvent(out, r, EventUid(r, seen[plain]++), utcStamp);
    }
    AppendLine(out, "END:VCALENDAR");
    return out;
}
