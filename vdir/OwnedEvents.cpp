/*
 * Turns a set of UIDs into the text of the mark and back, and checks which UIDs can name a file.
 * Writer and reader share FIRST_LINE, so changing it makes marks already on disk unreadable.
 */
#include "OwnedEvents.h"

namespace {

constexpr std::string_view FIRST_LINE =
    "# scadiario-scadenze --vdir: gli eventi di questa cartella che tiene in pari con l'archivio\n";

} // namespace

std::string OwnedEventsText(const std::set<std::string> &uids)
{
    std::string text(FIRST_LINE);
    for (const std::string &uid : uids)
        text.append(uid).append("\n");
    return text;
}

bool ReadOwnedEvents(std::string_view text, std::set<std::string> *uids)
{
    if (!text.starts_with(FIRST_LINE))
        return false;
    text.remove_prefix(FIRST_LINE.size());
    uids->clear();
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // Here uids already holds the lines before the cut.
        if (end == std::string_view::npos)
            return false; // cut short
        if (end > 0)
            uids->emplace(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return true;
}

bool UidNamesFile(std::string_view uid)
{
    if (uid.empty() || uid.front() == '.' || uid.size() > 200)
        return false;
    for (const char c : uid) {
        // Without the cast, UTF-8 bytes would be negative where char is signed and count as
        // control characters.
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}
