#include "packer/progress_line.h"

#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

// A person reads a line in place a few times a second; a log gets one every
// few seconds.
constexpr uint32_t terminalInterval = 250;
constexpr uint32_t logInterval = 5000;

}  // namespace

void ProgressLine::show(const char* text) {
    const uint32_t now = platform::tickCount();
    if (!shown_) terminal_ = platform::consoleIsTerminal();
    if (shown_ && now - shownAt_ < (terminal_ ? terminalInterval : logInterval)) return;
    std::string line = text;
    if (terminal_) {
        const size_t width = line.size();
        if (width < width_) line.append(width_ - width, ' ');
        line = "\r" + line;
        width_ = width;
    } else {
        line += "\n";
    }
    platform::consoleWrite(line.c_str());
    platform::consoleFlush();
    shown_ = true;
    shownAt_ = now;
}

void ProgressLine::end() {
    if (shown_ && terminal_) {
        platform::consoleWrite(("\r" + std::string(width_, ' ') + "\r").c_str());
        platform::consoleFlush();
    }
    shown_ = false;
    width_ = 0;
}
