// Starting programs on Windows: CreateProcessA with a command line quoted so
// that the program's C runtime splits it back into exactly these arguments.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/api.h"

using win32::BOOL;
using win32::DWORD;
using win32::HANDLE;

namespace {

struct StartupInfoA {
    DWORD cb;
    char* lpReserved;
    char* lpDesktop;
    char* lpTitle;
    DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
    unsigned short wShowWindow, cbReserved2;
    unsigned char* lpReserved2;
    HANDLE hStdInput, hStdOutput, hStdError;
};

struct ProcessInformation {
    HANDLE hProcess, hThread;
    DWORD dwProcessId, dwThreadId;
};

struct SecurityAttributes {
    DWORD nLength;
    void* lpSecurityDescriptor;
    BOOL bInheritHandle;
};

enum : DWORD {
    createSuspended = 0x4,
    createNewConsole = 0x10,
    startfUseShowWindow = 0x1,
    swShow = 5,
    infinite = 0xFFFFFFFFu,
    startfUseStdHandles = 0x100,
    waitTimeout = 0x102,
    waitFailed = 0xFFFFFFFFu,
    // The exit code an interrupted archiver gives: what a cut-off run reads as.
    interruptedExitCode = 255,
    // How long a terminated program may take to go.
    terminationWait = 10000,
};

// GetStdHandle's numbers.
constexpr DWORD stdInputHandle = static_cast<DWORD>(-10);
constexpr DWORD stdOutputHandle = static_cast<DWORD>(-11);
constexpr DWORD stdErrorHandle = static_cast<DWORD>(-12);
static_assert(platform::noTimeLimit == infinite, "the time limit is WaitForSingleObject's");

// The quoting rules of the C runtime's argument splitting: backslashes are
// literal unless they precede a quote.
void appendQuoted(std::string& line, const char* argument) {
    if (*argument && !std::strpbrk(argument, " \t\n\v\"")) {
        line += argument;
        return;
    }
    line += '"';
    for (const char* p = argument;; ++p) {
        size_t backslashes = 0;
        while (*p == '\\') {
            ++p;
            ++backslashes;
        }
        if (*p == '\0') {
            line.append(backslashes * 2, '\\');
            break;
        }
        if (*p == '"') {
            line.append(backslashes * 2 + 1, '\\');
        } else {
            line.append(backslashes, '\\');
        }
        line += *p;
    }
    line += '"';
}

}  // namespace

ZV_IMPORT BOOL ZV_WINAPI CreateProcessA(const char* application, char* commandLine,
                                        void* processSecurity, void* threadSecurity, BOOL inherit,
                                        DWORD flags, void* environment, const char* directory,
                                        StartupInfoA* startup, ProcessInformation* information);
ZV_IMPORT HANDLE ZV_WINAPI CreateJobObjectA(void* security, const char* name);
ZV_IMPORT BOOL ZV_WINAPI AssignProcessToJobObject(HANDLE job, HANDLE process);
ZV_IMPORT BOOL ZV_WINAPI TerminateJobObject(HANDLE job, unsigned exitCode);
ZV_IMPORT DWORD ZV_WINAPI ResumeThread(HANDLE thread);
ZV_IMPORT DWORD ZV_WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds);
ZV_IMPORT BOOL ZV_WINAPI GetExitCodeProcess(HANDLE process, DWORD* code);
ZV_IMPORT BOOL ZV_WINAPI CloseHandle(HANDLE handle);
ZV_IMPORT HANDLE ZV_WINAPI GetStdHandle(DWORD which);
ZV_IMPORT HANDLE ZV_WINAPI CreateFileA(const char* name, DWORD access, DWORD share, void* security,
                                       DWORD disposition, DWORD flags, HANDLE templateFile);
ZV_IMPORT BOOL ZV_WINAPI WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done,
                                   void* overlapped);
ZV_IMPORT BOOL ZV_WINAPI DeleteFileA(const char* path);
ZV_IMPORT DWORD ZV_WINAPI GetLastError();
ZV_IMPORT void ZV_WINAPI SetLastError(DWORD code);
ZV_IMPORT BOOL ZV_WINAPI GetFileSizeEx(HANDLE file, win32::LARGE_INTEGER* size);
ZV_IMPORT DWORD ZV_WINAPI GetFileVersionInfoSizeA(const char* module, DWORD* handle);
ZV_IMPORT BOOL ZV_WINAPI GetFileVersionInfoA(const char* module, DWORD handle, DWORD size,
                                             void* data);
ZV_IMPORT BOOL ZV_WINAPI VerQueryValueA(const void* block, const char* subBlock, void** buffer,
                                        unsigned* length);

