// On Linux the machine is a Wine prefix: the program serves a Wine
// installation, whose version the wine on the search path tells
// ("wine --version", which starts no Wine session and leaves the prefix as
// it is).
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/posix/prefix.h"

extern char** environ;

namespace platform {

namespace {

// Long enough for a slow disk, short enough that a wine that hangs costs a
// run no more than this.
constexpr int answerLimitMilliseconds = 10000;

int64_t nowMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// What the child writes until it closes its output or the limit passes.
std::string readAnswer(int output) {
    std::string answer;
    const int64_t deadline = nowMilliseconds() + answerLimitMilliseconds;
    for (;;) {
        const int64_t left = deadline - nowMilliseconds();
        if (left <= 0) break;
        pollfd wait = {output, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char piece[256];
        const ssize_t got = read(output, piece, sizeof piece);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        answer.append(piece, static_cast<size_t>(got));
        if (answer.size() > 4096) break;  // no version says this much
    }
    return answer;
}

// "wine-8.0 (Debian 8.0~repack-4)" gives "8.0", as Wine's own
// wine_get_version gives it to a Windows program; anything else nothing.
std::string versionOf(const std::string& answer) {
    const std::string mark = "wine-";
    if (answer.compare(0, mark.size(), mark) != 0) return "";
    const size_t end = answer.find_first_of(" \t\r\n", mark.size());
    return answer.substr(mark.size(), end == std::string::npos ? end : end - mark.size());
}

// A child that answered has ended, or is about to; one that is still there
// after a moment goes, with whatever it started.
void endChild(pid_t child) {
    int status = 0;
    for (int look = 0; look < 100; ++look) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR)) return;
        sleepMilliseconds(10);
    }
    kill(-child, SIGKILL);
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

std::string askWine() {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Its own process group, so that a wine that does not answer goes with
    // whatever it started.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    char program[] = "wine", option[] = "--version";
    char* argv[] = {program, option, nullptr};
    pid_t child = 0;
    const int started = posix_spawnp(&child, program, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(pipeEnds[1]);
    std::string answer;
    if (started == 0) {
        answer = readAnswer(pipeEnds[0]);
        endChild(child);
    }
    close(pipeEnds[0]);
    return versionOf(answer);
}

}  // namespace

bool wineHost(WineHost* host) {
    *host = WineHost{};
    // The installation does not change while the program runs.
    static const std::string version = askWine();
    std::snprintf(host->version, sizeof host->version, "%s", version.c_str());
    const std::string prefix = posix::prefixRoot();
    if (prefix.size() < sizeof host->prefix)
        std::memcpy(host->prefix, prefix.c_str(), prefix.size() + 1);
    return true;
}

}  // namespace platform
