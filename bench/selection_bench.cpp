// The packer's selection and copy of a large log folder against the archiver
// run that follows it on the copied files: 50,000 log files over 120 days, a
// 90-day period. The selection should cost a small part of the archiving.
//
//   build/release/bench/selection_bench
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "packer/assembly.h"
#include "packer/calendar.h"
#include "packer/selection.h"

namespace fs = std::filesystem;

namespace {

constexpr int fileCount = 50000;
constexpr int daysOfLogs = 120;

struct Machine {
    fs::path prefix;
    Machine() {
        prefix = fs::temp_directory_path() / "zv-selection-bench";
        fs::remove_all(prefix);
        fs::create_directories(prefix / "drive_c" / "Log");
        fs::create_directories(prefix / "dosdevices");
        fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
        setenv("WINEPREFIX", prefix.c_str(), 1);
        std::string line(1000, 'x');
        line += "\r\n";
        std::time_t now = std::time(nullptr);
        for (int i = 0; i < fileCount; ++i) {
            std::time_t when = now - static_cast<std::time_t>(i % daysOfLogs) * 86400;
            char name[64];
            std::strftime(name, sizeof name, "ZVServ_%y%m%d", std::localtime(&when));
            std::ofstream(prefix / "drive_c" / "Log" / (std::string(name) + "_" + std::to_string(i) + ".log"))
                << line;
        }
    }
    ~Machine() { fs::remove_all(prefix); }
};

Machine& machine() {
    static Machine instance;
    return instance;
}

void setNinetyDayPeriod() {
    computeDefaultPeriod();
    std::time_t now = std::time(nullptr);
    *periodEnd = *std::localtime(&now);
    *periodStart = *periodEnd;
    setDay(periodStart, getDay(*periodStart) - 89);
    std::mktime(periodStart);
}

void freshPackage() {
    fs::remove_all(machine().prefix / "drive_c" / "Package");
    fs::remove(machine().prefix / "drive_c" / "Package.zip");
    fs::create_directories(machine().prefix / "drive_c" / "Package");
}

void BM_SelectAndCopy90Days(benchmark::State& state) {
    machine();
    setNinetyDayPeriod();
    for (auto _ : state) {
        state.PauseTiming();
        freshPackage();
        state.ResumeTiming();
        selectPeriodLogs("C:\\Log", ComponentKind::server, "C:\\Package");
    }
    state.counters["files"] = static_cast<double>(
        std::distance(fs::directory_iterator(machine().prefix / "drive_c" / "Package"), {}));
}

void BM_ArchivePackage(benchmark::State& state) {
    machine();
    setNinetyDayPeriod();
    freshPackage();
    selectPeriodLogs("C:\\Log", ComponentKind::server, "C:\\Package");
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(machine().prefix / "drive_c" / "Package.zip");
        state.ResumeTiming();
        runArchiver("C:\\Package", "C:\\Package");
    }
}

}  // namespace

BENCHMARK(BM_SelectAndCopy90Days)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ArchivePackage)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_MAIN();
