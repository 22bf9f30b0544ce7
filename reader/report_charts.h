// The page's charts of a summary: transactions per day stacked by result,
// per hour of day, log bytes per day per component, BenchMark's grades.
#pragma once

#include <string>

#include "reader/summary.h"

std::string transactionsPerDayChart(const BundleSummary& summary);
std::string transactionsPerHourChart(const BundleSummary& summary);
std::string logBytesPerDayChart(const BundleSummary& summary);
std::string benchmarkGradesChart(const BundleSummary& summary);
