#include "Reminders.h"

namespace {

// The field without its padding, safe to print: a control character (an escape sequence, a NUL
// from a damaged file) would act on the terminal, or make the calendar file invalid.
QString Text(const RecordTable &table, Column column, qint16 record)
{
    QString text = table.Field(column, record).trimmed();
    for (QChar &c : text) {
        if (c == u'\t')
            c = u' ';
        else if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace

Interpretation InterpretRecords(const RecordTable &table)
{
    Interpretation result;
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
            result.problems.append({n, r.dateText, r.description, r.noticeText, r.renewalText,
                                    QString::fromUtf8(reason)});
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
    const auto shown = [](const QString &text) {
        return text.size() <= SHOWN ? text : text.left(SHOWN) + QChar(u'…');
    };
    return QStringLiteral("record %1 (data \"%2\", descrizione \"%3\", preavviso \"%4\", "
                          "rinnovo \"%5\"): %6")
        .arg(QString::number(problem.record), problem.date, problem.description, problem.notice,
             shown(problem.renewal), problem.reason);
}
