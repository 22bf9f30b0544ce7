// The search of a large log folder for a 90-day period: 100,000 server logs
// over a year, found in one pass over the folder, beside the search per day
// of the period that the packer made before (91 searches, each matching
// every name of the folder). Both count what they find, as the space count
// before the copy does; the copy's own pass is the same walk again.
//
//   build/release/bench/search_bench
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/formatter.h"
#include "common/paths.h"
#include "packer/calendar.h"
#include "packer/selection.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

constexpr int fileCount = 100000;
constexpr int daysOfLogs = 365;

struct Machine {
    fs::path prefix;
    Machine() {
        prefix = fs::temp_directory_path() / "zv-search-bench";
        fs::remove_all(prefix);
        fs::create_directories(prefix / "drive_c" / "Log");
        fs::create_directories(prefix / "dosdevices");
        fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
        setenv("WINEPREFIX", prefix.c_str(), 1);
        const std::time_t now = std::time(nullptr);
        for (int i = 0; i < fileCount; ++i) {
            const std::time_t when = now - static_cast<std::time_t>(i % daysOfLogs) * 86400;
            std::tm local{};
            localtime_r(&when, &local);
            char name[64];
            std::snprintf(name, sizeof name, "ZVServ_%02d%02d%02d_%d.log", local.tm_year % 100,
                          local.tm_mon + 1, local.tm_mday, i);
            std::ofstream(prefix / "drive_c" / "Log" / name) << "x";
        }
    }
    ~Machine() { fs::remove_all(prefix); }
};

Machine& machine() {
    static Machine instance;
    return instance;
}

CollectionPeriod ninetyDays() {
    CollectionPeriod period;
    const std::time_t now = std::time(nullptr);
    computeDefaultPeriod(&period, now);
    period.periodEnd = *std::localtime(&now);
    period.periodStart = period.periodEnd;
    setDay(&period.periodStart, getDay(period.periodStart) - 89);
    std::mktime(&period.periodStart);
    return period;
}

void BM_SearchOnePass(benchmark::State& state) {
    machine();
    const CollectionPeriod period = ninetyDays();
    CopyTotal total;
    for (auto _ : state) {
        total = CopyTotal{};
        countPeriodLogs("C:\\Log", ComponentKind::server, period, &total);
    }
    state.counters["files"] = total.files;
}

// The day-by-day walk as it was: each day's pattern searched on its own.
void BM_SearchPerDay(benchmark::State& state) {
    machine();
    const CollectionPeriod period = ninetyDays();
    uint32_t files = 0;
    for (auto _ : state) {
        files = 0;
        int64_t first = 0, last = 0;
        periodDayNumbers(period, &first, &last);
        for (int64_t number = last;; --number) {
            const CalendarDay day = calendarDay(number);
            char pattern[pathCapacity];
            formatPath(pattern, "C:\\Log\\*_%.2d%02d%02d*.*", day.year % 100, day.month, day.day);
            platform::FindData found;
            platform::UniqueSearch search(pattern, &found);
            if (search) {
                do ++files;
                while (search.next(&found));
            }
            if (number <= first) break;
        }
        platform::FindData found;
        platform::UniqueSearch ppfnc("C:\\Log\\PPfnc_*.log", &found);
        benchmark::DoNotOptimize(ppfnc.valid());
    }
    state.counters["files"] = files;
}

BENCHMARK(BM_SearchOnePass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchPerDay)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
