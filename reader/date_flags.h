// The summary's flags about dates: history records outside the period, a
// machine clock that looks wrong (a log or record dated after the run), and
// the days a flag names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/summary.h"

// The most runs of days a flag names before it says how many more.
constexpr size_t dayRunsShown = 8;

// "12/11/2016, 16/11/2016 a 18/11/2016": days in increasing order, each run
// of consecutive days as its first and last.
std::string daysText(const std::vector<int64_t>& days);

// The days of the period without a record, and without one of a component's logs.
std::vector<int64_t> daysWithoutRecords(const BundleSummary& summary);
std::vector<int64_t> daysWithoutLogs(const ComponentLogs& component, const ReaderPeriod& period);

// The run's day, as its start row gives it (or its end row); false when neither reads.
bool runDayOf(const RunFacts& run, int64_t* day);

// Adds the flags of records outside the period and of the clock.
void addDateFlags(BundleSummary& summary);
