// The flags that compare a figure with a limit of ZVLeitor.ini, drawn from
// the figures alone: the summary raises them from the bundle it reads, and
// the desk's catalogue from figures stored long ago and today's limits, so
// that a limit changed later re-evaluates every stored bundle the same way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/benchmark_reading.h"
#include "reader/desk_limits.h"
#include "reader/summary.h"

struct LimitFigures {
    BenchmarkFound benchmark = BenchmarkFound::missing;  // the grades count only when read
    int grades[3] = {0, 0, 0};
    int64_t diskFreeMegabytes = -1, memoryFreeMegabytes = -1;  // -1 when not given
    uint64_t counted = 0;                                      // the records the share is taken of
    uint64_t perStatus[256] = {};                              // of them, by status code
};

LimitFigures limitFiguresOf(const BundleSummary& summary);

// Grades and free space below their minimum.
void addBenchmarkLimitFlags(const LimitFigures& figures, const DeskLimits& limits,
                            std::vector<SummaryFlag>* flags);
// The share of records that failed or were undone above its maximum.
void addFailedShareFlag(const LimitFigures& figures, const DeskLimits& limits,
                        std::vector<SummaryFlag>* flags);

// The statuses of the failed class ("<code> (<text>)"), most first, and
// their sum; the pending records apart.
struct StatusClassCounts {
    std::vector<NamedCount> failedStatuses;
    uint64_t failed = 0, pending = 0;
};
StatusClassCounts statusClassCounts(const uint64_t (&perStatus)[256]);
