/*
 * Puts together the Italian texts for the boxes and the screen reader from errors, names, counts
 * and records, and returns them as strings; it keeps no state and shows nothing itself. Templates
 * are filled by number. Where names, folders or typed texts go in beside other values, they are
 * passed in one arg() call or joined with +, so that a "%1" inside them is not taken for a marker.
 * The two questions about texts share QuestionOfTexts, and the two spoken sentences share Spoken.
 */
#include "Messages.h"

#include "DescribeError.h"
#include "Padding.h"

#include <algorithm>

namespace {

QString Described(const FileError &error)
{
    return QString::fromStdString(DescribeError(error));
}

// The column's enum value is the index, so the names must stay in the order of Column, and a fifth
// column would need a name here or the read would run past the array. The view returned stays
// valid after the array is gone, since it points at string literals.
QLatin1String FieldName(Column column)
{
    const char *const names[] = {"Data", "Descrizione", "Preavviso in gg.", "Rinnovo di"};
    return QLatin1String(names[int(column)]);
}

// A question at "Fine" about texts of the archive: what is wrong with them, then each of them on
// a line of its own (the first ten, and how many more there are) with what storing would do to
// it, then what No, the default, is for, and the question.
template <typename Text, typename Change>
QString QuestionOfTexts(const char *wrong, const QList<Text> &texts, Change change, const char *no,
                        const char *question)
{
    constexpr qsizetype LISTED = 10;
    QString list;
    // With 12 texts this writes ten lines and the next step adds "e altri 2 testi". What change
    // returns is joined on after the arg() calls, so a "%1" typed in a text stays as it is.
    for (qsizetype i = 0; i < std::min(texts.size(), LISTED); ++i)
        list += QStringLiteral("\n    record %1, %2: ")
                    .arg(texts[i].record)
                    .arg(FieldName(texts[i].column)) +
                change(texts[i]);
    if (texts.size() > LISTED)
        list += QStringLiteral("\n    e altri %1 testi").arg(texts.size() - LISTED);
    // wrong and question are read as UTF-8 and may hold accented letters; no is read as Latin-1,
    // where an accented letter in UTF-8 would come out as two characters.
    return QString::fromUtf8(wrong) + u':' + list +
           QStringLiteral("\n\nNo (la scelta predefinita) torna alla finestra per %1.\n\n")
               .arg(QLatin1String(no)) +
           QString::fromUtf8(question);
}

// A record's parts as spoken: without their padding, the empty ones left out.
QString Spoken(const QStringList &record)
{
    // A part of blanks alone counts as empty too: "3", "   " and "Bollo " are spoken as "3,
    // Bollo".
    QStringList said;
    for (const QString &part : record)
        if (!part.trimmed().isEmpty())
            said.append(part.trimmed());
    return said.join(QStringLiteral(", "));
}

} // namespace

