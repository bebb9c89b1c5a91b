// Prints every deadline the due list shows on some day from FROM to TO (GG/MM/AAAA), one
// "description<TAB>GG/MM/AAAA" line each, for the archive in the working directory: the dates the
// calendar file's rules must give.
#include "ArchiveFile.h"
#include "DueList.h"
#include "Reminders.h"

#include <QSet>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    if (argc != 3)
        return 2;
    const auto from = ParseDate(QString::fromLocal8Bit(argv[1]));
    const auto to = ParseDate(QString::fromLocal8Bit(argv[2]));
    const auto table = std::make_unique<RecordTable>();
    if (!from || !to || LoadArchive(*table).error != LoadError::None)
        return 1;
    const Interpretation in = InterpretRecords(*table);
    QSet<QString> seen;
    for (Day today = Day(*from); today <= Day(*to); today += std::chrono::days(1)) {
        for (const DueItem &item : DueList(in.reminders, today, 0)) {
            const QString line =
                item.reminder->description.toString() + u'\t' + FormatDate(Date(item.occurrence));
            if (!seen.contains(line)) {
                seen.insert(line);
                std::puts(line.toUtf8().constData());
            }
        }
    }
    return 0;
}
