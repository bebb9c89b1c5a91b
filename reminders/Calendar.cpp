#include "Calendar.h"

#include "Occurrences.h"
#include "Sha1.h"
#include "Text.h"

#include <cstdlib>
#include <numeric>
#include <optional>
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

bool RepeatsByMonths(const Reminder &r)
{
    return r.renewal.repeats() && r.renewal.unit == RenewalUnit::Months;
}

// One recurrence of an event: its first day, its rule (empty: none) and the days taken out of it.
struct Series
{
    Day start;
    std::string rule;
    std::vector<Day> excluded;
};

std::string FrequencyOf(const Renewal &renewal)
{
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
    return rule;
}

std::string YearlyRule(int years)
{
    return FrequencyOf({years, RenewalUnit::Years});
}

// The last day of February of every year the series meets, from its first: a day past the end of
// February is clamped to it.
std::string FebruaryEndsRule(int years)
{
    return YearlyRule(years) + ";BYMONTH=2;BYMONTHDAY=-1";
}

// The events of a reminder, the first holding its stored date: one for almost every reminder.
// Month ends are written without BYSETPOS, which not every calendar program applies: the 31st
// is the last day of each month; the 29th and the 30th of the months that have them and the last
// day of February are two series, each an event of its own, since a second RRULE in one event is
// not read by every program either.
std::vector<Series> SeriesOf(const Reminder &r)
{
    const Day first(r.date);
    if (!r.renewal.repeats())
        return {{first, {}, {}}};
    const std::string plain = FrequencyOf(r.renewal);
    const unsigned day = unsigned(r.date.day());
    if (r.renewal.unit == RenewalUnit::Years && r.date.month() == February && day == 29)
        return {{first, plain + ";BYMONTH=2;BYMONTHDAY=-1", {}}};
    if (!RepeatsByMonths(r) || day < 29)
        return {{first, plain, {}}};
    if (day == 31)
        return {{first, plain + ";BYMONTHDAY=-1", {}}};

    // The months of a year the occurrences fall in repeat every twelve occurrences at most.
    const int period = r.renewal.count;
    std::optional<long> firstFebruary, firstOther;
    unsigned otherMonths = 0; // a bit for each month but February
    for (long k = 0; k < 12; ++k) {
        const month m = year_month_day(OccurrenceOf(r.date, r.renewal, k)).month();
        if (m == February) {
            if (!firstFebruary)
                firstFebruary = k;
        } else {
            otherMonths |= 1u << unsigned(m);
            if (!firstOther)
                firstOther = k;
        }
    }
    if (!firstFebruary)
        return {{first, plain, {}}};
    if (!firstOther)
        return {{first, plain + ";BYMONTHDAY=-1", {}}};

    const int years = std::lcm(period, 12) / 12; // between one February and the next
    const Day february = OccurrenceOf(r.date, r.renewal, *firstFebruary);
    const Day other = OccurrenceOf(r.date, r.renewal, *firstOther);
    // A first February past 9999 has no date to write (its year would come out as 0 or 1): the
    // reminder keeps only the months it meets before it.
    if (year_month_day(february).year() > year(9999))
        return {{first, plain + ";BYMONTHDAY=" + std::to_string(day), {}}};
    if (day == 30) // no February has a 30th: the plain rule skips them
        return {{first, plain + ";BYMONTHDAY=30", {}}, {february, FebruaryEndsRule(years), {}}};

    // The 29th: every month of the occurrences has one, but February only in a leap year.
    if (12 % period == 0) {
        // The same months every year.
        std::string months;
        for (unsigned m = 1; m <= 12; ++m)
            if (otherMonths & (1u << m)) {
                if (!months.empty())
                    months += ',';
                months += std::to_string(m);
            }
        Series others{other, YearlyRule(1) + ";BYMONTH=" + months + ";BYMONTHDAY=29", {}};
        Series februaries{february, FebruaryEndsRule(1), {}};
        if (first == february)
            return {februaries, others};
        return {others, februaries};
    }
    // Years apart: the 29th of every month the occurrences meet, and the 28th of the Februaries
    // of common years, without those of leap years.
    Series commonFebruaries{{}, YearlyRule(years) + ";BYMONTH=2;BYMONTHDAY=28", {}};
    bool started = false;
    for (year y = year_month_day(february).year(); y <= year(9999);
         y += std::chrono::years(years)) {
        const Day feb28(y / February / 28);
        if (!started) {
            if (y.is_leap())
                continue;
            commonFebruaries.start = feb28;
            started = true;
        } else if (y.is_leap()) {
            commonFebruaries.excluded.push_back(feb28);
        }
    }
    if (!started)
        return {{first, plain + ";BYMONTHDAY=29", {}}};
    return {{first, plain + ";BYMONTHDAY=29", {}}, std::move(commonFebruaries)};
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

// What the event is called: the description, or for one of only spaces what it is.
std::string SummaryOf(const Reminder &r)
{
    if (Trimmed(r.description).empty())
        return "(senza descrizione)";
    return EscapedText(r.description);
}

// A second series of the same reminder is named after its first.
std::string SeriesUid(std::string_view uid, size_t series)
{
    if (series == 0)
        return std::string(uid);
    const size_t at = uid.rfind('@');
    return std::string(uid.substr(0, at)) + "-serie-2" + std::string(uid.substr(at));
}

void AppendEvent(std::string &out, const Reminder &r, const Series &series, std::string_view uid,
                 std::string_view stamp)
{
    const std::string summary = SummaryOf(r);
    AppendLine(out, "BEGIN:VEVENT");
    AppendLine(out, "UID:", uid);
    AppendLine(out, "DTSTAMP:", stamp);
    AppendLine(out, "DTSTART;VALUE=DATE:", IcsDate(series.start).view());
    // The day after 31/12/9999 has no date to write.
    if (series.start < Day(year(9999) / December / 31))
        AppendLine(out, "DTEND;VALUE=DATE:", IcsDate(series.start + days(1)).view());
    else
        AppendLine(out, "DURATION:P1D");
    if (!series.rule.empty())
        AppendLine(out, series.rule);
    if (!series.excluded.empty()) {
        std::string dates;
        for (const Day d : series.excluded)
            dates.append(dates.empty() ? "" : ",").append(IcsDate(d).view());
        AppendLine(out, "EXDATE;VALUE=DATE:", dates);
    }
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
    AppendLine(out, "PRODID:", CALENDAR_PRODUCT_ID);
    AppendLine(out, "CALSCALE:GREGORIAN");
}

void AppendCalendarEnd(std::string &out)
{
    AppendLine(out, "END:VCALENDAR");
}

// Calls each(reminder, series, uid) for every event, in the reminders' order; records with the
// same date and description get the UIDs -2, -3... in their order.
template <typename Each> void ForEachEvent(const std::vector<Reminder> &reminders, Each each)
{
    std::unordered_map<std::string, int> seen;
    seen.reserve(reminders.size());
    for (const Reminder &r : reminders) {
        std::string uid = EventUid(r, 0);
        if (const int before = seen[uid]++; before > 0)
            uid = EventUid(r, before);
        const std::vector<Series> series = SeriesOf(r);
        for (size_t i = 0; i < series.size(); ++i)
            each(r, series[i], SeriesUid(uid, i));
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
    return uid + EVENT_UID_DOMAIN;
}

std::string CalendarOf(const std::vector<Reminder> &reminders, sys_seconds stamp)
{
    std::string out;
    out.reserve((reminders.size() + 1) * OCTETS_PER_EVENT);
    AppendCalendarStart(out);
    const std::string utcStamp = UtcStamp(stamp);
    ForEachEvent(reminders, [&](const Reminder &r, const Series &series, const std::string &uid) {
        AppendEvent(out, r, series, uid, utcStamp);
    });
    AppendCalendarEnd(out);
    return out;
}

std::vector<CalendarEvent> CalendarEvents(const std::vector<Reminder> &reminders, sys_seconds stamp)
{
    std::vector<CalendarEvent> events;
    events.reserve(reminders.size());
    const std::string utcStamp = UtcStamp(stamp);
    ForEachEvent(reminders, [&](const Reminder &r, const Series &series, const std::string &uid) {
        std::string calendar;
        calendar.reserve(2 * OCTETS_PER_EVENT);
        AppendCalendarStart(calendar);
        AppendEvent(calendar, r, series, uid, utcStamp);
        AppendCalendarEnd(calendar);
        events.push_back({uid, std::move(calendar)});
    });
    return events;
}
