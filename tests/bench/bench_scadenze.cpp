// Whole runs of scadiario-scadenze over a full archive of 999 reminders, against a Qt Core program
// that only reads the same file, and against remind listing the same reminders as REM lines.
#include "ArchiveFile.h"
#include "Ratios.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern char **environ;

namespace {

struct Sample
{
    int day, month, year, notice;
    const char *renewal;
};

// A mix of deadlines over five years: every notice kind, every unit, month ends and leap days.
Sample SampleOf(int n)
{
    static const int notices[] = {-5, 0, 1, -30, -10, 3};
    static const char *renewals[] = {"1 anno", "6 mesi", "2 settimane", "15 giorni", "", "1 mese"};
    return {1 + (n * 7) % 31, 1 + n % 12, 2023 + n % 5, notices[n % 6], renewals[(n / 6) % 6]};
}

const char *MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The same reminders for remind: advance warning for a notice before, a repeat in days for the
// renewals remind counts in days. Days past a month's end are left to its own rules.
QByteArray RemindLine(int n, const Sample &s)
{
    QByteArray line = "REM " + QByteArray::number(s.day) + " " + MONTHS[s.month - 1] + " " +
                      QByteArray::number(s.year);
    if (s.notice < 0)
        line += " +" + QByteArray::number(-s.notice);
    const QByteArray renewal = s.renewal;
    if (renewal.endsWith("settimane"))
        line += " *14";
    else if (renewal.endsWith("giorni"))
        line += " *15";
    return line + " MSG Scadenza numero " + QByteArray::number(n) + "\n";
}

struct Archive
{
    QTemporaryDir dir{QDir::currentPath() + "/bench-XXXXXX"};

    Archive()
    {
        RecordTable table;
        table.BeginLoad();
        table.ForgetRecords();
        QByteArray rem;
        for (int n = 1; n <= RecordTable::MAX_RECORDS; ++n) {
            Sample s = SampleOf(n);
            if (s.day > 28 && s.month == 2)
                s.day = 28;
            if (s.day == 31 && (s.month == 4 || s.month == 6 || s.month == 9 || s.month == 11))
                s.day = 30;
            table.AddLoadedRecord(
                QString::asprintf("%02d/%02d/%04d", s.day, s.month, s.year).toStdU16String(),
                QString("Scadenza numero %1").arg(n).toStdU16String(),
                QString::asprintf("%+d", s.notice).toStdU16String(),
                QString(s.renewal).toStdU16String());
            rem += RemindLine(n, s);
        }
        SaveArchive(table, dir.filePath(ARCHIVE_FILE_NAME).toStdString());
        QFile remind(dir.filePath("scadenze.rem"));
        remind.open(QIODevice::WriteOnly);
        remind.write(rem);
    }
    std::string Folder() const { return dir.path().toStdString(); }
};

const Archive &TheArchive()
{
    static const Archive archive;
    return archive;
}

// Starts the program with its output thrown away and waits for it.
void RunProcess(const std::vector<std::string> &arguments)
{
    std::vector<char *> argv;
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::abort();
    posix_spawn_file_actions_destroy(&actions);
}

// The command with FOLDER, REM and ICS standing for the benchmark's archive, its REM file and a
// calendar file of its own in the same temporary folder.
std::vector<std::string> InTheArchive(std::vector<std::string> arguments)
{
    for (std::string &a : arguments)
        if (a == "FOLDER")
            a = TheArchive().Folder();
        else if (a == "REM")
            a = TheArchive().Folder() + "/scadenze.rem";
        else if (a == "ICS")
            a = TheArchive().Folder() + "/calendario.ics";
    return arguments;
}

void BM_Process(benchmark::State &state, const std::vector<std::string> &command)
{
    const std::vector<std::string> arguments = InTheArchive(command);
    for (auto _ : state)
        RunProcess(arguments);
}

const std::vector<std::string> DUE_TODAY{SCADENZE, "--date", "15/06/2027", "FOLDER"};
// Half the archive: 494 lines.
const std::vector<std::string> DUE_30_DAYS{SCADENZE, "--date", "15/06/2027",
                                           "--days", "30",     "FOLDER"};
const std::vector<std::string> CALENDAR{SCADENZE, "--ics", "ICS", "FOLDER"};
const std::vector<std::string> FLOOR{QTCORE_FLOOR, "FOLDER"};
const std::vector<std::string> REMIND{"/usr/bin/remind", "-q", "-r", "REM", "2027-06-15"};

} // namespace

BENCHMARK_CAPTURE(BM_Process, QtCoreFloor, FLOOR)->UseRealTime();
BENCHMARK_CAPTURE(BM_Process, DueToday999, DUE_TODAY)->UseRealTime();
BENCHMARK_CAPTURE(BM_Process, Due30Days999, DUE_30_DAYS)->UseRealTime();
BENCHMARK_CAPTURE(BM_Process, Calendar999, CALENDAR)->UseRealTime();
BENCHMARK_CAPTURE(BM_Process, Remind999, REMIND)->UseRealTime();

namespace {

struct Program
{
    const char *name;
    std::vector<std::string> arguments;
    std::vector<double> seconds;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// On a busy machine the benchmarks above, run one after another, each meet a different load. Here
// the programs take turns, run by run, so that every ratio is of runs made side by side.
void CompareSideBySide(int rounds)
{
    std::vector<Program> programs{{"QtCoreFloor", InTheArchive(FLOOR), {}},
                                  {"DueToday999", InTheArchive(DUE_TODAY), {}},
                                  {"Due30Days999", InTheArchive(DUE_30_DAYS), {}},
                                  {"Calendar999", InTheArchive(CALENDAR), {}},
                                  {"Remind999", InTheArchive(REMIND), {}}};
    for (int round = 0; round < rounds; ++round) {
        for (Program &p : programs) {
            const auto start = std::chrono::steady_clock::now();
            RunProcess(p.arguments);
            p.seconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::printf("\n%d runs of each, taking turns: medians\n", rounds);
    for (const Program &p : programs)
        std::printf("%-46s %8.2f ms\n", p.name, Median(p.seconds) * 1e3);
    const auto row = [&](size_t subject, size_t baseline, double target) {
        const double ratio = Median(programs[subject].seconds) / Median(programs[baseline].seconds);
        std::printf("%-46s %8.2fx   target %5.2fx   %s\n",
                    (std::string(programs[subject].name) + " / " + programs[baseline].name).c_str(),
                    ratio, target, ratio <= target ? "met" : "MISSED");
    };
    // The program loads no Qt: it must beat remind on the same reminders.
    row(1, 4, 0.9);
    row(2, 4, 0.9);
    // A file eight times the archive's size, one hash per event, written whole and flushed to the
    // disk: no slower than the Qt program was (4.4 times remind).
    row(3, 4, 4.4);
    // What loading Qt Core alone cost, for comparison.
    row(1, 0, 1.25);
    row(0, 4, 1.8);
}

} // namespace

int main(int argc, char **argv)
{
    CompareWith("BM_Process/DueToday999/real_time", "BM_Process/Remind999/real_time", 0.9);
    CompareWith("BM_Process/Due30Days999/real_time", "BM_Process/Remind999/real_time", 0.9);
    CompareWith("BM_Process/Calendar999/real_time", "BM_Process/Remind999/real_time", 4.4);
    // Qt Core alone costs about 1.6 times remind's whole run.
    CompareWith("BM_Process/QtCoreFloor/real_time", "BM_Process/Remind999/real_time", 1.8);
    const int status = RunBenchmarksWithRatios(argc, argv);
    CompareSideBySide(300);
    return status;
}
