// scadiario-scadenze: the reminders of the archive that fall due, as a list, a calendar file or a
// desktop notification. It only ever reads the archive.
#include "ArchiveErrors.h"
#include "ArchiveFile.h"
#include "Calendar.h"
#include "CommandLine.h"
#include "DueList.h"
#include "Notification.h"
#include "Reminders.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <optional>

namespace {

// The systemd units rely on these: 75 (EX_TEMPFAIL) is tried again later, 1 and 2 are not.
enum Status { SUCCESS = 0, FAILURE = 1, BAD_USAGE = 2, NOT_YET_DELIVERABLE = 75 };

int StatusOf(const Notification::Result &result)
{
    switch (result.outcome) {
    case Notification::Outcome::Sent:
        return SUCCESS;
    case Notification::Outcome::Unreachable:
        return NOT_YET_DELIVERABLE;
    case Notification::Outcome::Failed:
        break;
    }
    return FAILURE;
}

void Print(std::FILE *to, const QString &text)
{
    std::fputs(text.toUtf8().constData(), to);
}

void Complain(const QString &what)
{
    Print(stderr, QStringLiteral("%1: %2\n").arg(QCoreApplication::applicationName(), what));
}

Day SystemToday()
{
    const QDate d = QDate::currentDate();
    return Day(Date(std::chrono::year(d.year()), std::chrono::month(unsigned(d.month())),
                    std::chrono::day(unsigned(d.day()))));
}

QString NotificationSummary(qsizetype count, int days)
{
    const QString what = days == 0 ? QStringLiteral("Scadenze di oggi")
                                   : QStringLiteral("Scadenze dei prossimi %1 giorni").arg(days);
    return QStringLiteral("%1 (%2)").arg(what).arg(count);
}

bool WriteCalendar(const QString &path, const QByteArray &bytes)
{
    if (path == u"-") {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        return true;
    }
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    Complain(QStringLiteral("non riesco a scrivere il calendario in \"%1\" (%2)")
                 .arg(path, file.errorString()));
    return false;
}

QString ArchivePath(const QString &folder)
{
    return QDir(folder).filePath(QLatin1String(ARCHIVE_FILE_NAME));
}

bool CalendarWouldReplaceArchive(const Options &options)
{
    const QString archive = ArchivePath(options.folder);
    return options.ics && QFileInfo::exists(archive) &&
           QFileInfo(*options.ics).canonicalFilePath() == QFileInfo(archive).canonicalFilePath();
}

// The archive's reminders, with what is wrong in it said on standard error; nothing when the
// archive cannot be read.
std::optional<Interpretation> ReadReminders(const QString &folder)
{
    // Let go with the process rather than text by text: freeing its 4000 texts one by one would
    // add 7% to a run.
    static RecordTable *const table = new RecordTable;
    const LoadResult loaded = LoadArchive(*table, ArchivePath(folder));
    if (loaded.error != LoadError::None) {
        Complain(QStringLiteral("non riesco ad aprire l'archivio \"%1\" nella cartella %2: %3")
                     .arg(QLatin1String(ARCHIVE_FILE_NAME), QDir(folder).absolutePath(),
                          DescribeLoadError(loaded)));
        return std::nullopt;
    }
    if (loaded.recordsLeftOut > 0)
        Complain(QStringLiteral("l'archivio contiene più di %1 record: sono letti solo i primi "
                                "%1, gli altri %2 no")
                     .arg(RecordTable::MAX_RECORDS)
                     .arg(loaded.recordsLeftOut));
    Interpretation records = InterpretRecords(*table);
    for (const RecordProblem &problem : records.problems)
        Complain(DescribeProblem(problem));
    return records;
}

QString Listing(const QList<DueItem> &due, Day today)
{
    QString listing;
    listing.reserve(due.size() * 80);
    for (const DueItem &item : due) {
        AppendDueLine(listing, item, today);
        listing += u'\n';
    }
    return listing;
}

// Nothing is sent when nothing is due.
int Notify(const QList<DueItem> &due, Day today, int days)
{
    if (due.isEmpty())
        return SUCCESS;
    QString body = Listing(due, today);
    body.chop(1);
    const Notification::Result sent =
        Notification::Send(NotificationSummary(due.size(), days).toStdString(), body.toStdString());
    if (sent.outcome != Notification::Outcome::Sent)
        Complain(QString::fromStdString(sent.error));
    return StatusOf(sent);
}

bool StandardOutputWritten()
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    Complain(QStringLiteral("errore di scrittura sullo standard output"));
    return false;
}

int Run(const Options &options)
{
    if (CalendarWouldReplaceArchive(options)) {
        Complain(QStringLiteral("il calendario non può prendere il posto dell'archivio \"%1\"")
                     .arg(ArchivePath(options.folder)));
        return BAD_USAGE;
    }
    if (options.notify) {
        if (const Notification::Result bus = Notification::CheckSessionBus();
            bus.outcome != Notification::Outcome::Sent) {
            Complain(QString::fromStdString(bus.error));
            return StatusOf(bus);
        }
    }
    const std::optional<Interpretation> records = ReadReminders(options.folder);
    if (!records)
        return FAILURE;

    bool done = true;
    if (options.ics)
        done = WriteCalendar(*options.ics,
                             CalendarOf(records->reminders, QDateTime::currentDateTimeUtc()));
    const Day today = options.today ? *options.today : SystemToday();
    const QList<DueItem> due = DueList(records->reminders, today, options.days);
    int notified = SUCCESS;
    if (options.notify)
        notified = Notify(due, today, options.days);
    else if (!options.ics)
        Print(stdout, Listing(due, today));
    done = StandardOutputWritten() && done;
    // A failure that a later try would meet again outweighs a notification not yet delivered.
    if (!done || notified == FAILURE)
        return FAILURE;
    return notified;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("scadiario-scadenze"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SCADIARIO_VERSION));

    const CommandLine command = ParseCommandLine(QCoreApplication::arguments());
    switch (command.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        Print(stdout, command.text);
        return SUCCESS;
    case CommandLine::Action::BadUsage:
        Complain(command.text);
        return BAD_USAGE;
    case CommandLine::Action::Run:
        break;
    }
    return Run(command.options);
}
