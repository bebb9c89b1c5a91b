// Prints every deadline the due list shows on some day from FROM to TO (GG/MM/AAAA), one
// "description<TAB>GG/MM/AAAA" line each, for the archive in the working directory: the dates the
// calendar file's rules must give.
#include "ArchiveFile.h"
#include "DueList.h"
#include "Reminders.h"
#include "Text.h"

#include <cstdio>
#include <memory>
#include <set>
#include <string>

int main(int argc, char *argv[])
{
    if (argc != 3)
        return 2;
    const auto from = ParseDate(Utf16Of(argv[1]));
    const auto to = ParseDate(Utf16Of(argv[2]));
    const auto table = std::make_unique<RecordTable>();
    if (!from || !to || LoadArchive(*table).error.failed())
        return 1;
    const Interpretation in = InterpretRecords(*table);
    std::set<std::string> seen;
    for (Day today = Day(*from); today <= Day(*to); today += std::chrono::days(1)) {
        for (const DueItem &item : DueList(in.reminders, today, 0)) {
            const std::string line =
                Utf8Of(item.reminder->description) + '\t' + FormatDate(Date(item.occurrence));
            if (seen.insert(line).second)
                std::puts(line.c_str());
        }
    }
    return 0;
}
