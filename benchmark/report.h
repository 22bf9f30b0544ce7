// Grades, the machine's configuration and the result report: the block shown
// on the console after the phases and appended to the result file.
#pragma once

#include <cstdint>

#include "common/clock.h"
#include "common/retry_open.h"

// Error codes of the configuration queries; printError shows their messages.
enum : uint16_t {
    benchmarkComputerNameFailed = 7,
    benchmarkVersionFailed = 8,
    benchmarkDiskFailed = 9,
    benchmarkMemoryFailed = 10,
    // The result file could not be opened or written.
    benchmarkReportFailed = 11,
};

// Workload kinds.
enum : uint16_t {
    workloadCrypto = 0,
    workloadWrite = 1,
    workloadRead = 2,
};

extern const char benchmarkVersion[];  // "1.08"

// Every line of the report and every decimal text is formed in this capacity.
constexpr unsigned reportLineCapacity = 512;
constexpr unsigned computerNameCapacity = 512;
constexpr unsigned osTextCapacity = 200;
constexpr unsigned processorTextSize = 64;

struct UptimeRecord {
    int32_t days;
    int32_t hours;
    int32_t minutes;
    int32_t seconds;
};

// One run of the program: what it fixes at its start and the steps after it
// read, and where it takes the time and its waits from.
struct BenchmarkRun {
    // Set when the log packer started the program ("ZVZipLog" as first argument).
    bool packerMode = false;
    // "Resultado_Benchmark.txt", or in packer mode the name dated with the start date.
    char resultFileName[260] = "Resultado_Benchmark.txt";
    // The uptime at program start, shown by the console block and the report.
    UptimeRecord uptime = {};
    TimeSource now = systemTime;  // the dates of the file name and the report
    RetrySleep retrySleep = platform::sleepMilliseconds;  // while the result file is held
};

// Grade 1 to 10 of an operation count, or 0 for an unknown kind.
int workloadGrade(int32_t count, uint16_t kind);

// 1 at or below low, 10 at or above high, else one of ten equal slices between.
int scaleGrade(uint32_t count, uint32_t low, uint32_t high);

// The uptime from the tick count (uptimeFromTicks for a given count).
UptimeRecord computeUptime();
UptimeRecord uptimeFromTicks(uint32_t ticks);

// "WINDOWS <platform> v<major>.<minor> b<build> <extra>" into text (capacity
// osTextCapacity). 0, or 8 when the version cannot be read.
uint16_t describeWindows(char* text);

// The processor's brand text (up to 48 characters) into text, whose
// processorTextSize bytes the caller has cleared. Empty without the brand leaves.
void processorName(char* text);
// The same for a processor whose highest extended leaf is highestLeaf.
void processorNameUpTo(char* text, uint32_t highestLeaf);

// Decimal digits of value into text (capacity reportLineCapacity).
void formatDecimal(uint64_t value, char* text);

// A size line: format holds one "%12.12s" for the size in MB (bytes >> 20).
void formatMegabytesLine(char* line, const char* format, uint64_t megabytes);

// "Foram realizadas <count> operacoes de ..." of a workload kind, with the
// empty line after it: the phase's last console line and a report line.
void formatCountLine(char* line, uint16_t kind, int32_t count);

// "Tempo de Atividade ..." of an uptime.
void formatUptimeLine(char* line, const UptimeRecord& uptime);

// Appends the report block to the run's result file, dated by its clock. False, with the failed
// call's last error, when the file could not be opened or a write, flush or close failed.
bool writeReport(int32_t cryptoCount, int32_t writeCount, int32_t readCount, const char* computer,
                 const char* osText, const char* processor, uint64_t diskFree, uint64_t diskTotal,
                 uint64_t memoryTotal, uint64_t memoryFree, const BenchmarkRun& run);

// Prints the result block, gathers and prints the configuration, then writes
// the report. 0, the code (7 to 10) of the query that failed (the report is
// then not written), or 11 when the report could not be written.
uint16_t showResults(int32_t cryptoCount, int32_t writeCount, int32_t readCount,
                     const BenchmarkRun& run);
