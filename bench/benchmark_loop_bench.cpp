// Measurement fidelity of BenchMark's phases: what the phase loop (runPhase:
// the operation, a tick reading, a comparison and the progress dots) costs
// beside a bare loop of the same operation. Three views:
//   bare/<kind> and phase/<kind>: Google Benchmark's own loop run for a fixed
//     time beside the program's phase loop, repetitions interleaved;
//   paired/<kind>: rounds of one short phase and then a bare loop of exactly
//     the phase's count, close together in time, so that a busy machine
//     weighs on both alike; the median round's overhead is the counter;
//   bookkeeping: the phase loop's own work for one operation, alone.
// The summary turns the rates into counts per 10-second phase.
//
// The operations use work files in a temporary folder of their own. The phase
// loop's console output goes to /dev/null; the results are on stderr.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "benchmark/driver.h"
#include "benchmark/report.h"
#include "benchmark/workloads.h"
#include "platform/platform.h"

namespace {

// Each program phase runs this long; the bare loop at least as long.
constexpr uint32_t phaseMilliseconds = 2000;
const char* const kindNames[3] = {"crypto", "write", "read"};

WriteCursor cursor = {0, 0};
int32_t readIndex = 0;

uint16_t operation(uint16_t kind, int32_t* count) {
    switch (kind) {
        case workloadCrypto:
            cryptoOperation(count);
            return 0;
        case workloadWrite:
            return writeOperation(count, &cursor);
        default:
            return readOperation(count, &readIndex);
    }
}

void bareLoop(benchmark::State& state) {
    uint16_t kind = static_cast<uint16_t>(state.range(0));
    int32_t count = 0;
    for (auto _ : state) {
        if (operation(kind, &count) != 0) {
            state.SkipWithError("operation failed");
            break;
        }
    }
    state.SetItemsProcessed(count);
}

void phaseLoop(benchmark::State& state) {
    uint16_t kind = static_cast<uint16_t>(state.range(0));
    int64_t total = 0;
    for (auto _ : state) {
        int32_t count = 0;
        if (runPhase(kind, phaseMilliseconds, &count, &cursor, &readIndex) != 0) {
            state.SkipWithError("phase failed");
            break;
        }
        total += count;
    }
    state.SetItemsProcessed(total);
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void pairedRounds(benchmark::State& state) {
    uint16_t kind = static_cast<uint16_t>(state.range(0));
    constexpr uint32_t roundMilliseconds = 150;
    constexpr int rounds = 31;
    std::vector<double> overheads;
    double phaseRate = 0, bareRate = 0;
    for (auto _ : state) {
        int32_t previous = 0;
        for (int round = 0; round < rounds; ++round) {
            // Every other round the bare loop goes first, with the last phase's count.
            bool bareFirst = round % 2 == 1;
            int32_t phaseCount = 0, bareCount = 0;
            double phaseTime = 0, bareTime = 0;
            auto runBare = [&](int32_t operations) {
                Clock::time_point start = Clock::now();
                while (bareCount < operations)
                    if (operation(kind, &bareCount) != 0) return false;
                bareTime = secondsSince(start);
                return true;
            };
            if (bareFirst && !runBare(previous)) break;
            Clock::time_point start = Clock::now();
            if (runPhase(kind, roundMilliseconds, &phaseCount, &cursor, &readIndex) != 0) break;
            phaseTime = secondsSince(start);
            if (!bareFirst && !runBare(phaseCount)) break;
            previous = phaseCount;
            if (bareCount == 0) continue;
            double phasePerSecond = phaseCount / phaseTime;
            double barePerSecond = bareCount / bareTime;
            phaseRate += phasePerSecond;
            bareRate += barePerSecond;
            overheads.push_back((1.0 - phasePerSecond / barePerSecond) * 100.0);
        }
    }
    if (overheads.empty()) {
        state.SkipWithError("operation failed");
        return;
    }
    std::sort(overheads.begin(), overheads.end());
    state.counters["overhead_pct"] = overheads[overheads.size() / 2];
    state.counters["phase_per_10s"] = phaseRate / overheads.size() * 10.0;
    state.counters["bare_per_10s"] = bareRate / overheads.size() * 10.0;
}

// The phase loop's work around one operation, as runPhase does it.
void bookkeeping(benchmark::State& state) {
    uint32_t start = platform::tickCount();
    uint32_t shown = 0;
    for (auto _ : state) {
        uint32_t elapsed = platform::tickCount() - start;
        benchmark::DoNotOptimize(elapsed);
        if (elapsed > 0xFFFFFFF0u) break;
        uint32_t seconds = elapsed / 1000u;
        if (seconds != shown) {
            shown = seconds;
            benchmark::ClobberMemory();
        }
    }
}

void registerAll() {
    for (int kind = 0; kind < 3; ++kind) {
        std::string name = kindNames[kind];
        benchmark::RegisterBenchmark(("bare/" + name).c_str(), bareLoop)
            ->Arg(kind)
            ->MinTime(phaseMilliseconds / 1000.0)
            ->UseRealTime()
            ->Repetitions(5)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("phase/" + name).c_str(), phaseLoop)
            ->Arg(kind)
            ->Iterations(1)
            ->UseRealTime()
            ->Repetitions(5)
            ->Unit(benchmark::kMillisecond);
    }
    for (int kind = 0; kind < 3; ++kind)
        benchmark::RegisterBenchmark(("paired/" + std::string(kindNames[kind])).c_str(),
                                     pairedRounds)
            ->Arg(kind)
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("bookkeeping", bookkeeping);
}

// Keeps the median rate of the repeated benchmarks and the other figures
// beside the usual table.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> medianRate;
    std::map<std::string, double> fastestRate;  // the least disturbed repetition
    std::map<std::string, Run> single;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.run_type != Run::RT_Aggregate) {
                if (run.repetitions <= 1) single[name] = run;
                auto rate = run.counters.find("items_per_second");
                if (rate != run.counters.end())
                    fastestRate[name] = std::max(fastestRate[name], rate->second.value);
                continue;
            }
            if (run.aggregate_name != "median") continue;
            auto rate = run.counters.find("items_per_second");
            if (rate != run.counters.end()) medianRate[name] = rate->second;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path saved = fs::current_path();
    fs::path folder = fs::temp_directory_path() / "zv-benchmark-loop-bench";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::current_path(folder);

    // The read operation reads full work files, as after a write phase.
    int32_t setupCount = 0;
    if (createWorkFiles() != 0) return 1;
    for (int i = 0; i < 55; ++i)
        if (writeOperation(&setupCount, &cursor) != 0) return 1;

    // Repetitions of the bare and the phase loops take turns, so that a drift of
    // the machine (the disk above all) weighs on both alike.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    registerAll();
    // The phase loop prints its label, dots and count line: keep them out of the table.
    std::fflush(stdout);
    if (!std::freopen("/dev/null", "w", stdout)) return 1;
    SummaryReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Nanoseconds of the phase loop's own work per operation.
    double perOperation = 0;
    if (auto run = reporter.single.find("bookkeeping"); run != reporter.single.end())
        perOperation = run->second.GetAdjustedRealTime();  // ns: the default unit
    std::fprintf(stderr, "\n%-7s %14s %14s %9s | %14s %14s %9s | %9s | %5s %5s\n", "",
                 "bare per 10s", "phase per 10s", "overhead", "paired bare", "paired phase",
                 "overhead", "estimate", "grade", "grade");
    for (uint16_t kind = 0; kind < 3; ++kind) {
        std::string name = kindNames[kind];
        double bare = reporter.medianRate["bare/" + name] * 10.0;
        double phase = reporter.medianRate["phase/" + name] * 10.0;
        const auto& paired = reporter.single["paired/" + name].counters;
        auto counter = [&](const char* key) {
            auto found = paired.find(key);
            return found == paired.end() ? 0.0 : found->second.value;
        };
        double pairedBare = counter("bare_per_10s");
        double pairedPhase = counter("phase_per_10s");
        // The bookkeeping's share of one operation's time, from the fastest bare
        // repetition: an upper bound on a busy machine.
        double fastest = reporter.fastestRate["bare/" + name];
        double estimate = fastest > 0 ? perOperation * fastest / 1e9 * 100.0 : 0;
        std::fprintf(stderr,
                     "%-7s %14.0f %14.0f %8.2f%% | %14.0f %14.0f %8.2f%% | %8.3f%% | %5d %5d\n",
                     name.c_str(), bare, phase, bare > 0 ? (1.0 - phase / bare) * 100.0 : 0,
                     pairedBare, pairedPhase, counter("overhead_pct"), estimate,
                     workloadGrade(static_cast<int32_t>(bare), kind),
                     workloadGrade(static_cast<int32_t>(phase), kind));
    }

    deleteWorkFiles();
    fs::current_path(saved);
    fs::remove_all(folder);
    benchmark::Shutdown();
    return 0;
}
