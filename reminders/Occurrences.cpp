/*
 * Computes the dates of a repeating deadline by arithmetic on the occurrence number k, without
 * walking through the earlier ones. Days and weeks are counted in days, months and years in
 * calendar months, and CountsDays picks the path. FirstOccurrenceFrom derives k from the distance
 * and leaves the date itself to OccurrenceOf.
 */
#include "Occurrences.h"

#include <algorithm>

namespace {

using namespace std::chrono;

long PeriodInDays(const Renewal &renewal)
{
    return renewal.unit == RenewalUnit::Weeks ? 7L * renewal.count : renewal.count;
}

long PeriodInMonths(const Renewal &renewal)
{
    return renewal.unit == RenewalUnit::Years ? 12L * renewal.count : renewal.count;
}

bool CountsDays(const Renewal &renewal)
{
    return renewal.unit == RenewalUnit::Days || renewal.unit == RenewalUnit::Weeks;
}

long MonthNumber(year_month ym)
{
    return long(int(ym.year())) * 12 + long(unsigned(ym.month())) - 1;
}

// Floor division, for days and months before the stored date.
long DivideDown(long a, long b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

Day OccurrenceOf(Date start, Renewal renewal, long k)
{
    if (!renewal.repeats() || k == 0)
        return Day(start);
    if (CountsDays(renewal))
        return Day(start) + days(k * PeriodInDays(renewal));
    const year_month ym =
        year_month(start.year(), start.month()) + months(k * PeriodInMonths(renewal));
    const day last = year_month_day_last(ym.year(), month_day_last(ym.month())).day();
    return Day(year_month_day(ym.year(), ym.month(), std::min(start.day(), last)));
}

std::optional<Day> FirstOccurrenceFrom(Date start, Renewal renewal, Day from)
{
    const Day first(start);
    if (from <= first)
        return first;
    // Must come before the divisions: a renewal that does not repeat may have a period of 0.
    if (!renewal.repeats())
        return std::nullopt;
    long k = 0;
    if (CountsDays(renewal)) {
        const long period = PeriodInDays(renewal);
        // Adding period - 1 rounds up: weekly from 1 January, asked from the 10th, gives (9 + 6) /
        // 7 = 2, the 15th.
        k = DivideDown((from - first).count() + period - 1, period);
    } else {
        // Every occurrence falls in its own month, so the one in from's month or just before
        // is at most one period short.
        const year_month_day f(from);
        k = DivideDown(MonthNumber(f.year() / f.month()) -
                           MonthNumber(start.year() / start.month()),
                       PeriodInMonths(renewal));
        // Monthly from 15 January, asked from 20 March, k starts at 2; 15 March is too early, so k
        // becomes 3, 15 April.
        while (OccurrenceOf(start, renewal, k) < from)
            ++k;
    }
    return OccurrenceOf(start, renewal, k);
}
