// The BenchMark program's skeleton: modes, banner, the three timed phases with
// their progress display, error messages and the final key wait.
#pragma once

#include <cstdint>

#include "benchmark/report.h"
#include "benchmark/workloads.h"
#include "platform/platform.h"

// Milliseconds of a clock that wraps at 2^32, as GetTickCount.
using TickSource = uint32_t (*)();

// How long each phase runs. The program always uses the full length.
constexpr uint32_t benchmarkPhaseLength = 10000;

// What a run takes besides its command line. The program uses the defaults;
// tests shorten the phases, look at the machine between phases and answer the
// key wait themselves.
struct BenchmarkOptions {
    uint32_t phaseLength = benchmarkPhaseLength;
    TickSource tickCount = platform::tickCount;           // the phases' clock
    TimeSource now = systemTime;                          // the dates of the file name and report
    RetrySleep retrySleep = platform::sleepMilliseconds;  // while the result file is held
    void (*waitForKey)() = nullptr;                       // nullptr: the console's key wait
    void (*afterPhase)(uint16_t kind) = nullptr;          // after each phase's count line
};

// The whole program: uptime, date, mode, banner, run, error message, key wait.
// The run's start (mode, result file name, uptime) goes to *run when given.
// Returns the run's error code as the exit status: 0 when the result was
// saved, 1 to 10 as printError shows them, 11 when the result file could not
// be written.
int benchmarkMain(int argc, const char* const* argv, const BenchmarkOptions& options,
                  BenchmarkRun* started = nullptr);

// Work files, the three phases, deletion, results and report: 0 or an error
// code. The work files are removed whatever failed.
uint16_t runBenchmark(const BenchmarkRun& run, const BenchmarkOptions& options);

// One timed phase of a workload kind (crypto, write, read): label, operations
// until phaseLength ms have passed, progress dots and the count line. 0, or the
// code of the operation that failed. ticks is the clock the phase is timed with.
uint16_t runPhase(uint16_t kind, uint32_t phaseLength, int32_t* count, WriteCursor* cursor,
                  int32_t* readIndex, TickSource ticks = platform::tickCount);

// The message of an error code, with the last error of the failed call and
// the run's result file name.
void printError(uint16_t code, const BenchmarkRun& run);

// n dots and n backspaces: the row of dots behind the phase label.
void showProgress(int32_t seconds);
