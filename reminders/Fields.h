#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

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

// Large enough for any sensible period; a larger one is refused as too large.
inline constexpr int MAX_RENEWAL_COUNT = 9999;

// Day, month and year, in this order, with '/', '-' or '.' between: "15/01/2027", "5-1-27",
// " 15.01.2027 ". Day and month of one or two digits, the year of four or of two, read as POSIX's
// strptime reads %y: 69 to 99 are 1969 to 1999, 00 to 68 are 2000 to 2068. Nothing when the text
// is no date or names a day that does not exist (31/02/2027).
std::optional<Date> ParseDate(std::u16string_view text);
// Whole days with an optional sign: "-5" before, "0" or "" on the day, "+1" or "1" after.
std::optional<int> ParseNotice(std::u16string_view text);
// A count and a unit, in any case and spacing: "1 anno", "6 MESI", "2settimane". The empty text is
// the renewal that does not repeat; nothing when the text is not a renewal. countTooLarge, when
// given, tells whether the text was a renewal but for its count, past MAX_RENEWAL_COUNT.
std::optional<Renewal> ParseRenewal(std::u16string_view text, bool *countTooLarge = nullptr);

// Written as the archive's own dates are: "15/01/2027". The year has four digits: a date past
// 31/12/9999 is never written.
std::string FormatDate(Date date);
void AppendDate(std::string &out, Date date);

// Appends the text in UTF-8 with every control character (an escape sequence, a NUL of a damaged
// file, DEL, the C1 controls) made harmless, since it would act on a terminal or make a calendar
// file invalid: a tab becomes a space, the others U+FFFD. With tidy, each run of spaces becomes
// one.
void AppendPrintable(std::string &out, std::u16string_view text, bool tidy = false);
