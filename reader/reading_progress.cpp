/*
 * Shows a run's progress by rewriting one console line in place. bytesRead and entryRead add to
 * the counters and then call show, which decides by the clock whether to write; the destructor
 * blanks the line. A null write function silences it all, and the clock is then not called either.
 */
#include "reader/reading_progress.h"

#include "platform/platform.h"

namespace {

// Quiet for a run that ends sooner; then a new figure about twice a second.
constexpr uint32_t quietMilliseconds = 2000, everyMilliseconds = 500;

void writeError(const char* text) {
    platform::consoleWriteError(text);
}

std::string megabytes(uint64_t bytes) {
    return std::to_string(bytes >> 20) + " MB";
}

}  // namespace

ProgressOutput consoleProgressOutput() {
    if (!platform::isConsole(platform::ConsoleStream::error)) return {nullptr, nullptr};
    return {writeError, platform::tickCount};
}

std::string progressLine(uint64_t entriesRead, uint64_t entries, uint64_t bytesRead,
                         uint64_t bytes) {
    // A total of zero counts as done, which also avoids dividing by zero. The fraction is dropped:
    // 101 of 400 gives 25.
    const uint64_t percent = bytes == 0 ? 100 : bytesRead * 100 / bytes;
    return "ZVLeitor: lidas " + std::to_string(entriesRead) + " de " + std::to_string(entries) +
           " entradas, " + megabytes(bytesRead) + " de " + megabytes(bytes) + " (" +
           std::to_string(percent > 100 ? 100 : percent) + "%)";
}

ReadingProgress::ReadingProgress(ProgressOutput output, uint64_t entries, uint64_t bytes)
    : output_(output), entries_(entries), bytes_(bytes) {
    if (output_.write) start_ = shownAt_ = output_.milliseconds();
}

ReadingProgress::~ReadingProgress() {
    if (shownLength_ == 0) return;
    // Two more than the widest line, for the carriage returns at both ends.
    std::string blank(shownLength_ + 2, ' ');
    blank.front() = blank.back() = '\r';
    output_.write(blank.c_str());
}

void ReadingProgress::bytesRead(uint64_t count) {
    bytesRead_ += count;
    show();
}

void ReadingProgress::entryRead() {
    ++entriesRead_;
    show();
}

void ReadingProgress::show() {
    if (!output_.write) return;
    const uint32_t now = output_.milliseconds();
    // Unsigned differences stay right when the tick count wraps to zero.
    if (now - start_ < quietMilliseconds ||
        (shownLength_ > 0 && now - shownAt_ < everyMilliseconds))
        return;
    shownAt_ = now;
    std::string line = progressLine(entriesRead_, entries_, bytesRead_, bytes_);
    // A shorter line leaves nothing of the longer one before it.
    const size_t length = line.size();
    if (length < shownLength_) line += std::string(shownLength_ - length, ' ');
    line.insert(line.begin(), '\r');
    output_.write(line.c_str());
    // Keeps the widest length, so that the destructor blanks all of it.
    shownLength_ = length > shownLength_ ? length : shownLength_;
}
