// Console, message boxes and key waits on Windows.
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/win32/api.h"

using win32::DWORD;

ZV_IMPORT int ZV_WINAPI MessageBoxA(void* owner, const char* text, const char* title,
                                    unsigned type);
ZV_IMPORT void* ZV_WINAPI GetStdHandle(DWORD which);
ZV_IMPORT win32::BOOL ZV_WINAPI GetConsoleMode(void* console, DWORD* mode);
extern "C" int _getch();
extern "C" int _isatty(int fd);

namespace platform {

namespace {
enum : unsigned {
    mbOk = 0x0,
    mbIconError = 0x10,
    mbIconInformation = 0x40,
    mbSystemModal = 0x1000,
};
}  // namespace

bool consoleIsTerminal() {
    return _isatty(1) != 0;
}

void consoleWrite(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void consoleWriteError(const char* text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
}

void consoleFlush() {
    std::fflush(stdout);
    std::fflush(stderr);
}

bool isConsole(ConsoleStream stream) {
    // STD_OUTPUT_HANDLE, STD_ERROR_HANDLE. Only a console has a mode: a file,
    // a pipe or the NUL device has none (where _isatty takes NUL for one).
    const DWORD which =
        stream == ConsoleStream::output ? static_cast<DWORD>(-11) : static_cast<DWORD>(-12);
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

void messageBox(const char* text, const char* title, MessageKind kind) {
    std::fflush(stdout);
    // A box reaches only a desktop: the same line on the error stream lets a
    // run from a remote shell, with its output captured or without a display
    // say why it ended. The same form as the Linux build's.
    // fputs, not fprintf: MinGW's C99 printf would import CRT lock calls
    // that the XP import list leaves out.
    std::fputs(title ? title : "", stderr);
    std::fputs(": ", stderr);
    std::fputs(text ? text : "", stderr);
    std::fputs("\n", stderr);
    std::fflush(stderr);
    unsigned type =
        kind == MessageKind::error ? mbOk | mbIconError : mbOk | mbIconInformation | mbSystemModal;
    MessageBoxA(nullptr, text, title, type);
}

void waitForKey() {
    std::fflush(stdout);
    // Without a console to read from (input redirected) there is no key to wait for.
    if (!_isatty(0)) return;
    _getch();
}

void pauseForKey() {
    std::fflush(stdout);
    // The command interpreter's own "pause": a fixed command, nothing of the user's in it.
    std::system("pause");
}

}  // namespace platform
