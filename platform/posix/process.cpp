// Starting programs: always an argument vector, never a shell.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fault_points.h"
#include "platform/platform.h"
#include "platform/posix/prefix.h"

extern char** environ;

namespace platform {

namespace {

bool isExecutable(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// As the Windows search does: the current folder first, then the search path.
std::string findProgram(const char* program) {
    std::string name = program;
    if (name.find_first_of("\\/") != std::string::npos) return posix::unixPath(program);
    std::string local = posix::unixPath(program);
    if (isExecutable(local)) return "./" + local;
    const char* path = getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (isExecutable(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

// One posix_spawn set-up call's result: false, with the last error set, when
// it failed (or a test made it fail).
template <typename Call>
bool setUp(Call call) {
    if (callFails(FailingCall::spawnSetup)) return false;
    const int error = call();
    if (error == 0) return true;
    setLastError(posix::windowsError(error));
    return false;
}

// What the child's standard streams become: closed-off input, the output file.
class ChildStreams {
  public:
    ChildStreams() = default;
    ~ChildStreams() {
        if (initialised_) posix_spawn_file_actions_destroy(&actions_);
        closeOutput();
    }
    ChildStreams(const ChildStreams&) = delete;
    ChildStreams& operator=(const ChildStreams&) = delete;

    // False, with the last error set, when the output file cannot be made or
    // the actions cannot be set up.
    bool prepare(const ProgramRun& run) {
        if (!setUp([this] { return posix_spawn_file_actions_init(&actions_); })) return false;
        initialised_ = true;
        if (run.input == ProgramInput::empty && !setUp([this] {
                return posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
            }))
            return false;
        if (run.workingFolder) {
            folder_ = posix::unixPath(run.workingFolder);
            if (folder_.empty()) {
                setLastError(errorPathNotFound);
                return false;
            }
            if (!setUp([this] {
                    return posix_spawn_file_actions_addchdir_np(&actions_, folder_.c_str());
                }))
                return false;
        }
        if (!run.outputFile) return true;
        // Opened here rather than in the child, so that a failure is the caller's to report.
        std::string path = posix::unixPath(run.outputFile);
        int output =
            path.empty() ? -1 : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (output < 0) {
            if (path.empty()) errno = ENOENT;
            // As CreateFileA: a missing folder on the way is "path not found".
            if (errno == ENOENT) errno = ENOTDIR;
            return posix::failWithErrno();
        }
        posix::noteEntryAdded(path);
        output_ = output;
        return setUp([this] { return posix_spawn_file_actions_adddup2(&actions_, output_, 1); }) &&
               setUp([this] { return posix_spawn_file_actions_adddup2(&actions_, output_, 2); });
    }
    void closeOutput() {
        if (output_ >= 0) close(output_);
        output_ = -1;
    }
    const posix_spawn_file_actions_t* actions() const { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
    bool initialised_ = false;
    int output_ = -1;
    std::string folder_;  // the child's current folder, kept while the actions name it
};

// The child's process group: a limited run gets one of its own, so that
// ending it ends what it started too. Unlimited runs stay in the caller's
// group, where the terminal's Ctrl+C reaches them.
class SpawnAttributes {
  public:
    SpawnAttributes() = default;
    ~SpawnAttributes() {
        if (initialised_) posix_spawnattr_destroy(&attributes_);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    // False, with the last error set, when they cannot be set up.
    bool prepare(bool ownGroup) {
        if (!setUp([this] { return posix_spawnattr_init(&attributes_); })) return false;
        initialised_ = true;
        if (!ownGroup) return true;
        return setUp([this] {
                   return posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETPGROUP);
               }) &&
               setUp([this] { return posix_spawnattr_setpgroup(&attributes_, 0); });
    }
    const posix_spawnattr_t* get() const { return &attributes_; }

  private:
    posix_spawnattr_t attributes_;
    bool initialised_ = false;
};

int64_t monotonicMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// How often the watched files' sizes are looked at.
constexpr int64_t lookInterval = 250;

// The sizes of the files a run watches, to tell a program at work from one
// that has stalled. A file that is not there counts as size -1.
class ProgressWatch {
  public:
    explicit ProgressWatch(const ProgramRun& run)
        : progress_(run.progress), progressContext_(run.progressContext) {
        if (run.stallLimit == noTimeLimit) return;
        for (int i = 0; i < run.watchedFileCount; ++i)
            paths_.push_back(posix::unixPath(run.watchedFiles[i]));
        if (run.outputFile) paths_.push_back(posix::unixPath(run.outputFile));
        sizes_.assign(paths_.size(), -1);
        changed();
    }

    // The run's progress line, when it has one.
    void tell() const {
        if (progress_) progress_(progressContext_);
    }
    bool tells() const { return progress_ != nullptr; }

    // True when some watched file changed size since the last look.
    bool changed() {
        bool any = false;
        for (size_t i = 0; i < paths_.size(); ++i) {
            struct stat info;
            const int64_t size = !paths_[i].empty() && stat(paths_[i].c_str(), &info) == 0
                                     ? static_cast<int64_t>(info.st_size)
                                     : -1;
            any = any || size != sizes_[i];
            sizes_[i] = size;
        }
        return any;
    }

  private:
    void (*progress_)(void* context);
    void* progressContext_;
    std::vector<std::string> paths_;
    std::vector<int64_t> sizes_;
};

enum class Wait { ended, timedOut, stalled, failed };

// Waits for the child until a limit of the run; ended with its status when it ended.
Wait waitWithin(pid_t child, const ProgramRun& run, ProgressWatch* watch, int* status) {
    if (run.timeLimit == noTimeLimit && run.stallLimit == noTimeLimit && !watch->tells()) {
        while (waitpid(child, status, 0) < 0)
            if (errno != EINTR) return Wait::failed;
        return Wait::ended;
    }
    const int64_t start = monotonicMilliseconds();
    int64_t lastLook = start, lastProgress = start;
    // Short steps first, so that a quick program costs no more than it takes.
    uint32_t step = 1;
    for (;;) {
        pid_t done = waitpid(child, status, WNOHANG);
        if (done == child) return Wait::ended;
        if (done < 0 && errno != EINTR) return Wait::failed;
        const int64_t now = monotonicMilliseconds();
        if (run.timeLimit != noTimeLimit && now - start >= run.timeLimit) return Wait::timedOut;
        if (now - lastLook >= lookInterval) {
            lastLook = now;
            watch->tell();
            if (run.stallLimit == noTimeLimit || watch->changed())
                lastProgress = now;
            else if (now - lastProgress >= run.stallLimit)
                return Wait::stalled;
        }
        int64_t left = run.timeLimit == noTimeLimit ? step : start + run.timeLimit - now;
        sleepMilliseconds(static_cast<uint32_t>(std::min<int64_t>(step, left)));
        step = std::min<uint32_t>(step * 2, 50);
    }
}

// Ends the child's process group (the child and whatever it started there)
// and reaps the child.
void endProcessGroup(pid_t child) {
    kill(-child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

uint32_t exitCodeOf(int status) {
    if (WIFEXITED(status)) return static_cast<uint32_t>(WEXITSTATUS(status));
    return 255;  // killed by a signal: an interrupted run
}

}  // namespace

RunOutcome runProgram(const ProgramRun& run, uint32_t* exitCode) {
    std::string path = findProgram(run.program);
    if (path.empty() || !isExecutable(path)) {
        setLastError(errorFileNotFound);
        return RunOutcome::notStarted;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (int i = 0; i < run.argumentCount; ++i) argv.push_back(const_cast<char*>(run.arguments[i]));
    argv.push_back(nullptr);

    ChildStreams streams;
    if (!streams.prepare(run)) return RunOutcome::notStarted;
    const bool limited = run.timeLimit != noTimeLimit || run.stallLimit != noTimeLimit;
    SpawnAttributes attributes;
    if (!attributes.prepare(limited)) return RunOutcome::notStarted;
    // The sizes before the start: a file the program makes at once is progress.
    ProgressWatch watch(run);
    std::fflush(nullptr);
    pid_t child;
    int error = posix_spawn(&child, path.c_str(), streams.actions(), attributes.get(), argv.data(),
                            environ);
    streams.closeOutput();
    if (error != 0) {
        setLastError(posix::windowsError(error));
        return RunOutcome::notStarted;
    }
    int status = 0;
    const Wait wait = waitWithin(child, run, &watch, &status);
    if (wait == Wait::failed) {
        // The child is no longer ours to wait for (SIGCHLD ignored, see
        // prepareProcess): what it started in its own group still goes.
        setLastError(posix::windowsError(errno));
        if (limited) endProcessGroup(child);
        return RunOutcome::lostTrack;
    }
    if (wait != Wait::ended) {
        endProcessGroup(child);
        return wait == Wait::stalled ? RunOutcome::stalled : RunOutcome::timedOut;
    }
    if (exitCode) *exitCode = exitCodeOf(status);
    return RunOutcome::finished;
}

bool runProgram(const char* program, const char* const* arguments, int argumentCount,
                bool /*newConsole*/, uint32_t* exitCode) {
    ProgramRun run;
    run.program = program;
    run.arguments = arguments;
    run.argumentCount = argumentCount;
    return runProgram(run, exitCode) == RunOutcome::finished;
}

}  // namespace platform

namespace platform {

const char* const programSuffix = "";

CommandOutcome runCommandInNewConsole(const char* program, const char* argument, uint32_t timeLimit,
                                      const char* workingFolder) {
    const char* arguments[] = {argument};
    ProgramRun run;
    run.program = program;
    run.workingFolder = workingFolder;
    run.arguments = arguments;
    run.argumentCount = 1;
    run.console = ProgramConsole::newWindow;
    run.timeLimit = timeLimit;
    uint32_t exitCode = 0;
    switch (runProgram(run, &exitCode)) {
        case RunOutcome::finished:
            return CommandOutcome::finished;
        case RunOutcome::timedOut:
        case RunOutcome::stalled:
            return CommandOutcome::timedOut;
        // Its exit code is not looked at, and a child the system no longer
        // lets us wait for has ended.
        case RunOutcome::lostTrack:
            return CommandOutcome::finished;
        case RunOutcome::notStarted:
            break;
    }
    return CommandOutcome::notStarted;
}

void prepareProcess() {
    // A child's exit code can only be waited for while SIGCHLD is not ignored,
    // and an ignored signal stays ignored across exec.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGCHLD, &action, nullptr);
}

bool moduleFileVersion(const char* module, uint16_t parts[4]) {
    if (strcasecmp(module, "kernel32.dll") != 0) {
        setLastError(errorFileNotFound);
        return false;
    }
    parts[0] = 10;
    parts[1] = parts[2] = parts[3] = 0;
    return true;
}

}  // namespace platform
