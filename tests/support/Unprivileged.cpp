/*
 * Forks a child that gives up root, runs the body there and hands back its exit status, with a
 * pipe for the text when there is one.
 */
#include "Unprivileged.h"

#include <sys/wait.h>
#include <unistd.h>

int RunUnprivileged(const std::function<int()> &body)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        constexpr uid_t NOBODY = 65534;
        // The group goes first: without root, setgid would be refused.
        if (geteuid() == 0 && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0))
            _exit(125);
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

Told RunUnprivilegedTelling(const std::function<int(std::string &text)> &body)
{
    Told told;
    int pipe[2];
    if (::pipe(pipe) != 0)
        return told;
    told.status = RunUnprivileged([&] {
        ::close(pipe[0]);
        std::string text;
        const int status = body(text);
        // The parent reads only after the child has ended, so the text has to fit in the pipe's
        // buffer.
        const bool written = ::write(pipe[1], text.data(), text.size()) == ssize_t(text.size());
        return written ? status : 124;
    });
    ::close(pipe[1]);
    char piece[4096];
    for (ssize_t got; (got = ::read(pipe[0], piece, sizeof piece)) > 0;)
        told.text.append(piece, size_t(got));
    ::close(pipe[0]);
    return told;
}