namespace {

struct FixedFileInfo {
    DWORD dwSignature, dwStrucVersion, dwFileVersionMS, dwFileVersionLS;
    DWORD dwProductVersionMS, dwProductVersionLS, dwFileFlagsMask, dwFileFlags, dwFileOS;
    DWORD dwFileType, dwFileSubtype, dwFileDateMS, dwFileDateLS;
};

// How often the watched files' sizes are looked at.
constexpr DWORD lookInterval = 250;
// FILE_READ_ATTRIBUTES: enough for the size, and no access that sharing
// rules weigh, so the program's own opens are never refused for it.
constexpr DWORD readAttributes = 0x80;

// The sizes of the files a run watches, to tell a program at work from one
// that has stalled. A file that is not there counts as size -1. A size is
// read through a handle rather than from the folder, whose entry for a file
// another program is writing may lag behind.
class ProgressWatch {
  public:
    explicit ProgressWatch(const platform::ProgramRun& run)
        : progress_(run.progress), progressContext_(run.progressContext) {
        if (run.stallLimit == platform::noTimeLimit) return;
        for (int i = 0; i < run.watchedFileCount; ++i) paths_.push_back(run.watchedFiles[i]);
        if (run.outputFile) paths_.push_back(run.outputFile);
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
            const long long size = sizeOf(paths_[i].c_str());
            any = any || size != sizes_[i];
            sizes_[i] = size;
        }
        return any;
    }

  private:
    static long long sizeOf(const char* path) {
        HANDLE file =
            CreateFileA(path, readAttributes,
                        platform::shareRead | platform::shareWrite | platform::shareDelete, nullptr,
                        platform::openExisting, 0, nullptr);
        if (file == reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1))) return -1;
        win32::LARGE_INTEGER size = 0;
        if (!GetFileSizeEx(file, &size)) size = -1;
        CloseHandle(file);
        return size;
    }

    void (*progress_)(void* context);
    void* progressContext_;
    std::vector<std::string> paths_;
    std::vector<long long> sizes_;
};

// The limits of a run: its time, and how long its watched files may stay as they are.
struct RunLimits {
    DWORD timeLimit;
    DWORD stallLimit;
    bool any() const { return timeLimit != infinite || stallLimit != infinite; }
};

// WaitForSingleObject's answer as a run's outcome: finished when it ended,
// lostTrack when the wait itself failed; timeout when it goes on.
platform::RunOutcome waitOutcome(DWORD result, platform::RunOutcome timeout) {
    if (result == waitTimeout) return timeout;
    return result == waitFailed ? platform::RunOutcome::lostTrack : platform::RunOutcome::finished;
}

// Waits for the process within the limits; finished when it ended.
platform::RunOutcome waitWithin(HANDLE process, const RunLimits& limits, ProgressWatch* watch) {
    if (limits.stallLimit == infinite && !watch->tells())
        return waitOutcome(WaitForSingleObject(process, limits.timeLimit),
                           platform::RunOutcome::timedOut);
    // The tick count wraps after 49 days: differences of it do not.
    const DWORD start = platform::tickCount();
    DWORD lastProgress = start;
    for (;;) {
        DWORD wait = lookInterval;
        if (limits.timeLimit != infinite) {
            const DWORD spent = platform::tickCount() - start;
            if (spent >= limits.timeLimit) return platform::RunOutcome::timedOut;
            wait = limits.timeLimit - spent < wait ? limits.timeLimit - spent : wait;
        }
        const platform::RunOutcome waited =
            waitOutcome(WaitForSingleObject(process, wait), platform::RunOutcome::timedOut);
        if (waited != platform::RunOutcome::timedOut) return waited;
        const DWORD now = platform::tickCount();
        watch->tell();
        if (limits.stallLimit == infinite || watch->changed())
            lastProgress = now;
        else if (now - lastProgress >= limits.stallLimit)
            return platform::RunOutcome::stalled;
    }
}

// A limited run's program goes into a job of its own, so that ending it at
// its limit ends what it started too: the command interpreter of a batch
// file, the program the batch file runs, and their children. Job objects are
// Windows 2000's. Before Windows 8 a process already in a job cannot be put
// into another one; the program then runs in the caller's job, and only the
// program itself can be ended at its limit.
class LimitedRun {
  public:
    explicit LimitedRun(RunLimits limits) : limits_(limits) {}
    ~LimitedRun() {
        if (job_) CloseHandle(job_);
    }
    LimitedRun(const LimitedRun&) = delete;
    LimitedRun& operator=(const LimitedRun&) = delete;

