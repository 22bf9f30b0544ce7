// The desk's thresholds: a small settings file beside ZVLeitor (ZVLeitor.ini)
// that the desk changes without a new program. A value that is missing or is
// not a whole number stays unknown, and no flag is raised on it.
#pragma once

#include <cstdint>
#include <string>

struct DeskLimit {
    bool known = false;
    int64_t value = 0;
};

struct DeskLimits {
    std::string file;  // where they were looked for (a Windows path), or empty
    bool fileFound = false;
    DeskLimit grades[3];  // BenchMark's lowest acceptable grade: crypto, write, read
    DeskLimit diskFreeMegabytes;
    DeskLimit memoryFreeMegabytes;
    // The highest share of the period's transactions that failed or were
    // undone (their status's class, as the export gives it), in percent.
    DeskLimit failedPercent;
};

// The file's name beside the program.
extern const char* const deskLimitsFileName;

// Reads the thresholds of a settings file (a Windows path).
DeskLimits readDeskLimits(const char* path);
// The thresholds of the file beside the running program.
DeskLimits readProgramDeskLimits();
