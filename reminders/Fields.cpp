/*
 * Reads the texts of a record as a date, a notice or a renewal, and writes dates and free text as
 * UTF-8. Each parser runs a Cursor over its text from left to right and gives nothing unless the
 * whole text is accounted for, so stray characters at the end refuse it. ParseRenewal hands what
 * follows the count to UnitOf. The writers append to the caller's string and leave what it already
 * holds.
 */
#include "Fields.h"

#include "Text.h"

#include <array>

namespace {

using namespace std::chrono;

// Reads the text left to right; every read skips nothing unless asked to.
class Cursor
{
public:
    // Only a view is kept, so the characters must outlive the cursor.
    explicit Cursor(std::u16string_view text) : text(text) {}

    void skipSpaces()
    {
        while (pos < text.size() && IsSpace(text[pos]))
            ++pos;
    }
    bool atEnd() const { return pos == text.size(); }
    bool take(char16_t c)
    {
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool takeSeparator()
    {
        if (pos == text.size())
            return false;
        const char16_t c = text[pos];
        // The increment runs only when c matches and its result is then nonzero, so a separator is
        // consumed exactly when the answer is true.
        return (c == u'/' || c == u'-' || c == u'.') && ++pos;
    }
    // Up to maxDigits ASCII digits (at least one), with how many were read.
    std::optional<long> number(int maxDigits, int *digits = nullptr)
    {
        // Digits past maxDigits stay unread and fail the caller's next check: in "015/01/2027" the
        // day reads as 01, and the 5 after it is no separator.
        long value = 0;
        int read = 0;
        while (read < maxDigits && pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
            value = value * 10 + (text[pos] - u'0');
            ++pos;
            ++read;
        }
        if (digits)
            *digits = read;
        if (read == 0)
            return std::nullopt;
        return value;
    }
    std::u16string_view rest() const { return text.substr(pos); }

private:
    std::u16string_view text;
    size_t pos = 0;
};

struct UnitWord
{
    std::string_view singular, plural;
    RenewalUnit unit;
};
constexpr std::array<UnitWord, 4> UNIT_WORDS{{
    {"anno", "anni", RenewalUnit::Years},
    {"mese", "mesi", RenewalUnit::Months},
    {"settimana", "settimane", RenewalUnit::Weeks},
    {"giorno", "giorni", RenewalUnit::Days},
}};
// The length of "settimana" and "settimane". It sizes the buffer in UnitOf, so a longer word in
// the table needs a larger value here.
constexpr size_t LONGEST_UNIT_WORD = 9;

// Large enough for any notice the archive's three characters hold.
constexpr int MAX_NOTICE_DIGITS = 4;
// Enough to tell any count too large from MAX_RENEWAL_COUNT without overflowing.
constexpr int MAX_COUNT_DIGITS = 18;

std::optional<RenewalUnit> UnitOf(std::u16string_view word)
{
    if (word.size() > LONGEST_UNIT_WORD)
        return std::nullopt;
    // The unit in lower case, for a plain comparison: the words are ASCII.
    char lower[LONGEST_UNIT_WORD];
    for (size_t i = 0; i < word.size(); ++i) {
        const char16_t c = word[i];
        // Refused before the narrowing below, where U+0161 could lose its high byte and pass for
        // 'a'.
        if (c >= 0x80)
            return std::nullopt;
        lower[i] = c >= u'A' && c <= u'Z' ? char(c - u'A' + u'a') : char(c);
    }
    const std::string_view unit(lower, word.size());
    for (const UnitWord &w : UNIT_WORDS) {
        if (unit == w.singular || unit == w.plural)
            return w.unit;
    }
    return std::nullopt;
}

} // namespace

std::optional<Date> ParseDate(std::u16string_view text)
{
    Cursor in(text);
    in.skipSpaces();
    const auto d = in.number(2);
    if (!d || !in.takeSeparator())
        return std::nullopt;
    const auto m = in.number(2);
    if (!m || !in.takeSeparator())
        return std::nullopt;
    int yearDigits = 0;
    auto y = in.number(4, &yearDigits);
    in.skipSpaces();
    if (!y || (yearDigits != 2 && yearDigits != 4) || !in.atEnd())
        return std::nullopt;
    // 69 becomes 1969 and 68 becomes 2068, while 0068 typed with four digits stays the year 68.
    if (yearDigits == 2)
        *y += *y >= 69 ? 1900 : 2000;
    // Year 0 is no calendar year; the calendar types would take it.
    const Date date{year(int(*y)), month(unsigned(*m)), day(unsigned(*d))};
    if (*y < 1 || !date.ok())
        return std::nullopt;
    return date;
}

std::optional<int> ParseNotice(std::u16string_view text)
{
    Cursor in(text);
    in.skipSpaces();
    if (in.atEnd())
        return 0;
    const bool negative = in.take(u'-');
    if (!negative)
        in.take(u'+');
    // No spaces are skipped after the sign, so "- 5" is refused, and so is a sign alone.
    const auto days = in.number(MAX_NOTICE_DIGITS);
    in.skipSpaces();
    if (!days || !in.atEnd())
        return std::nullopt;
    return int(negative ? -*days : *days);
}

std::optional<Renewal> ParseRenewal(std::u16string_view text, bool *countTooLarge)
{
    if (countTooLarge)
        *countTooLarge = false;
    Cursor in(text);
    in.skipSpaces();
    if (in.atEnd())
        return Renewal{};
    const auto count = in.number(MAX_COUNT_DIGITS);
    // A typed zero is refused: only a blank text gives the renewal that does not repeat.
    if (!count || *count == 0)
        return std::nullopt;
    in.skipSpaces();
    const auto unit = UnitOf(Trimmed(in.rest()));
    if (!unit)
        return std::nullopt;
    // Tested after the unit, so that "10000 giorni" sets countTooLarge while "10000 xyz" is simply
    // no renewal.
    if (*count > MAX_RENEWAL_COUNT) {
        if (countTooLarge)
            *countTooLarge = true;
        return std::nullopt;
    }
    return Renewal{int(*count), *unit};
}

void AppendDate(std::string &out, Date date)
{
    // Written digit by digit: the due list writes a date on every line.
    const unsigned d = unsigned(date.day()), m = unsigned(date.month());
    const int y = int(date.year());
    // Every part is padded with zeros to its full width: 5 January 2027 gives 05/01/2027.
    const char text[] = {
        char('0' + d / 10),        char('0' + d % 10),       '/',
        char('0' + m / 10),        char('0' + m % 10),       '/',
        char('0' + y / 1000 % 10), char('0' + y / 100 % 10), char('0' + y / 10 % 10),
        char('0' + y % 10)};
    out.append(text, sizeof text);
}

std::string FormatDate(Date date)
{
    std::string text;
    AppendDate(text, date);
    return text;
}

void AppendPrintable(std::string &out, std::u16string_view text, bool tidy)
{
    const auto control = [](char16_t u) { return u < 0x20 || (u >= 0x7f && u < 0xa0); }; // Cc
    // Most texts need nothing done: they are appended whole.
    size_t plain = 0;
    // With tidy, the scan stops at the first space of a double one, so that the loop below meets
    // the run from its start: "2  anni" stops at index 1, where one space is written and the next
    // dropped.
    while (plain < text.size()) {
        const char16_t u = text[plain];
        if (control(u) || (tidy && u == u' ' && plain + 1 < text.size() && text[plain + 1] == u' '))
            break;
        ++plain;
    }
    AppendUtf8(out, text.substr(0, plain));
    bool afterSpace = false;
    // Goes on one UTF-16 unit at a time, except that a surrogate pair is appended in one call,
    // since its halves have no UTF-8 form apart; the i++ there steps over the low half.
    for (size_t i = plain; i < text.size(); ++i) {
        const char16_t u = text[i];
        const bool space = u == u' ' || u == u'\t';
        if (space && tidy && afterSpace)
            continue;
        afterSpace = space;
        // Tested before control, because a tab is a control character too and would come out as
        // U+FFFD.
        if (space)
            out += ' ';
        else if (control(u))
            AppendUtf8(out, char32_t(0xfffd));
        else if (u >= 0xd800 && u < 0xdc00 && i + 1 < text.size() && text[i + 1] >= 0xdc00 &&
                 text[i + 1] < 0xe000)
            AppendUtf8(out, text.substr(i++, 2));
        else
            AppendUtf8(out, text.substr(i, 1));
    }
}
