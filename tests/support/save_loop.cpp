// Saves two different full archives in turn, forever, in the working directory: the process the
// save-interruption test kills at random moments.
#include "ArchiveFile.h"

#include <cstdio>
#include <cstring>
#include <string>

RecordTable FullTable(char fill)
{
    RecordTable table;
    table.BeginLoad();
    table.ForgetRecords();
    for (int n = 1; n <= RecordTable::MAX_RECORDS; ++n) {
        const std::string number = std::to_string(n);
        table.AddLoadedRecord(std::u16string(number.begin(), number.end()),
                              std::u16string(35, char16_t(fill)), u"-1", u"1 anno");
    }
    return table;
}

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--print") == 0) {
        // Prints the two archives it writes, for the test to compare with.
        const std::string a = FormatArchive(FullTable('a')), b = FormatArchive(FullTable('b'));
        fwrite(a.data(), 1, a.size(), stdout);
        fwrite(b.data(), 1, b.size(), stdout);
        return 0;
    }
    const RecordTable tables[] = {FullTable('a'), FullTable('b')};
    for (unsigned n = 0;; ++n) {
        if (SaveArchive(tables[n % 2]).failed())
            return 1;
    }
}
