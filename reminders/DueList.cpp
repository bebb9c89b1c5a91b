/*
 * Selects the reminders that fall due within a horizon of days and words them in Italian. DueList
 * asks EarliestDue for one occurrence per reminder and sorts the hits; DueListText then writes
 * them through AppendDueLine, which calls AppendWhen for the distance from today. The items point
 * into the caller's vector of reminders, so that vector must stay alive and unchanged until the
 * text is written.
 */
#include "DueList.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace {

using std::chrono::days;

// Dates are written with four-digit years.
constexpr Day LAST_DAY = Day(std::chrono::year(9999) / 12 / 31);

// The window of an occurrence O, [O+N, O] or the one day O+N, meets [today, last] exactly when O
// lies in [today - max(N, 0), last - N].
std::optional<Day> EarliestDue(const Reminder &r, Day today, Day last)
{
    const Day from = today - days(std::max(r.notice, 0));
    // The search keeps the lower bound and the test below the upper one. With notice -5 and today
    // = last = 10 January, O may lie from 10 to 15 January.
    const auto o = FirstOccurrenceFrom(r.date, r.renewal, from);
    if (!o || *o > last - days(r.notice) || *o > LAST_DAY)
        return std::nullopt;
    return o;
}

} // namespace

std::vector<DueItem> DueList(const std::vector<Reminder> &reminders, Day today, int horizon)
{
    std::vector<DueItem> due;
    const Day last = std::min(today + days(horizon), LAST_DAY);
    for (const Reminder &r : reminders) {
        if (const auto o = EarliestDue(r, today, last))
            due.push_back({&r, *o});
    }
    // Stable, so that equal deadlines stay in record order.
    std::stable_sort(due.begin(), due.end(), [](const DueItem &a, const DueItem &b) {
        return a.occurrence < b.occurrence;
    });
    return due;
}

void AppendWhen(std::string &out, Day deadline, Day today)
{
    const long k = (deadline - today).count();
    switch (k) {
    case 1:
        out += "domani";
        return;
    case 0:
        out += "oggi";
        return;
    case -1:
        out += "ieri";
        return;
    default:
        out += k > 0 ? "tra " : "da ";
        char digits[24];
        // to_chars writes no terminating zero, so end marks where the digits stop. The distance is
        // at least 2 here, hence the plural.
        const auto end = std::to_chars(digits, digits + sizeof digits, std::labs(k)).ptr;
        out.append(digits, end);
        out += " giorni";
    }
}

std::string WhenFromToday(Day deadline, Day today)
{
    std::string when;
    AppendWhen(when, deadline, today);
    return when;
}

void AppendDueLine(std::string &out, const DueItem &item, Day today)
{
    const Reminder &r = *item.reminder;
    AppendDate(out, Date(item.occurrence));
    out += "  ";
    AppendPrintable(out, r.description);
    out += "  ";
    AppendWhen(out, item.occurrence, today);
    if (r.renewal.repeats()) {
        out += " (rinnovo: ";
        AppendPrintable(out, r.renewalText, true);
        out += ')';
    }
}

std::string DueLine(const DueItem &item, Day today)
{
    std::string line;
    AppendDueLine(line, item, today);
    return line;
}

std::string DueListText(const std::vector<DueItem> &due, Day today)
{
    std::string listing;
    listing.reserve(due.size() * 80);
    for (const DueItem &item : due) {
        AppendDueLine(listing, item, today);
        listing += '\n';
    }
    return listing;
}
