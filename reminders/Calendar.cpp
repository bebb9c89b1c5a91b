#include "Calendar.h"

#include "Sha1.h"
#include "Text.h"

#include <cstdlib>
#include <string_view>
#include <unordered_map>

namespace {

using namespace std::chrono;

constexpr size_t FOLD_AT = 75; // octets of a line before its CR LF
constexpr size_t OCTETS_PER_EVENT = 400;

bool IsUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Appends one content line, name and value, folded so that no line passes FOLD_AT octets and no
// UTF-8 sequence is cut: a continuation line starts with a space, which counts among its octets.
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
void AppendEscaped(std::string &out, std::u16string_view text)
{
    std::string printable;
    AppendPrintable(printable, text);
    for (const char c : printable) {
        if (c == '\\' || c == ';' || c == ',')
            out += '\\';
        out += c;
    }
}

std::string EscapedText(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    AppendEscaped(out, text);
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

// The moment in UTC, as DTSTAMP takes it: 20261218T130509Z.
std::string UtcStamp(sys_seconds stamp)
{
    const auto day = floor<days>(stamp);
    const hh_mm_ss time(stamp - day);
    std::string out(IcsDate(day).view());
    const unsigned parts[] = {unsigned(time.hours().count()), unsigned(time.minutes().count()),
                              unsigned(time.seconds().count())};
    out += 'T';
    for (const unsigned p : parts) {
        out += char('0' + p / 10);
        out += char('0' + p % 10);
    }
    out += 'Z';
    return out;
}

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
    const auto orNone = [](std::u16string_view text) {
        return text.empty() ? std::u16string_view(u"nessuno") : text;
    };
    std::string out = "Preavviso in gg.: ";
    AppendEscaped(out, orNone(r.noticeText));
    out += "\\nRinnovo di: ";
    AppendEscaped(out, orNone(r.renewalText));
    return out;
}

void AppendEvent(std::string &out, const Reminder &r, std::string_view uid, std::string_view stamp)
{
    const std::string summary = EscapedText(r.description);
    AppendLine(out, "BEGIN:VEVENT");
    AppendLine(out, "UID:", uid);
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

void AppendCalendarStart(std::string &out)
{
    AppendLine(out, "BEGIN:VCALENDAR");
    AppendLine(out, "VERSION:2.0");
    AppendLine(out, "PRODID:-//Scadiario//scadiario-scadenze//IT");
    AppendLine(out, "CALSCALE:GREGORIAN");
}

void AppendCalendarEnd(std::string &out)
{
    AppendLine(out, "END:VCALENDAR");
}

// Calls each(reminder, uid) in the reminders' order; records with the same date and description
// get the UIDs -2, -3... in their order.
template <typename Each> void ForEachEvent(const std::vector<Reminder> &reminders, Each each)
{
    std::unordered_map<std::string, int> seen;
    seen.reserve(reminders.size());
    for (const Reminder &r : reminders) {
        std::string uid = EventUid(r, 0);
        if (const int before = seen[uid]++; before > 0)
            uid = EventUid(r, before);
        each(r, uid);
    }
}

} // namespace

std::string EventUid(const Reminder &reminder, int sameBefore)
{
    std::string hashed(IcsDate(Day(reminder.date)).view());
    hashed += '\n';
    AppendUtf8(hashed, reminder.description);
    std::string uid = Sha1Hex(hashed);
    if (sameBefore > 0)
        uid += '-' + std::to_string(sameBefore + 1);
    return uid + "@scadiario";
}

std::string CalendarOf(const std::vector<Reminder> &reminders, sys_seconds stamp)
{
    std::string out;
    out.reserve((reminders.size() + 1) * OCTETS_PER_EVENT);
    AppendCalendarStart(out);
    const std::string utcStamp = UtcStamp(stamp);
    ForEachEvent(reminders, [&](const Reminder &r, const std::string &uid) {
        AppendEvent(out, r, uid, utcStamp);
    });
    AppendCalendarEnd(out);
    return out;
}

std::vector<CalendarEvent> CalendarEvents(const std::vector<Reminder> &reminders, sys_seconds stamp)
{
    std::vector<CalendarEvent> events;
    events.reserve(reminders.size());
    const std::string utcStamp = UtcStamp(stamp);
    ForEachEvent(reminders, [&](const Reminder &r, const std::string &uid) {
        std::string calendar;
        calendar.reserve(2 * OCTETS_PER_EVENT);
        AppendCalendarStart(calendar);
        AppendEvent(calendar, r, uid, utcStamp);
        AppendCalendarEnd(calendar);
        events.push_back({uid, std::move(calendar)});
    });
    return events;
}
