// The history export over 50 terminal files of 20,000 realistic records each
// (30 to 40 elements a record), against only walking the same files.
//
//   cmake --preset release && cmake --build build/release --target history_bench
//   build/release/bench/history_bench
//
// records/s is items_per_second. ExportHistory uses the first-occurrence tag
// index, ExportHistoryScan the scan from the record's start for every field;
// their files are byte for byte the same (checked once before timing).
// walk_ratio is the export's time over the walk's.
//
// A change to the export keeps its bytes: --keep_exports=DIR copies the 50
// exports of the records below into DIR (run it on the old code), and
// --expect_exports=DIR fails the run unless every export equals DIR's copy.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/bounded.h"
#include "common/retry_open.h"
#include "history/history_export.h"
#include "history/history_reader.h"
#include "tests/support/test_machine.h"
#include "tools/history_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned terminals = 50;
constexpr unsigned recordsPerFile = 20000;

std::unique_ptr<testsupport::TestMachine> machine;
std::string packageDir;
std::string dataDir;
std::string memoryDir;
double walkSeconds = 0;
ApplicationNames networkNames = {};

void ignoreSkipped(void*, const char*, HistorySkip, uint32_t) {}
void ignoreExported(void*, const char*, const char*, uint32_t, const char*, const CardMaskCounts&) {
}

void exportAll(ElementIndexing indexing = ElementIndexing::on) {
    exportHistory({dataDir.c_str(),
                   packageDir.c_str(),
                   {2015, 10, 27},
                   {2016, 1, 25},
                   &networkNames,
                   {nullptr, ignoreSkipped, ignoreExported},
                   indexing});
}

std::string exportOf(unsigned terminal) {
    char name[64];
    std::snprintf(name, sizeof name, "\\term%02u_ZV_151027_160125.txt", terminal);
    return machine->readFile(packageDir + name);
}

// The value of --name=value among the arguments the benchmark library left,
// empty when it is not given.
std::string optionValue(int argc, char** argv, const char* name) {
    const size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=')
            return argv[i] + length + 1;
    return {};
}

std::string referenceName(const std::string& folder, unsigned terminal) {
    char name[32];
    std::snprintf(name, sizeof name, "/term%02u.txt", terminal);
    return folder + name;
}

bool keepExports(const std::string& folder) {
    fs::create_directories(folder);
    for (unsigned terminal = 0; terminal < terminals; ++terminal) {
        std::ofstream out(referenceName(folder, terminal), std::ios::binary | std::ios::trunc);
        out << exportOf(terminal);
        if (!out.flush()) return false;
    }
    return true;
}

// Every export byte for byte as the copy in folder.
bool sameAsKept(const std::string& folder) {
    for (unsigned terminal = 0; terminal < terminals; ++terminal) {
        std::ifstream in(referenceName(folder, terminal), std::ios::binary);
        const std::string kept{std::istreambuf_iterator<char>(in), {}};
        if (!in.is_open() || kept.empty() || kept != exportOf(terminal)) {
            std::fprintf(stderr, "terminal %u: the export differs from %s\n", terminal,
                         referenceName(folder, terminal).c_str());
            return false;
        }
    }
    return true;
}

void setUpMachine() {
    machine = std::make_unique<testsupport::TestMachine>();
    const std::string desktop = machine->makeDesktop();
    packageDir = desktop + "\\log_ZVSERV_BENCH";
    // The export's own speed, not the disk's: 300 MB of text a run go to
    // memory when the machine has /dev/shm.
    std::error_code error;
    if (fs::is_directory("/dev/shm", error)) {
        memoryDir = "/dev/shm/zv-history-bench-" + std::to_string(std::random_device{}());
        fs::create_directories(memoryDir);
        fs::create_directory_symlink(memoryDir, machine->native(desktop) + "/log_ZVSERV_BENCH");
    } else {
        machine->makeFolder(packageDir);
    }
    dataDir = machine->path("Data");
    const char* networks[] = {"CIELO", "REDE", "GETNET", "STONE", "SAFRAPAY", "BANRISUL"};
    for (int i = 0; i < 6; ++i) copyBounded(networkNames[i], applicationNameCapacity, networks[i]);

    for (unsigned terminal = 0; terminal < terminals; ++terminal) {
        std::vector<historywriter::Record> records;
        records.reserve(recordsPerFile);
        for (unsigned i = 0; i < recordsPerFile; ++i)
            records.push_back(historywriter::realisticRecord(terminal * recordsPerFile + i));
        char name[32];
        std::snprintf(name, sizeof name, "\\term_%02u.hst", terminal);
        machine->writeFile(dataDir + name, historywriter::historyFile(records));
    }
}

// The exports in memory go with the run, whatever its outcome.
int finish(int status) {
    machine.reset();
    std::error_code error;
    if (!memoryDir.empty()) fs::remove_all(memoryDir, error);
    return status;
}

void countRecord(void* count, const uint8_t*, unsigned) {
    ++*static_cast<uint64_t*>(count);
}

uint64_t walkAll() {
    uint64_t count = 0;
    HistoryReader reader;
    for (unsigned terminal = 0; terminal < terminals; ++terminal) {
        const std::string path =
            dataDir + "\\term_" + (terminal < 10 ? "0" : "") + std::to_string(terminal) + ".hst";
        platform::FileHandle file =
            createFileWithRetry(path.c_str(), platform::genericRead, platform::shareNone,
                                platform::openExisting, platform::fileFlagWriteThrough);
        walkHistoryFile(reader, file, terminal, countRecord, &count);
        platform::closeFile(file);
    }
    return count;
}

void WalkHistory(benchmark::State& state) {
    uint64_t records = 0;
    for (auto _ : state) records += walkAll();
    state.SetItemsProcessed(static_cast<int64_t>(records));
}

void exportBenchmark(benchmark::State& state, ElementIndexing indexing) {
    double seconds = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        exportAll(indexing);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
    }
    state.SetItemsProcessed(runs * terminals * recordsPerFile);
    state.counters["walk_ratio"] = seconds / runs / walkSeconds;
}

void ExportHistory(benchmark::State& state) {
    exportBenchmark(state, ElementIndexing::on);
}

void ExportHistoryScan(benchmark::State& state) {
    exportBenchmark(state, ElementIndexing::off);
}

BENCHMARK(WalkHistory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExportHistory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExportHistoryScan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    setUpMachine();

    // The two paths must write the same bytes before either is timed.
    exportAll(ElementIndexing::off);
    const std::string scanned = exportOf(0) + exportOf(terminals - 1);
    exportAll(ElementIndexing::on);
    if (exportOf(0) + exportOf(terminals - 1) != scanned) {
        std::fprintf(stderr, "indexed and scanned exports differ\n");
        return finish(1);
    }
    const std::string keep = optionValue(argc, argv, "--keep_exports");
    if (!keep.empty() && !keepExports(keep)) {
        std::fprintf(stderr, "cannot keep the exports in %s\n", keep.c_str());
        return finish(1);
    }
    const std::string expected = optionValue(argc, argv, "--expect_exports");
    if (!expected.empty() && !sameAsKept(expected)) return finish(1);
    // The walk's time for walk_ratio: the best of a few runs.
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        walkAll();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (walkSeconds == 0 || seconds < walkSeconds) walkSeconds = seconds;
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return finish(0);
}