    // Starts the command line (suspended until it is in its job) and waits
    // within the limits. finished: *exitCode, when asked, is the program's.
    platform::RunOutcome startAndWait(std::string& line, DWORD flags, BOOL inheritHandles,
                                      StartupInfoA* startup, ProgressWatch* watch, DWORD* exitCode,
                                      const char* folder) {
        if (limits_.any()) {
            job_ = CreateJobObjectA(nullptr, nullptr);
            flags |= createSuspended;
        }
        ProcessInformation information{};
        if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, inheritHandles, flags, nullptr,
                            folder, startup, &information))
            return platform::RunOutcome::notStarted;
        inJob_ = job_ && AssignProcessToJobObject(job_, information.hProcess);
        if (flags & createSuspended) ResumeThread(information.hThread);
        CloseHandle(information.hThread);
        platform::RunOutcome outcome = waitWithin(information.hProcess, limits_, watch);
        if (outcome != platform::RunOutcome::finished)
            end(information.hProcess);
        else if (exitCode && !GetExitCodeProcess(information.hProcess, exitCode))
            outcome = platform::RunOutcome::lostTrack;
        const DWORD error = GetLastError();
        CloseHandle(information.hProcess);
        SetLastError(error);
        return outcome;
    }

  private:
    // Ends the program whose time is up (with all it started, when in its
    // job) and waits until it is gone, so that its files are free when the
    // caller goes on.
    void end(HANDLE process) {
        if (inJob_)
            TerminateJobObject(job_, interruptedExitCode);
        else
            TerminateProcess(process, interruptedExitCode);
        WaitForSingleObject(process, terminationWait);
    }

    RunLimits limits_;
    HANDLE job_ = nullptr;
    bool inJob_ = false;
};

// What a started program gets when the run hands it nothing else: a window
// that is shown.
StartupInfoA windowShown() {
    StartupInfoA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = startfUseShowWindow;
    startup.wShowWindow = swShow;
    return startup;
}

const HANDLE invalidHandle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

// The standard handles a run hands its program: the null device for empty
// input, the output file for both output streams. Inheritable, and closed
// here once the program has its own copies.
class ChildStreams {
  public:
    ChildStreams() = default;
    ~ChildStreams() {
        if (ownsInput_) CloseHandle(input_);
        if (ownsOutput_) CloseHandle(output_);
    }
    ChildStreams(const ChildStreams&) = delete;
    ChildStreams& operator=(const ChildStreams&) = delete;

    // False, with the last error set, when a handle cannot be opened.
    bool prepare(const platform::ProgramRun& run, StartupInfoA* startup) {
        if (run.input == platform::ProgramInput::inherited && !run.outputFile) return true;
        SecurityAttributes inheritable{sizeof(SecurityAttributes), nullptr, 1};
        if (run.input == platform::ProgramInput::empty) {
            input_ = CreateFileA("NUL", platform::genericRead, platform::shareRead, &inheritable,
                                 platform::openExisting, 0, nullptr);
            if (input_ == invalidHandle) return false;
            ownsInput_ = true;
        } else {
            // The caller's own input, whatever it is (none when it has no console).
            input_ = GetStdHandle(stdInputHandle);
        }
        if (run.outputFile) {
            output_ = CreateFileA(run.outputFile, platform::genericWrite,
                                  platform::shareRead | platform::shareWrite, &inheritable,
                                  platform::createAlways, platform::fileAttributeNormal, nullptr);
            if (output_ == invalidHandle) return false;
            ownsOutput_ = true;
        }
        startup->dwFlags |= startfUseStdHandles;
        startup->hStdInput = input_;
        startup->hStdOutput = ownsOutput_ ? output_ : GetStdHandle(stdOutputHandle);
        startup->hStdError = ownsOutput_ ? output_ : GetStdHandle(stdErrorHandle);
        return true;
    }
    bool inherited() const { return ownsInput_ || ownsOutput_; }

  private:
    HANDLE input_ = invalidHandle;
    HANDLE output_ = invalidHandle;
    bool ownsInput_ = false;
    bool ownsOutput_ = false;
};

// Creates a batch file in folder (the current one when empty) under a name
// nobody uses yet; its name alone in name, its path in path. Invalid handle
// when none could be made.
HANDLE createBatchFile(const std::string& folder, char* name, size_t capacity, std::string* path) {
    const HANDLE invalid = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
    const bool separated = folder.empty() || folder.back() == '\\' || folder.back() == '/';
    for (int number = 0; number < 1000; ++number) {
        if (number == 0)
            std::snprintf(name, capacity, "temp.bat");
        else
            std::snprintf(name, capacity, "temp%d.bat", number);
        *path = folder + (separated ? "" : "\\") + name;
        // CREATE_NEW: an existing file of that name is left alone.
        HANDLE file = CreateFileA(path->c_str(), 0xC0000000u, 0, nullptr, 1, 0x80, nullptr);
        if (file != invalid) return file;
        if (GetLastError() != platform::errorFileExists &&
            GetLastError() != platform::errorAlreadyExists)
            return invalid;
    }
    return invalid;
}

}  // namespace

