/*
 * Turns the raw records of a table into reminders that can be computed with and problems that can
 * be told to the user. Each record's four texts are trimmed, then its date, notice and renewal are
 * parsed in that order. A bad date or notice ends the record with one problem; a bad renewal adds
 * a problem and still keeps the reminder. DescribeProblem builds the line for one such problem
 * from the texts kept in it.
 */
#include "Reminders.h"

#include "Text.h"

namespace {

std::u16string_view Text(const RecordTable &table, Column column, std::int16_t record)
{
    return Trimmed(table.Field(column, record));
}

} // namespace

Interpretation InterpretRecords(const RecordTable &table)
{
    Interpretation result;
    result.reminders.reserve(size_t(table.Count()));
    for (std::int16_t n = 1; n <= table.Count(); ++n) {
        Reminder r;
        r.record = n;
        r.dateText = Text(table, Column::Dates, n);
        r.description = Text(table, Column::Descriptions, n);
        r.noticeText = Text(table, Column::Notices, n);
        r.renewalText = Text(table, Column::Renewals, n);
        if (r.dateText.empty() && r.description.empty() && r.noticeText.empty() &&
            r.renewalText.empty())
            continue;
        // Takes r by reference, so it must be called only once the four texts are set.
        const auto problem = [&](const char *reason) {
            result.problems.push_back(
                {n, r.dateText, r.description, r.noticeText, r.renewalText, reason});
        };
        const auto date = ParseDate(r.dateText);
        if (!date) {
            problem(r.dateText.empty() ? "manca la data, non è una scadenza"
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
        // ParseRenewal gives nothing both for a malformed text and for a count that is too large;
        // this flag tells the two apart, so that the reason fits.
        bool countTooLarge = false;
        if (const auto renewal = ParseRenewal(r.renewalText, &countTooLarge))
            r.renewal = *renewal;
        else if (countTooLarge) {
            // The message spells the limit out as a literal, so changing the constant stops the
            // build here until the text follows.
            static_assert(MAX_RENEWAL_COUNT == 9999, "the reason names the largest count");
            problem("il numero del rinnovo è troppo grande (al massimo 9999): la scadenza vale "
                    "come se non si rinnovasse");
        } else {
            problem("il rinnovo non è nella forma \"5 anni\", \"6 mesi\", \"4 settimane\" o "
                    "\"15 giorni\": la scadenza vale come se non si rinnovasse");
        }
        result.reminders.push_back(r);
    }
    return result;
}

std::string DescribeProblem(const RecordProblem &problem)
{
    // The renewal is read to the end of the line, which a damaged file can make megabytes long.
    constexpr size_t SHOWN = 40;
    std::string out = "record " + std::to_string(problem.record) + " (data \"";
    AppendPrintable(out, problem.date);
    out += "\", descrizione \"";
    AppendPrintable(out, problem.description);
    out += "\", preavviso \"";
    AppendPrintable(out, problem.notice);
    out += "\", rinnovo \"";
    // The cut counts UTF-16 units: 40 are shown whole, 41 are shown as 40 and an ellipsis.
    AppendPrintable(out, problem.renewal.substr(0, SHOWN));
    if (problem.renewal.size() > SHOWN)
        out += "…";
    return out + "\"): " + problem.reason;
}
