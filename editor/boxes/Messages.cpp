#include "Messages.h"

#include "DescribeError.h"
#include "Padding.h"

#include <algorithm>

namespace {

QString Described(const FileError &error)
{
    return QString::fromStdString(DescribeError(error));
}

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
    for (qsizetype i = 0; i < std::min(texts.size(), LISTED); ++i)
        list += QStringLiteral("\n    record %1, %2: ")
                    .arg(texts[i].record)
                    .arg(FieldName(texts[i].column)) +
                change(texts[i]);
    if (texts.size() > LISTED)
        list += QStringLiteral("\n    e altri %1 testi").arg(texts.size() - LISTED);
    return QString::fromUtf8(wrong) + u':' + list +
           QStringLiteral("\n\nNo (la scelta predefinita) torna alla finestra per %1.\n\n")
               .arg(QLatin1String(no)) +
           QString::fromUtf8(question);
}

} // namespace

namespace Messages {

QString LoadFailed(const FileError &error, const QString &folder)
{
    const QString failed = QStringLiteral("Non riesco ad aprire l'archivio \"%1\" nella cartella\n"
                                          "%2\n\n%3")
                               .arg(QLatin1String(ARCHIVE_FILE_NAME), folder, Described(error));
    // Only where there is no file: an empty one made in place of an archive would replace it.
    const bool folderThere = error.refusedWhatIsThere() && error.kind == FileKind::Folder;
    if (!error.nothingThere() && !folderThere)
        return failed;
    if (folderThere)
        return failed + QStringLiteral("\n\nPer iniziare un nuovo archivio, create in questa "
                                       "cartella un file vuoto di nome \"%1\".")
                            .arg(QLatin1String(ARCHIVE_FILE_NAME));
    return failed + QStringLiteral("\n\nPer iniziare un nuovo archivio premete \"%1\": sarà un "
                                   "file vuoto di nome \"%2\" in questa cartella.")
                        .arg(QString::fromLatin1(CREATE_ARCHIVE).remove('&'),
                             QLatin1String(ARCHIVE_FILE_NAME));
}

QString RecordsLeftOut(qsizetype count)
{
    return QStringLiteral("L'archivio contiene più di %1 record: sono stati caricati solo i primi "
                          "%1, gli altri %2 no.\n\n"
                          "Se memorizzate i dati, quei %2 record andranno persi.")
        .arg(RecordTable::MAX_RECORDS)
        .arg(count);
}

QString SaveFailed(const FileError &error, const QString &folder)
{
    // The program's folder is gone for good: a new one of the same name is not the one it is in.
    if (error.folderGone)
        return QStringLiteral("Non riesco a memorizzare i dati in \"%1\".\n\n"
                              "La cartella dell'archivio non esiste più: è stata cancellata o "
                              "spostata mentre il programma era aperto.\n\n"
                              "I dati di questa finestra non si possono più memorizzare: "
                              "chiudendo la finestra le modifiche andranno perse.")
            .arg(QLatin1String(ARCHIVE_FILE_NAME));
    return QStringLiteral("Non riesco a memorizzare i dati in \"%1\" nella cartella\n%2\n\n%3\n\n"
                          "Le modifiche non sono perse: sono ancora qui. Rimuovete la causa e "
                          "premete di nuovo \"Fine\", oppure chiudete la finestra per rinunciare.")
        .arg(QLatin1String(ARCHIVE_FILE_NAME), folder, Described(error));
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
            return QStringLiteral("\"%1\" diventerebbe \"%2\"")
                .arg(WithoutPadding(text.text.left(KeptUnits(text.text, text.width))),
                     AsStored(text.text, text.width));
        },
        "correggerli", "Li memorizzo con i \"?\" ? ");
}

QString RecordsDropped(qsizetype count)
{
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

} // namespace Messages
