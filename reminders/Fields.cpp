#include "Fields.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

using namespace std::chrono;

// Reads the text left to right; every read skips nothing unless asked to.
class Cursor
{
public:
    explicit Cursor(QStringView text) : text(text) {}

    void skipSpaces()
    {
        while (pos < text.size() && text[pos].isSpace())
            ++pos;
    }
    bool atEnd() const { return pos == text.size(); }
    bool take(QChar c)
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
        const char16_t c = text[pos].unicode();
        return (c == u'/' || c == u'-' || c == u'.') && ++pos;
    }
    // Up to maxDigits ASCII digits (at least one), with how many were read.
    std::optional<int> number(int maxDigits, int *digits = nullptr)
    {
        int value = 0;
        int read = 0;
        while (read < maxDigits && pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
            value = value * 10 + (text[pos].unicode() - u'0');
            ++pos;
            ++read;
        }
        if (digits)
            *digits = read;
        if (read == 0)
            return std::nullopt;
        return value;
    }
    QStringView rest() const { return text.mid(pos); }

private:
    QStringView text;
    qsizetype pos = 0;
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
constexpr qsizetype LONGEST_UNIT_WORD = 9;

// Large enough for any notice the archive's three characters hold and any sensible period.
constexpr int MAX_NOTICE_DIGITS = 4;
constexpr int MAX_COUNT_DIGITS = 4;

} // namespace

std::optional<Date> ParseDate(QStringView text)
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
    if (yearDigits == 2)
        *y += 2000;
    // Year 0 is no calendar year; the calendar types would take it.
    const Date date{year(*y), month(unsigned(*m)), day(unsigned(*d))};
    if (*y < 1 || !date.ok())
        return std::nullopt;
    return date;
}

std::optional<int> ParseNotice(QStringView text)
{
    Cursor in(text);
    in.skipSpaces();
    if (in.atEnd())
        return 0;
    const bool negative = in.take(u'-');
    if (!negative)
        in.take(u'+');
    const auto days = in.number(MAX_NOTICE_DIGITS);
    in.skipSpaces();
    if (!days || !in.atEnd())
        return std::nullopt;
    return negative ? -*days : *days;
}

std::optional<Renewal> ParseRenewal(QStringView text)
{
    Cursor in(text);
    in.skipSpaces();
    if (in.atEnd())
        return Renewal{};
    const auto count = in.number(MAX_COUNT_DIGITS);
    if (!count || *count == 0)
        return std::nullopt;
    in.skipSpaces();
    // The unit in lower case, for a plain comparison: the words are ASCII.
    const QStringView word = in.rest().trimmed();
    if (word.size() > LONGEST_UNIT_WORD)
        return std::nullopt;
    char lower[LONGEST_UNIT_WORD];
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = word[i].unicode();
        if (c >= 0x80)
            return std::nullopt;
        lower[i] = c >= u'A' && c <= u'Z' ? char(c - u'A' + u'a') : char(c);
    }
    const std::string_view unit(lower, size_t(word.size()));
    for (const UnitWord &w : UNIT_WORDS) {
        if (unit == w.singular || unit == w.plural)
            return Renewal{*count, w.unit};
    }
    return std::nullopt;
}

void AppendDate(QString &out, Date date)
{
    // Written digit by digit: the due list writes a date on every line.
    const unsigned d = unsigned(date.day()), m = unsigned(date.month());
    const int y = int(date.year());
    const char16_t text[] = {
        char16_t(u'0' + d / 10),        char16_t(u'0' + d % 10),       u'/',
        char16_t(u'0' + m / 10),        char16_t(u'0' + m % 10),       u'/',
        char16_t(u'0' + y / 1000 % 10), char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10),
        char16_t(u'0' + y % 10)};
    out.append(reinterpret_cast<const QChar *>(text), 10);
}

QString FormatDate(Date date)
{
    QString text;
    AppendDate(text, date);
    return text;
}

void AppendPrintable(QString &out, QStringView text, bool tidy)
{
    const auto control = [](char16_t u) { return u < 0x20 || (u >= 0x7f && u < 0xa0); }; // Cc
    // Most texts need nothing done: they are appended whole.
    qsizetype plain = 0;
    while (plain < text.size()) {
        const char16_t u = text[plain].unicode();
        if (control(u) || (tidy && u == u' ' && plain + 1 < text.size() && text[plain + 1] == u' '))
            break;
        ++plain;
    }
    out += text.left(plain);
    bool afterSpace = false;
    for (const QChar c : text.mid(plain)) {
        const char16_t u = c.unicode();
        const bool space = u == u' ' || u == u'\t';
        if (space && tidy && afterSpace)
            continue;
        afterSpace = space;
        if (space)
            out += u' ';
        else if (control(u))
            out += QChar::ReplacementCharacter;
        else
            out += c;
    }
}
