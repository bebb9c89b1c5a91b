// Saves two different full archives in turn, forever, in the working directory: the process the
// save-interruption test kills at random moments.
#include "ArchiveFile.h"

#include <QString>

RecordTable FullTable(char fill)
{
    RecordTable table;
    table.BeginLoad();
    table.ForgetRecords();
    for (int n = 1; n <= RecordTable::MAX_RECORDS; ++n)
        table.AddLoadedRecord(QString::number(n), QString(35, QChar::fromLatin1(fill)), "-1",
                              "1 anno");
    return table;
}

int main(int argc, char *argv[])
{
    if (argc == 2 && QByteArray(argv[1]) == "--print") {
        // Prints the two archives it writes, for the test to compare with.
        const QByteArray a = FormatArchive(FullTable('a')), b = FormatArchive(FullTable('b'));
        fwrite(a.constData(), 1, a.size(), stdout);
        fwrite(b.constData(), 1, b.size(), stdout);
        return 0;
    }
    const RecordTable tables[] = {FullTable('a'), FullTable('b')};
    for (unsigned n = 0;; ++n) {
        if (SaveArchive(tables[n % 2]).error != SaveError::None)
            return 1;
    }
}
