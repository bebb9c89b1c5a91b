#include "DueList.h"

#include <algorithm>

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
    const Day last = today + days(horizon);
    for (const Reminder &r : reminders) {
        if (const auto o = EarliestDue(r, today, last))
            due.append({&r, *o});
    }
    std::stable_sort(due.begin(), due.end(), [](const DueItem &a, const DueItem &b) {
        return a.occurrence < b.occurrence;
    });
    return due;
}

QString WhenFromToday(Day deadline, Day today)
{
    const long k = (deadline - today).count();
    switch (k) {
    case 1:
        return QStringLiteral("domani");
    case 0:
        return QStringLiteral("oggi");
    case -1:
        return QStringLiteral("ieri");
    default:
        return (k > 0 ? QStringLiteral("tra ") : QStringLiteral("da ")) +
               QString::number(std::abs(k)) + QStringLiteral(" giorni");
    }
}

void AppendDueLine(QString &out, const DueItem &item, Day today)
{
    const Reminder &r = *item.reminder;
    AppendDate(out, Date(item.occurrence));
    out += u"  ";
    AppendPrintable(out, r.description);
    out += u"  ";
    out += WhenFromToday(item.occurrence, today);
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
