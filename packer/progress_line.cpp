#include "packer/progress_line.h"

#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

// A person reads a line in place a few times a second; a log gets one every
// few seconds, often enough that it never goes 5 s without a line while a
// step is at work.
constexpr uint32_t terminalInterval = 250;
constexpr uint32_t logInterval = 4000;

}  // namespace

void ProgressLine::show(const char* text) {
    const uint32_t now = platform::tickCount();
    if (!shown_) terminal_ = platform::consoleIsTerminal();
    if (shown_ && now - shownAt_ < (terminal_ ? terminalInterval : logInterval)) return;
    std::string line;
    const size_t width = std::strlen(text);
    if (terminal_) {
        // Over the line shown before: what is longer than this one is blanked out.
        line += '\r';
        line += text;
        if (width < width_) line.append(width_ - width, ' ');
        width_ = width;
    } else {
        line += text;
        line += '\n';
    }
    platform::consoleWrite(line.c_str());
    platform::consoleFlush();
    shown_ = true;
    shownAt_ = now;
}

void ProgressLine::end() {
    if (shown_ && terminal_) {
        std::string blank(width_ + 2, ' ');
        blank.front() = '\r';
        blank.back() = '\r';
        platform::consoleWrite(blank.c_str());
        platform::consoleFlush();
    }
    shown_ = false;
    width_ = 0;
}
