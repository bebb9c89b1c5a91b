/*
 * Reads calendar text far enough to identify its event and to compare two exports. UID and PRODID
 * lookups run over unfolded logical lines, so folds and line endings don't matter to them, whereas
 * the comparison works on raw bytes. The origin check builds on the UID lookup and so inherits its
 * demand for exactly one event.
 */
#include "EventFile.h"

#include "CalendarEvent.h"

#include <algorithm>

namespace {

bool IsFoldContinuation(char c)
{
    return c == ' ' || c == '\t';
}

// The name must be given in upper case, since only the line's letters are folded. The character
// after it has to be ':' or ';', so "uid;X=1:42" matches "UID" but "UIDX:42" does not.
bool NamedIgnoringCase(std::string_view line, std::string_view name)
{
    if (line.size() <= name.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = line[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != name[i])
            return false;
    }
    return line[name.size()] == ':' || line[name.size()] == ';';
}

bool IsVevent(std::string_view value)
{
    // The added colon gives the bare value the delimiter that the name match requires.
    return value.size() == 6 && NamedIgnoringCase(std::string(value) + ":", "VEVENT");
}

// The text without the DTSTAMP content lines (each short enough never to be folded).
std::string WithoutStamp(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        // The CRLF stays part of the line, so kept lines are copied byte for byte.
        end = end == std::string_view::npos ? text.size() : end + 2;
        const std::string_view line = text.substr(pos, end - pos);
        if (!line.starts_with("DTSTAMP:"))
            out.append(line);
        pos = end;
    }
    return out;
}

// Calls each(line) for every logical line of a calendar: its physical lines joined where the next
// one starts with a blank, without their line ends.
template <typename Each> void ForEachLine(std::string_view calendar, Each each)
{
    size_t pos = 0;
    while (pos < calendar.size()) {
        std::string line;
        for (;;) {
            size_t end = calendar.find('\n', pos);
            if (end == std::string_view::npos)
                end = calendar.size();
            std::string_view part = calendar.substr(pos, end - pos);
            if (part.ends_with('\r'))
                part.remove_suffix(1);
            line.append(part);
            // A last line without '\n' has end at the size, and the clamp keeps pos from passing
            // it.
            pos = std::min(end + 1, calendar.size());
            if (pos >= calendar.size() || !IsFoldContinuation(calendar[pos]))
                break;
            // Just the one blank that marks the fold is dropped: "UI\r\n D:42" becomes "UID:42".
            ++pos;
        }
        each(line);
    }
}

// The value of a property line, after its parameters; nothing when it has none.
std::optional<std::string> ValueOf(const std::string &line)
{
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon + 1 >= line.size())
        return std::nullopt;
    return line.substr(colon + 1);
}

} // namespace

std::optional<std::string> EventUidOf(std::string_view calendar)
{
    std::optional<std::string> uid;
    int events = 0;
    ForEachLine(calendar, [&](const std::string &line) {
        // The match guarantees at least six characters, so substr(6), which skips "BEGIN:", cannot
        // throw.
        if (NamedIgnoringCase(line, "BEGIN") && IsVevent(line.substr(6)))
            ++events;
        else if (!uid && NamedIgnoringCase(line, "UID"))
            uid = ValueOf(line);
    });
    if (events != 1)
        return std::nullopt;
    return uid;
}

bool WrittenByScadiario(std::string_view calendar)
{
    std::optional<std::string> product;
    ForEachLine(calendar, [&](const std::string &line) {
        if (!product && NamedIgnoringCase(line, "PRODID"))
            product = ValueOf(line);
    });
    const std::optional<std::string> uid = EventUidOf(calendar);
    // An absent PRODID compares unequal to the constant.
    return product == CALENDAR_PRODUCT_ID && uid && uid->ends_with(EVENT_UID_DOMAIN);
}

bool SameEvent(std::string_view a, std::string_view b)
{
    return WithoutStamp(a) == WithoutStamp(b);
}
