// Starting programs on Windows: CreateProcessA with a command line quoted so
// that the program's C runtime splits it back into exactly these arguments.
#include <cstring>
#include <string>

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

enum : DWORD {
    createNewConsole = 0x10,
    startfUseShowWindow = 0x1,
    swShow = 5,
    infinite = 0xFFFFFFFFu,
};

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
ZV_IMPORT DWORD ZV_WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds);
ZV_IMPORT BOOL ZV_WINAPI GetExitCodeProcess(HANDLE process, DWORD* code);
ZV_IMPORT BOOL ZV_WINAPI CloseHandle(HANDLE handle);

namespace platform {

bool runProgram(const char* program, const char* const* arguments, int argumentCount,
                bool newConsole, uint32_t* exitCode) {
    std::string line;
    appendQuoted(line, program);
    for (int i = 0; i < argumentCount; ++i) {
        line += ' ';
        appendQuoted(line, arguments[i]);
    }
    StartupInfoA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = startfUseShowWindow;
    startup.wShowWindow = swShow;
    ProcessInformation information{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, 0,
                        newConsole ? DWORD{createNewConsole} : DWORD{0}, nullptr, nullptr, &startup,
                        &information))
        return false;
    WaitForSingleObject(information.hProcess, infinite);
    DWORD code = 0;
    GetExitCodeProcess(information.hProcess, &code);
    if (exitCode) *exitCode = code;
    CloseHandle(information.hThread);
    CloseHandle(information.hProcess);
    return true;
}

}  // namespace platform
