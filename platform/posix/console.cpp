// Console and message boxes on Linux: texts are Windows-1252 and are shown in
// UTF-8, whatever the locale. A message box is a console line and never blocks.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/posix/prefix.h"

namespace platform {

namespace {

void writeTo(std::FILE* stream, const char* text) {
    std::string converted = posix::utf8FromAnsi(text ? text : "");
    std::fwrite(converted.data(), 1, converted.size(), stream);
    std::fflush(stream);
}

}  // namespace

bool consoleIsTerminal() {
    return isatty(STDOUT_FILENO) == 1;
}

void consoleWrite(const char* text) {
    writeTo(stdout, text);
}

void consoleWriteError(const char* text) {
    writeTo(stderr, text);
}

void consoleFlush() {
    std::fflush(stdout);
    std::fflush(stderr);
}

bool isConsole(ConsoleStream stream) {
    return isatty(stream == ConsoleStream::output ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

void messageBox(const char* text, const char* title, MessageKind kind) {
    std::string line = std::string(title ? title : "") + ": " + (text ? text : "") + "\n";
    std::fflush(stdout);
    writeTo(kind == MessageKind::error ? stderr : stdout, line.c_str());
}

void waitForKey() {
    std::fflush(stdout);
    if (!isatty(STDIN_FILENO)) return;
    termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios raw = saved;
    raw.c_lflag &= ~(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    char key;
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

void pauseForKey() {
    // What the command interpreter's "pause" shows on a Portuguese system.
    consoleWrite("Pressione qualquer tecla para continuar. . . ");
    waitForKey();
    consoleWrite("\n");
}

}  // namespace platform
