// The page's charts of a summary: transactions per day stacked by result,
// per hour of day, log bytes per day per component (the logs of entries the
// verification failed apart), BenchMark's grades against the desk's minimum.
#pragma once

#include "reader/summary.h"
#include "reader/svg_chart.h"

BarChart transactionsPerDayChart(const BundleSummary& summary);
BarChart transactionsPerHourChart(const BundleSummary& summary);
BarChart logBytesPerDayChart(const BundleSummary& summary);
BarChart benchmarkGradesChart(const BundleSummary& summary);
