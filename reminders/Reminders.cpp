#include "Reminders.h"

namespace {

QStringView Text(const RecordTable &table, Column column, qint16 record)
{
    return QStringView(table.Field(column, record)).trimmed();
}

} // namespace

Interpretation InterpretRecords(const RecordTable &table)
{
    Interpretation result;
    result.reminders.reserve(table.Count());
    for (qint16 n = 1; n <= table.Count(); ++n) {
        Reminder r;
        r.record = n;
        r.dateText = Text(table, Column::Dates, n);
        r.description = Text(table, Column::Descriptions, n);
        r.noticeText = Text(table, Column::Notices, n);
        r.renewalText = Text(table, Column::Renewals, n);
        if (r.dateText.isEmpty() && r.description.isEmpty() && r.noticeText.isEmpty() &&
            r.renewalText.isEmpty())
            continue;
        const auto problem = [&](const char *reason) {
            result.problems.append(
                {n, r.dateText, r.description, r.noticeText, r.renewalText, reason});
        };
        const auto date = ParseDate(r.dateText);
        if (!date) {
            problem(r.dateText.isEmpty() ? "manca la data, non è una scadenza"
                                         : "la data non esiste o non è nella forma GG/MM/AAAA, "
                                           "non è una scadenza");
            continue;
        }
        const auto notice = ParseNotice(r.noticeText);
        if (!notice) {
            problem("il preavviso non è un numero intero di giorni (come -5, 0 o +1), "
                    "non è una scadenza");
            continue;
        }
        r.date = *date;
        r.notice = *notice;
        if (const auto renewal = ParseRenewal(r.renewalText))
            r.renewal = *renewal;
        else
            problem("il rinnovo non è nella forma \"5 anni\", \"6 mesi\", \"4 settimane\" o "
                    "\"15 giorni\": la scadenza vale come se non si rinnovasse");
        result.reminders.append(r);
    }
    return result;
}

QString DescribeProblem(const RecordProblem &problem)
{
    // The renewal is read to the end of the line, which a damaged file can make megabytes long.
    constexpr qsizetype SHOWN = 40;
    QString out = QStringLiteral("record %1 (data \"").arg(problem.record);
    AppendPrintable(out, problem.date);
    out += QStringLiteral("\", descrizione \"");
    AppendPrintable(out, problem.description);
    out += QStringLiteral("\", preavviso \"");
    AppendPrintable(out, problem.notice);
    out += QStringLiteral("\", rinnovo \"");
    AppendPrintable(out, problem.renewal.left(SHOWN));
    if (problem.renewal.size() > SHOWN)
        out += QChar(u'…');
    return out + QStringLiteral("\"): ") + QString::fromUtf8(problem.reason);
}