namespace platform {

RunOutcome runProgram(const ProgramRun& run, uint32_t* exitCode) {
    std::string line;
    appendQuoted(line, run.program);
    for (int i = 0; i < run.argumentCount; ++i) {
        line += ' ';
        appendQuoted(line, run.arguments[i]);
    }
    StartupInfoA startup = windowShown();
    ChildStreams streams;
    if (!streams.prepare(run, &startup)) return RunOutcome::notStarted;
    DWORD flags = run.console == ProgramConsole::newWindow ? DWORD{createNewConsole} : DWORD{0};
    LimitedRun limited({run.timeLimit, run.stallLimit});
    // The sizes before the start: a file the program makes at once is progress.
    ProgressWatch watch(run);
    DWORD code = 0;
    RunOutcome outcome = limited.startAndWait(line, flags, streams.inherited() ? 1 : 0, &startup,
                                              &watch, &code, run.workingFolder);
    if (outcome == RunOutcome::finished && exitCode) *exitCode = code;
    return outcome;
}

bool runProgram(const char* program, const char* const* arguments, int argumentCount,
                bool newConsole, uint32_t* exitCode) {
    ProgramRun run;
    run.program = program;
    run.arguments = arguments;
    run.argumentCount = argumentCount;
    run.console = newConsole ? ProgramConsole::newWindow : ProgramConsole::shared;
    return runProgram(run, exitCode) == RunOutcome::finished;
}

const char* const programSuffix = ".exe";

namespace {

// The command interpreter reads a batch file in the OEM code page, not the
// ANSI one the program's texts are in: a folder such as "Suporte Técnico"
// would name another folder. Unchanged when it cannot be converted.
std::string oemText(const std::string& ansi) {
    constexpr unsigned ansiCodePage = 0, oemCodePage = 1;
    const int length = static_cast<int>(ansi.size());
    std::u16string wide(ansi.size(), u'\0');
    const int units =
        MultiByteToWideChar(ansiCodePage, 0, ansi.data(), length, wide.data(), length);
    if (units <= 0) return ansi;
    std::string oem(ansi.size() * 2, '\0');
    const int bytes = WideCharToMultiByte(oemCodePage, 0, wide.data(), units, oem.data(),
                                          static_cast<int>(oem.size()), nullptr, nullptr);
    if (bytes <= 0) return ansi;
    oem.resize(static_cast<size_t>(bytes));
    return oem;
}

}  // namespace

CommandOutcome runCommandInNewConsole(const char* program, const char* argument, uint32_t timeLimit,
                                      const char* workingFolder) {
    char batchName[32];
    std::string batchPath;
    HANDLE batch = createBatchFile(workingFolder ? workingFolder : "", batchName, sizeof batchName,
                                   &batchPath);
    if (batch == reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
        return CommandOutcome::noBatchFile;
    // What the C runtime's text mode would write: CR LF line ends.
    std::string content = "@echo off\r\n";
    content += program;
    content += ' ';
    content += argument;
    content = oemText(content);
    DWORD written = 0;
    WriteFile(batch, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(batch);

    // No line breaks after the batch name: Windows' command interpreter
    // ignores them, but Wine's takes them as part of the name.
    std::string line = "cmd.exe /c ";
    line += batchName;
    StartupInfoA startup = windowShown();
    ProgressWatch nothingWatched{ProgramRun{}};
    RunOutcome outcome = LimitedRun({timeLimit, noTimeLimit})
                             .startAndWait(line, createNewConsole, 0, &startup, &nothingWatched,
                                           nullptr, workingFolder);
    DeleteFileA(batchPath.c_str());
    if (outcome == RunOutcome::timedOut) return CommandOutcome::timedOut;
    // The exit code is not looked at: a program whose wait failed was started.
    return outcome == RunOutcome::finished || outcome == RunOutcome::lostTrack
               ? CommandOutcome::finished
               : CommandOutcome::notStarted;
}

void prepareProcess() {}

bool moduleFileVersion(const char* module, uint16_t parts[4]) {
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(module, &handle);
    if (size == 0) return false;
    // The one allocation of the packer besides the period: the version resource.
    char* data = new char[size];
    bool ok = false;
    void* block = nullptr;
    unsigned length = 0;
    if (GetFileVersionInfoA(module, 0, size, data) && VerQueryValueA(data, "\\", &block, &length) &&
        block && length >= sizeof(FixedFileInfo)) {
        const FixedFileInfo* info = static_cast<const FixedFileInfo*>(block);
        if (info->dwSignature == 0xFEEF04BDu) {
            parts[0] = static_cast<uint16_t>(info->dwFileVersionMS >> 16);
            parts[1] = static_cast<uint16_t>(info->dwFileVersionMS);
            parts[2] = static_cast<uint16_t>(info->dwFileVersionLS >> 16);
            parts[3] = static_cast<uint16_t>(info->dwFileVersionLS);
            ok = true;
        }
    }
    delete[] data;
    return ok;
}

}  // namespace platform
