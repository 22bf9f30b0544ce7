// Starting programs: always an argument vector, never a shell.
#include <errno.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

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

}  // namespace

bool runProgram(const char* program, const char* const* arguments, int argumentCount,
                bool /*newConsole*/, uint32_t* exitCode) {
    std::string path = findProgram(program);
    if (path.empty() || !isExecutable(path)) {
        setLastError(errorFileNotFound);
        return false;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (int i = 0; i < argumentCount; ++i) argv.push_back(const_cast<char*>(arguments[i]));
    argv.push_back(nullptr);

    std::fflush(nullptr);
    pid_t child;
    int error = posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        setLastError(posix::windowsError(error));
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return posix::failWithErrno();
    }
    if (exitCode) {
        if (WIFEXITED(status)) {
            *exitCode = static_cast<uint32_t>(WEXITSTATUS(status));
        } else {
            *exitCode = 255;  // killed by a signal: an interrupted run
        }
    }
    return true;
}

}  // namespace platform

namespace platform {

const char* const programSuffix = "";

CommandOutcome runCommandInNewConsole(const char* program, const char* argument) {
    const char* arguments[] = {argument};
    uint32_t exitCode = 0;
    return runProgram(program, arguments, 1, true, &exitCode) ? CommandOutcome::finished
                                                              : CommandOutcome::notStarted;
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
