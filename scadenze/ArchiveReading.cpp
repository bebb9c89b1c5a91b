/*
 * Loads the archive of a folder and interprets its records, telling the user on the way what is
 * wrong. An archive that cannot be loaded ends the reading with nothing; too many records, or
 * records not understood, draw complaints and still give a result.
 */
#include "ArchiveReading.h"

#include "CommandAnswer.h"
#include "CommandLine.h"
#include "DescribeError.h"
#include "Paths.h"

std::optional<Interpretation> ReadReminders(const std::string &folder,
                                            ArchiveFingerprint *fingerprint)
{
    // Let go with the process rather than text by text: freeing its 4000 texts one by one would
    // add 7% to a run.
    static RecordTable *const table = new RecordTable;
    const LoadResult loaded = LoadArchive(*table, ArchivePath(folder));
    // On this path *fingerprint is left as it was, so the caller must not take it for that of a
    // reading.
    if (loaded.error.failed()) {
        Complain(PROGRAM_NAME, std::string("non riesco ad aprire l'archivio \"") +
                                   ARCHIVE_FILE_NAME + "\" nella cartella " + AbsolutePath(folder) +
                                   ": " + DescribeError(loaded.error));
        return std::nullopt;
    }
    if (loaded.recordsLeftOut > 0) {
        const std::string most = std::to_string(RecordTable::MAX_RECORDS);
        Complain(PROGRAM_NAME, "l'archivio contiene più di " + most +
                                   " record: sono letti solo i primi " + most + ", gli altri " +
                                   std::to_string(loaded.recordsLeftOut) + " no");
    }
    *fingerprint = loaded.fingerprint;
    Interpretation records = InterpretRecords(*table);
    // The problems are said here and also stay in the result: a caller need not print them again.
    for (const RecordProblem &problem : records.problems)
        Complain(PROGRAM_NAME, DescribeProblem(problem));
    return records;
}
