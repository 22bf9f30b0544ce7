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

// The rule by which the desk tells a network's fault from a shop's. A
// shop-network-day jumps when it has at least leastRecords records and its
// failure rate is at least leastPoints percentage points above, and at least
// leastTimes times, the same shop and network's rate over the baselineDays
// before it, a baseline that counts only with at least baselineLeastRecords
// records. A network is flagged on a day when at least leastShops shops jump
// and they are at least leastSharePercent of its shops active that day.
// Unlike the limits above, a value missing from the file is its starting
// value: the rule is there on every desk.
struct JumpRule {
    int64_t leastRecords = 20;
    int64_t leastPoints = 10;
    int64_t leastTimes = 2;
    int64_t baselineDays = 30;
    int64_t baselineLeastRecords = 100;
    int64_t leastShops = 3;
    int64_t leastSharePercent = 20;
};

// The thresholds and the jump rule of one settings file.
struct DeskSettings {
    DeskLimits limits;
    JumpRule jumps;
};

// The file's name beside the program.
extern const char* const deskLimitsFileName;

// Reads the thresholds of a settings file (a Windows path).
DeskLimits readDeskLimits(const char* path);
// The thresholds of the file beside the running program.
DeskLimits readProgramDeskLimits();

JumpRule readJumpRule(const char* path);
// The settings file beside the running program, limits and rule alike.
DeskSettings readProgramDeskSettings();
