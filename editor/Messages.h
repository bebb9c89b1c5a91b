#pragma once

#include "ArchiveFile.h"

#include <QString>

// Everything the window tells the user, in the program's own Italian.
namespace Messages {

inline constexpr char DELETE_PROMPT[] = "Sei sicuro ? ";
inline constexpr char DELETE_TITLE[] = "Annullo il Scadiario";
inline constexpr char STORE_PROMPT[] = "Memorizzo i nuovi dati ? ";
inline constexpr char STORE_TITLE[] = "Termina il programma";

inline constexpr char PROGRAM_TITLE[] = "Scadiario";

QString LoadFailed(const LoadResult &result, const QString &folder);
QString RecordsLeftOut(qsizetype count);
QString SaveFailed(const SaveResult &result, const QString &folder);
QString ArchiveFull();
QString NothingToDelete();

} // namespace Messages
