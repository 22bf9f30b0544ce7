// A long step's progress for the technician at the console: on a console one
// line rewritten in place, a few times a second; when the output goes to a
// file or a pipe, a line every few seconds, so that a log shows it too.
#pragma once

#include <cstddef>
#include <cstdint>

class ProgressLine {
  public:
    // Shows text (one line, without its end) when it is time to: the first
    // time at once.
    void show(const char* text);
    // Before the step's own closing line: on a console the line in place is
    // rubbed out.
    void end();

  private:
    bool terminal_ = false;
    bool shown_ = false;
    uint32_t shownAt_ = 0;
    size_t width_ = 0;
};
