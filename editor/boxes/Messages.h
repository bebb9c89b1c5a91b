#pragma once

#include "ArchiveFile.h"
#include "FieldWidth.h"
#include "RecordNumber.h"
#include "Unstorable.h"

#include <QString>
#include <QStringList>

// Everything the window tells the user, in the program's own Italian.
namespace Messages {

inline constexpr char DELETE_PROMPT[] = "Sei sicuro ? ";
inline constexpr char DELETE_TITLE[] = "Annullo il Scadiario";
inline constexpr char STORE_PROMPT[] = "Memorizzo i nuovi dati ? ";
inline constexpr char STORE_TITLE[] = "Termina il programma";

// The way back to the window when it is closed with changes not stored.
inline constexpr char BACK_TO_WINDOW[] = "&Torna alla finestra";

inline constexpr char PROGRAM_TITLE[] = "Scadiario";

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

// Each names the archive by the file the window opened: Scadiario.TXT, or the one found with its
// name in other capitals.
QString LoadFailed(const FileError &error, const QString &folder,
                   const QString &name = ARCHIVE_FILE_NAME);
QString RecordsLeftOut(qsizetype count);
QString SaveFailed(const FileError &error, const QString &folder,
                   const QString &name = ARCHIVE_FILE_NAME);
// Asked at "Fine", after Yes, when another program has changed the file since it was loaded, or
// the file can no longer be read; titled OVERWRITE_TITLE.
QString ChangedMeanwhile(const QString &name);
QString UnreadableMeanwhile(const QString &name);
// No Scadiario.TXT, but one file of that name in other capitals, offered to open; or more than
// one, and none is opened.
QString ArchiveInOtherCase(const QString &name, const QString &folder);
QString OpenArchiveInOtherCase(const QString &name); // the button, "&Apri scadiario.txt"
QString ArchivesInOtherCase(const QStringList &names, const QString &folder);
QString ArchiveFull();
QString TextsCut(const QList<TextToCut> &texts);
QString UnstorableTexts(const QList<UnstorableText> &texts);
QString RecordsDropped(qsizetype count);
QString CreateFailed(const FileError &error, const QString &folder);
QString NothingToDelete();
// Return in "Record :" on what names no record of the count there are.
QString NoSuchRecord(const RecordAsked &asked, qsizetype count);
// For a screen reader: the record "Sei sicuro ?" is about, and the one deleted; each given as its
// position, date and description.
QString RecordToDelete(const QStringList &record);
QString RecordDeleted(const QStringList &record);

} // namespace Messages
