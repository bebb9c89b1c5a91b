#include "DueList.h"

#include <algorithm>
#include <cstdlib>

namespace {

using std::chrono::days;

// The window of an occurrence O, [O+N, O] or the one day O+N, meets [today, last] exactly when O
// lies in [today - max(N, 0), last - N].
std::optional<Day> EarliestDue(const Reminder &r, Day today, Day last)
{
    const Day from = today - days(std::max(r.notice, 0));
    const auto o = FirstOccurrenceFrom(r.date, r.renewal, from);
    if (!o || *o > last - days(r.notice))
        return std::nullopt;
    return o;
}

} // namespace

QList<DueItem> DueList(const QList<Reminder> &reminders, Day today, int horizon)
{
    QList<DueItem> due;
    due.reserve(reminders.size());
    // Dates are written with four-digit years.
    constexpr Day LAST_DAY = Day(std::chrono::year(9999) / 12 / 31);
    const Day last = std::min(today + days(horizon), LAST_DAY);
    for (const Reminder &r : reminders) {
        if (const auto o = EarliestDue(r, today, last))
            due.append({&r, *o});
    }
    std::stable_sort(due.begin(), due.end(), [](const DueItem &a, const DueItem &b) {
        return a.occurrence < b.occurrence;
    });
    return due;
}

void AppendWhen(QString &out, Day deadline, Day today)
{
    const long k = (deadline - today).count();
    switch (k) {
    case 1:
        out += u"domani";
        return;
    case 0:
        out += u"oggi";
        return;
    case -1:
        out += u"ieri";
        return;
    default:
        out += k > 0 ? u"tra " : u"da ";
        out += QString::number(std::abs(k));
        out += u" giorni";
    }
}

QString WhenFromToday(Day deadline, Day today)
{
    QString when;
    AppendWhen(when, deadline, today);
    return when;
}

void AppendDueLine(QString &out, const DueItem &item, Day today)
{
    const Reminder &r = *item.reminder;
    AppendDate(out, Date(item.occurrence));
    out += u"  ";
    AppendPrintable(out, r.description);
    out += u"  ";
    AppendWhen(out, item.occurrence, today);
    if (r.renewal.repeats()) {
        out += u" (rinnovo: ";
        AppendPrintable(out, r.renewalText, true);
        out += u')';
    }
}

QString DueLine(const DueItem &item, Day today)
{
    QString line;
    AppendDueLine(line, item, today);
    return line;
}
