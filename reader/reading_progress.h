// A long run's progress, so that it does not look hung: after about two
// seconds, the entries and bytes read so far and a percentage, on one line
// of the error stream that is written over as it goes and cleared at the
// end. Only a console gets it: a file or a pipe that collects the error
// stream gets nothing.
#pragma once

#include <cstdint>
#include <string>

// Where the line goes and the clock it goes by; tests give their own.
struct ProgressOutput {
    void (*write)(const char* text);
    uint32_t (*milliseconds)();
};

// The error stream and the tick count, when the error stream is a console;
// no writer otherwise.
ProgressOutput consoleProgressOutput();

class ReadingProgress {
  public:
    // entries and bytes: what the run means to read (bytes inflated).
    ReadingProgress(ProgressOutput output, uint64_t entries, uint64_t bytes);
    ~ReadingProgress();
    ReadingProgress(const ReadingProgress&) = delete;
    ReadingProgress& operator=(const ReadingProgress&) = delete;

    void bytesRead(uint64_t count);
    void entryRead();

  private:
    void show();

    ProgressOutput output_;
    uint64_t entries_, bytes_;
    uint64_t entriesRead_ = 0, bytesRead_ = 0;
    uint32_t start_ = 0, shownAt_ = 0;
    size_t shownLength_ = 0;  // of the line on the console, 0 when none is
};

// The line as shown, for a run that read those of the total.
std::string progressLine(uint64_t entriesRead, uint64_t entries, uint64_t bytesRead,
                         uint64_t bytes);
