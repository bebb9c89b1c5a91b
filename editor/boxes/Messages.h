#pragma once

#include "ArchiveFile.h"
#include "FieldWidth.h"
#include "Unstorable.h"

#include <QString>

// Everything the window tells the user, in the program's own Italian.
namespace Messages {

inline constexpr char DELETE_PROMPT[] = "Sei sicuro ? ";
inline constexpr char DELETE_TITLE[] = "Annullo il Scadiario";
inline constexpr char STORE_PROMPT[] = "Memorizzo i nuovi dati ? ";
inline constexpr char STORE_TITLE[] = "Termina il programma";

inline constexpr char PROGRAM_TITLE[] = "Scadiario";

// Asked at "Fine", after Yes, when another program has changed the file since it was loaded.
inline constexpr char OVERWRITE_PROMPT[] =
    "Dopo l'apertura un altro programma ha cambiato il file Scadiario.TXT.\n\n"
    "Lo sostituisco con i dati di questa finestra ? ";
// The same, when the file can no longer be read.
inline constexpr char UNREADABLE_PROMPT[] =
    "Il file Scadiario.TXT non si può leggere: non so se dopo l'apertura un altro programma "
    "l'abbia cambiato.\n\n"
    "Lo sostituisco con i dati di questa finestra ? ";
inline constexpr char OVERWRITE_TITLE[] = "Archivio cambiato";
// Asked at "Fine", after Yes, when storing would cut texts or leave out records; No, the default,
// keeps the window open.
inline constexpr char TEXTS_CUT_TITLE[] = "Testi troppo lunghi";
inline constexpr char RECORDS_DROPPED_TITLE[] = "Record non caricati";
// Asked at "Fine", after Yes, when storing would write characters the code page lacks as '?'.
inline constexpr char UNSTORABLE_TITLE[] = "Caratteri non memorizzabili";
// The button of the box for a missing archive that makes a new, empty one; Alt+C clicks it.
inline constexpr char CREATE_ARCHIVE[] = "&Crea un nuovo archivio";
// In the four fields while no record is on show.
inline constexpr char NO_RECORD_PLACEHOLDER[] = "Premete \"Aggiungi\" per un nuovo record";

QString LoadFailed(const FileError &error, const QString &folder);
QString RecordsLeftOut(qsizetype count);
QString SaveFailed(const FileError &error, const QString &folder);
QString ArchiveFull();
QString TextsCut(const QList<TextToCut> &texts);
QString UnstorableTexts(const QList<UnstorableText> &texts);
QString RecordsDropped(qsizetype count);
QString CreateFailed(const FileError &error, const QString &folder);
QString NothingToDelete();

} // namespace Messages
