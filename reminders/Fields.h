#pragma once

#include <QString>

#include <chrono>
#include <optional>

// What the four texts of a record mean to the reminders. The archive keeps them as typed; only
// here are they read as a date, a notice in days and a renewal period.

using Date = std::chrono::year_month_day;
using Day = std::chrono::sys_days;

enum class RenewalUnit { Days, Weeks, Months, Years };

struct Renewal
{
    int count = 0; // 0: the deadline does not repeat
    RenewalUnit unit = RenewalUnit::Days;

    bool repeats() const { return count > 0; }
    friend bool operator==(const Renewal &, const Renewal &) = default;
};

// Day, month and year, in this order, with '/', '-' or '.' between: "15/01/2027", "5-1-27",
// " 15.01.2027 ". Day and month of one or two digits, the year of two (20YY) or four. Nothing when
// the text is no date or names a day that does not exist (31/02/2027).
std::optional<Date> ParseDate(QStringView text);
// Whole days with an optional sign: "-5" before, "0" or "" on the day, "+1" or "1" after.
std::optional<int> ParseNotice(QStringView text);
// A count and a unit, in any case and spacing: "1 anno", "6 MESI", "2settimane". The empty text is
// the renewal that does not repeat; nothing when the text is not a renewal.
std::optional<Renewal> ParseRenewal(QStringView text);

// Written as the archive's own dates are: "15/01/2027".
QString FormatDate(Date date);
void AppendDate(QString &out, Date date);

// Appends the text with every control character (an escape sequence, a NUL of a damaged file)
// made harmless, since it would act on a terminal or make a calendar file invalid: a tab becomes a
// space, the others U+FFFD. With tidy, each run of spaces becomes one.
void AppendPrintable(QString &out, QStringView text, bool tidy = false);
