/*
 * Drives ReadingProgress with a clock set by hand and a string that collects its output. Both are
 * globals, because ProgressOutput takes plain function pointers.
 */
#include "reader/reading_progress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string written;
uint32_t now = 0;

void keep(const char* text) {
    written += text;
}
uint32_t clock() {
    return now;
}

TEST(ReadingProgress, QuietForTwoSecondsThenAboutTwiceASecondAndClearedAtTheEnd) {
    written.clear();
    now = 1000;
    {
        ReadingProgress progress({keep, clock}, 4, 400u << 20);
        // 1900 ms after the start, inside the 2000 ms of quiet; what is counted now still shows in
        // the first line.
        now = 2900;
        progress.bytesRead(100u << 20);
        progress.entryRead();
        EXPECT_EQ(written, "") << "a run of under two seconds shows nothing";
        now = 3000;
        progress.bytesRead(1u << 20);
        EXPECT_EQ(written, "\rZVLeitor: lidas 1 de 4 entradas, 101 MB de 400 MB (25%)");
        written.clear();
        // 400 ms after the last line, short of the 500 ms between lines.
        now = 3400;
        progress.bytesRead(99u << 20);
        EXPECT_EQ(written, "");
        now = 3500;
        progress.entryRead();
        EXPECT_EQ(written, "\rZVLeitor: lidas 2 de 4 entradas, 200 MB de 400 MB (50%)");
        // Emptied so that only the destructor's output is compared. Both lines shown were 55
        // characters long.
        written.clear();
    }
    // The line goes, so that what follows begins at the line's start.
    EXPECT_EQ(written, "\r" + std::string(55, ' ') + "\r");
}

TEST(ReadingProgress, NothingWithoutAConsoleAndNoPercentPastAHundred) {
    {
        ReadingProgress silent({nullptr, nullptr}, 1, 10);
        silent.bytesRead(5);
    }
    EXPECT_EQ(progressLine(0, 0, 0, 0), "ZVLeitor: lidas 0 de 0 entradas, 0 MB de 0 MB (100%)");
    // An entry may hold more than its directory says until its read stops it.
    EXPECT_EQ(progressLine(1, 1, 30u << 20, 10u << 20),
              "ZVLeitor: lidas 1 de 1 entradas, 30 MB de 10 MB (100%)");
}

}  // namespace
