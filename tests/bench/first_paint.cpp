// Launch to first paint, as the X server sees it: each program is started on the display and timed
// until the first Damage event on a window it created. The editor and the text floor take turns,
// run by run, on the same archive of 999 records; the medians and their ratio are printed.
//
//   first_paint ROUNDS EDITOR FLOOR      the comparison, in a folder of its own
//   first_paint --once COMMAND...        one run of COMMAND in the working folder (for callgrind)
#include "ArchiveFile.h"
#include "BenchArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const char *why)
{
    std::fprintf(stderr, "first_paint: %s\n", why);
    std::exit(1);
}

class Display
{
public:
    Display()
    {
        int screenNumber = 0;
        c = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(c))
            Fail("no X display");
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(c, &xcb_damage_id);
        if (!damage || !damage->present)
            Fail("the X server has no Damage extension");
        damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&screens);
        root = screens.data->root;
        // Every window made on the root is reported, so that it is watched before it is mapped.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        Sync();
    }
    ~Display() { xcb_disconnect(c); }

    // Waits for the first paint of a window made on the root from now on; false after 10 s.
    bool AwaitFirstPaint()
    {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            xcb_generic_event_t *event = xcb_poll_for_event(c);
            if (!event) {
                if (xcb_connection_has_error(c))
                    Fail("the X connection broke");
                pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
                poll(&fd, 1, 100);
                continue;
            }
            const uint8_t type = event->response_type & 0x7f;
            bool painted = false;
            if (type == XCB_CREATE_NOTIFY) {
                const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
                xcb_damage_create(c, xcb_generate_id(c), created->window,
                                  XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(c);
            } else if (type == damageEvent) {
                painted = true;
            }
            free(event); // errors included: a window gone before it was watched
            if (painted)
                return true;
        }
        return false;
    }

    // Drops what is left of a run: events of windows that are gone.
    void Forget()
    {
        Sync();
        while (xcb_generic_event_t *event = xcb_poll_for_event(c))
            free(event);
    }

private:
    void Sync() { free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;
    uint8_t damageEvent = 0;
};

// One run: the program's launch until the first paint of its window, in seconds; it is then ended.
double TimeFirstPaint(Display &display, const std::vector<std::string> &command)
{
    std::vector<char *> argv;
    for (const std::string &a : command)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        Fail("the program did not start");
    const bool painted = display.AwaitFirstPaint();
    const auto end = Clock::now();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!painted)
        Fail("no window was painted within 10 s");
    display.Forget();
    return std::chrono::duration<double>(end - start).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    Display display;
    if (argc >= 3 && std::strcmp(argv[1], "--once") == 0) {
        const double seconds =
            TimeFirstPaint(display, std::vector<std::string>(argv + 2, argv + argc));
        std::printf("first paint after %.2f ms\n", seconds * 1e3);
        return 0;
    }
    if (argc != 4)
        Fail("usage: first_paint ROUNDS EDITOR FLOOR | first_paint --once COMMAND...");
    const int rounds = std::atoi(argv[1]);
    const auto absolute = [](const char *path) {
        return QFileInfo(path).absoluteFilePath().toStdString();
    };
    const std::vector<std::string> editor{absolute(argv[2])}, floor{absolute(argv[3])};
    const QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    if (!WriteBenchArchive(RecordTable::MAX_RECORDS))
        Fail("the archive could not be written");
    std::vector<double> editorSeconds, floorSeconds;
    for (int round = 0; round < rounds; ++round) {
        floorSeconds.push_back(TimeFirstPaint(display, floor));
        editorSeconds.push_back(TimeFirstPaint(display, editor));
    }
    const double ratio = Median(editorSeconds) / Median(floorSeconds);
    constexpr double TARGET = 1.15;
    std::printf("\nLaunch to first paint (X Damage), %d runs of each, taking turns: medians\n",
                rounds);
    std::printf("%-46s %8.2f ms\n", "editor on 999 records", Median(editorSeconds) * 1e3);
    std::printf("%-46s %8.2f ms\n", "text floor (one label, one line edit)",
                Median(floorSeconds) * 1e3);
    std::printf("%-46s %8.2fx   target %5.2fx   %s\n", "editor / text floor", ratio, TARGET,
                ratio <= TARGET ? "met" : "MISSED");
    return 0;
}