namespace Messages {

QString LoadFailed(const FileError &error, const QString &folder, const QString &name)
{
    // All three values go in with one arg() call: chained calls would also fill a "%2" or "%3"
    // that happens to stand in a file or folder name.
    const QString failed = QStringLiteral("Non riesco ad aprire l'archivio \"%1\" nella cartella\n"
                                          "%2\n\n%3")
                               .arg(name, folder, Described(error));
    // Only where there is no file: an empty one made in place of an archive would replace it. A
    // file found in other capitals that is gone meanwhile is no place for a new archive either.
    const bool folderThere = error.refusedWhatIsThere() && error.kind == FileKind::Folder;
    if ((!error.nothingThere() && !folderThere) || name != QLatin1String(ARCHIVE_FILE_NAME))
        return failed;
    if (folderThere)
        return failed + QStringLiteral("\n\nPer iniziare un nuovo archivio, create in questa "
                                       "cartella un file vuoto di nome \"%1\".")
                            .arg(QLatin1String(ARCHIVE_FILE_NAME));
    // The caption's '&' marks the access key and would show in plain text, so "&Crea un nuovo
    // archivio" is quoted without it.
    return failed + QStringLiteral("\n\nPer iniziare un nuovo archivio premete \"%1\": sarà un "
                                   "file vuoto di nome \"%2\" in questa cartella.")
                        .arg(QString::fromLatin1(CREATE_ARCHIVE).remove('&'),
                             QLatin1String(ARCHIVE_FILE_NAME));
}

QString RecordsLeftOut(qsizetype count)
{
    // Each arg() call fills every place of the lowest number left: the first puts MAX_RECORDS in
    // both %1, the second puts count, the records not loaded, in both %2.
    return QStringLiteral("L'archivio contiene più di %1 record: sono stati caricati solo i primi "
                          "%1, gli altri %2 no.\n\n"
                          "Se memorizzate i dati, quei %2 record andranno persi.")
        .arg(RecordTable::MAX_RECORDS)
        .arg(count);
}

QString SaveFailed(const FileError &error, const QString &folder, const QString &name)
{
    // The program's folder is gone for good: a new one of the same name is not the one it is in.
    if (error.folderGone)
        return QStringLiteral("Non riesco a memorizzare i dati in \"%1\".\n\n"
                              "La cartella dell'archivio non esiste più: è stata cancellata o "
                              "spostata mentre il programma era aperto.\n\n"
                              "I dati di questa finestra non si possono più memorizzare: "
                              "chiudendo la finestra le modifiche andranno perse.")
            .arg(name);
    // This ending promises that "Fine" can be pressed again, so the case of the vanished folder
    // has to be settled before it.
    return QStringLiteral("Non riesco a memorizzare i dati in \"%1\" nella cartella\n%2\n\n%3\n\n"
                          "Le modifiche non sono perse: sono ancora qui. Rimuovete la causa e "
                          "premete di nuovo \"Fine\", oppure chiudete la finestra per rinunciare.")
        .arg(name, folder, Described(error));
}

QString ChangedMeanwhile(const QString &name)
{
    return QStringLiteral("Dopo l'apertura un altro programma ha cambiato il file %1.\n\n"
                          "Lo sostituisco con i dati di questa finestra ? ")
        .arg(name);
}

QString UnreadableMeanwhile(const QString &name)
{
    return QStringLiteral("Il file %1 non si può leggere: non so se dopo l'apertura un altro "
                          "programma l'abbia cambiato.\n\n"
                          "Lo sostituisco con i dati di questa finestra ? ")
        .arg(name);
}

QString ArchiveInOtherCase(const QString &name, const QString &folder)
{
    // The markers go by number, not by their order in the text: %1 is the name found, %2 the
    // folder, %3 the name expected.
    return QStringLiteral("Nella cartella\n%2\nnon c'è l'archivio \"%3\", ma c'è \"%1\": lo "
                          "stesso nome, scritto con altre maiuscole e minuscole (come può averlo "
                          "lasciato Windows, che non le distingue).\n\n"
                          "Premete \"Apri %1\" per aprirlo: i dati saranno memorizzati di nuovo "
                          "in \"%1\". Le scadenze e i calendari di scadiario-scadenze cercano "
                          "invece solo \"%3\": per loro, rinominatelo così.")
        .arg(name, folder, QLatin1String(ARCHIVE_FILE_NAME));
}

QString OpenArchiveInOtherCase(const QString &name)
{
    // The '&' makes Alt+A the access key. ArchiveInOtherCase quotes this caption as "Apri %1", so
    // the two have to change together.
    return QStringLiteral("&Apri %1").arg(name);
}

QString ArchivesInOtherCase(const QStringList &names, const QString &folder)
{
    QString list;
    for (const QString &name : names)
        list += QStringLiteral("\n    %1").arg(name);
    // The wording is plural and needs two names or more. The count is made a string because the
    // arg() call that takes several values at once takes only strings.
    return QStringLiteral("Non riesco ad aprire l'archivio \"%3\" nella cartella\n%2\n\n"
                          "Il file non esiste, ma ci sono %1 file con lo stesso nome scritto con "
                          "altre maiuscole e minuscole:%4\n\n"
                          "Non ne apro nessuno: non so quale sia l'archivio. Rinominate quello "
                          "giusto in \"%3\" e riavviate il programma.")
        .arg(QString::number(names.size()), folder, QLatin1String(ARCHIVE_FILE_NAME), list);
}

QString ArchiveFull()
{
    return QStringLiteral("L'archivio è pieno: può contenere al massimo %1 record.")
        .arg(RecordTable::MAX_RECORDS);
}

QString TextsCut(const QList<TextToCut> &texts)
{
    return QuestionOfTexts(
        "Questi testi sono più lunghi di quanto l'archivio conserva e verrebbero tagliati", texts,
        [](const TextToCut &text) {
            return QStringLiteral("%1 caratteri, se ne conservano %2")
                .arg(text.characters)
                .arg(text.width);
        },
        "accorciarli", "Li memorizzo tagliati ? ");
}

QString UnstorableTexts(const QList<UnstorableText> &texts)
{
    return QuestionOfTexts(
        "Questi testi hanno caratteri che l'archivio non può conservare e che verrebbero "
        "memorizzati come \"?\"",
        texts,
        [](const UnstorableText &text) {
            // Only the part that fits the field is quoted, without padding, beside its stored
            // form. Both go in at once, since in chained calls a typed "%2" would be replaced by
            // the second text.
            return QStringLiteral("\"%1\" diventerebbe \"%2\"")
                .arg(WithoutPadding(text.text.left(KeptUnits(text.text, text.width))),
                     AsStored(text.text, text.width));
        },
        "correggerli", "Li memorizzo con i \"?\" ? ");
}

QString RecordsDropped(qsizetype count)
{
    // The numbers are the other way round from RecordsLeftOut: %1 is the count of records lost and
    // comes three times, %2 is MAX_RECORDS.
    return QStringLiteral("L'archivio contiene altri %1 record oltre i primi %2, che non sono "
                          "stati caricati: memorizzando i dati, quei %1 record andranno persi.\n\n"
                          "No (la scelta predefinita) torna alla finestra senza memorizzare.\n\n"
                          "Memorizzo perdendo %1 record ? ")
        .arg(count)
        .arg(RecordTable::MAX_RECORDS);
}

QString CreateFailed(const FileError &error, const QString &folder)
{
    return QStringLiteral("Non riesco a creare l'archivio \"%1\" nella cartella\n%2\n\n%3")
        .arg(QLatin1String(ARCHIVE_FILE_NAME), folder, Described(error));
}

QString NothingToDelete()
{
    return QStringLiteral("Non c'è nessun record da annullare.");
}

QString NoSuchRecord(const RecordAsked &asked, qsizetype count)
{
    // A long paste is named by its start: the box is a short message.
    constexpr qsizetype NAMED = 20;
    // A text of 20 units is shown whole; one of 21 is cut to its first 20 and an ellipsis.
    const QString written = asked.written.size() > NAMED
                                ? asked.written.left(NAMED) + QStringLiteral("…")
                                : asked.written;
    const QString wrong = asked.kind == RecordAsked::Number
                              ? QStringLiteral("Non c'è il record %1").arg(written)
                              : QStringLiteral("\"%1\" non è il numero di un record").arg(written);
    // Record 25 asked of 12 gives "Non c'è il record 25: scrivete un numero da 1 a 12."; with one
    // record or none there is no range to name, so the text says that instead.
    const QString records = count < 1 ? QStringLiteral("l'archivio non ha ancora nessun record")
                            : count == 1
                                ? QStringLiteral("l'archivio ha solo il record 1")
                                : QStringLiteral("scrivete un numero da 1 a %1").arg(count);
    return wrong + QStringLiteral(": ") + records + QLatin1Char('.');
}

QString RecordToDelete(const QStringList &record)
{
    return QStringLiteral("Il record da annullare è il %1.").arg(Spoken(record));
}

QString RecordDeleted(const QStringList &record)
{
    // The text ends open on "Ora", with no full stop, so more words can follow it.
    return QStringLiteral("Annullato il record %1. Ora").arg(Spoken(record));
}

} // namespace Messages
