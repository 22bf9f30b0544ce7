// ZVLeitor on the bundle of a busy shop's 90 days, against the archiver's own
// test of the same bundle: `ZVLeitor verificar <bundle>` and `ZVLeitor resumo
// <bundle>` (which verifies and sums up), each repetition beside `7za t
// <bundle>`, the two in turn and which goes first alternating. The goal is at
// most 1.5 times 7za t. The table at the end gives each command's median of 5
// repetitions, the ratio of the medians, the medians of the CPU time each
// child used, the reader's peak memory (the child's maximum resident set,
// from wait4) and the bundle's size.
//
//   cmake --preset release && cmake --build --preset release -j2 --target reader_bench
//   build/release/bench/reader_bench
//
// The first run builds the machine in build/release/reader-bench/ (the sample
// machine, then server and client with 90 days of varied logs and about a
// million history records in term_NN.hst files, about 500 MB) and packs it with
// the release ZVZipLog, which takes a minute or two and about 2 GB of disk
// while it runs; later runs reuse the bundle (delete the folder to make it
// anew).
// ZV_READER=<a ZVLeitor> times another build's reader on the same bundle.
// Linux only, as every program here: the children are started with posix_spawn.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tools/history_writer.h"
#include "tools/log_writer.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const fs::path work = ZV_BENCH_WORK;
const fs::path machine = work / "machine";
const fs::path bundle = work / "bundle.zip";
const char* const user = "suporte";
constexpr int days = 90;
constexpr unsigned serverTerminals = 40;
constexpr unsigned serverRecords = 24000;  // a terminal's file
constexpr unsigned clientTerminals = 2;
constexpr unsigned clientRecords = 20000;
constexpr size_t logBytes = 170 << 10;  // a log file of a day
constexpr int repetitions = 5;

std::string readerProgram() {
    const char* other = std::getenv("ZV_READER");
    return other && *other ? other : ZV_BENCH_READER;
}

struct ChildRun {
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time, which other machines' load touches less
    int status = -1;        // the exit status, -1 when it did not exit
    long maxRssKb = 0;
};

// Runs a program (looked for on the search path) with its output in a file.
ChildRun runChild(const std::vector<std::string>& arguments, const fs::path& output) {
    std::vector<char*> argv;
    for (const std::string& each : arguments) argv.push_back(const_cast<char*>(each.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    ChildRun run;
    pid_t child = 0;
    const auto start = std::chrono::steady_clock::now();
    const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.maxRssKb = usage.ru_maxrss;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return run;
}

void write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void writeHistory(const fs::path& data, unsigned terminals, unsigned records, uint32_t seed) {
    for (unsigned terminal = 0; terminal < terminals; ++terminal) {
        std::vector<historywriter::Record> list;
        list.reserve(records);
        for (unsigned i = 0; i < records; ++i)
            list.push_back(historywriter::realisticRecord(seed + terminal * records + i));
        char name[16];
        std::snprintf(name, sizeof name, "term_%02u.hst", terminal);
        write(data / name, historywriter::historyFile(list));
    }
}

uint64_t folderBytes(const fs::path& folder) {
    uint64_t bytes = 0;
    for (const auto& each : fs::recursive_directory_iterator(folder))
        if (each.is_regular_file()) bytes += each.file_size();
    return bytes;
}

// The sample machine made busy, packed by the release ZVZipLog; false when
// the packer did not make the bundle.
bool makeBundle() {
    if (fs::exists(work / "ready") && fs::exists(bundle)) return true;
    fs::remove_all(work);
    fs::create_directories(work);
    fs::current_path(work);
    std::printf("Making the machine in %s...\n", machine.c_str());
    std::fflush(stdout);
    if (runChild({ZV_BENCH_SAMPLE_MACHINE, machine.string(), user}, work / "machine.log").status)
        return false;
    const fs::path server = machine / "drive_c" / "Zelvo" / "Servidor";
    const fs::path client = machine / "drive_c" / "Zelvo" / "Cliente";
    logwriter::writeDayLogs(server / "Log", client / "Log", days, logBytes);
    writeHistory(server / "Data", serverTerminals, serverRecords, 1);
    writeHistory(client / "Data", clientTerminals, clientRecords, 90000000);
    std::printf("Data: %.0f MB; packing it...\n",
                static_cast<double>(folderBytes(server) + folderBytes(client)) / 1e6);
    std::fflush(stdout);
    const ChildRun pack = runChild({ZV_BENCH_PACKER, std::to_string(days)}, work / "pack.log");
    const fs::path desktop = machine / "drive_c" / "users" / user / "Desktop";
    const fs::path made = desktop / "log_ZVSERV_12_log_ZVCli_777.zip";
    if (pack.status != 0 || !fs::exists(made)) return false;
    fs::rename(made, bundle);
    std::printf("Packed in %.0f s.\n", pack.seconds);
    write(work / "ready", "");
    return true;
}

// The machine is made in a child process: a child's peak memory counts its
// parent's at the time it was started, so the timed runs' parent stays small.
bool madeInChild() {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const bool made = makeBundle();
        std::fflush(nullptr);
        _exit(made ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

struct Pair {
    ChildRun reader, archiver;
};
std::map<std::string, std::vector<Pair>> measured;

ChildRun runArchiverTest() {
    return runChild({"7za", "t", bundle.string()}, work / "7za-t.out");
}

ChildRun runReader(const std::string& command) {
    return runChild({readerProgram(), command, bundle.string()}, work / (command + ".out"));
}

void ReaderAgainstArchiver(benchmark::State& state, const std::string& command) {
    for (auto _ : state) {
        std::vector<Pair>& pairs = measured[command];
        Pair pair;
        if (pairs.size() % 2 == 0) {
            pair.archiver = runArchiverTest();
            pair.reader = runReader(command);
        } else {
            pair.reader = runReader(command);
            pair.archiver = runArchiverTest();
        }
        pairs.push_back(pair);
        state.SetIterationTime(pair.reader.seconds);
        state.counters["7za_t_s"] = pair.archiver.seconds;
        state.counters["ratio"] = pair.reader.seconds / pair.archiver.seconds;
        state.counters["max_rss_mb"] = static_cast<double>(pair.reader.maxRssKb) / 1024;
        state.counters["status"] = pair.reader.status;
    }
}

BENCHMARK_CAPTURE(ReaderAgainstArchiver, verificar, std::string("verificar"))
    ->Iterations(1)
    ->Repetitions(repetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReaderAgainstArchiver, resumo, std::string("resumo"))
    ->Iterations(1)
    ->Repetitions(repetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void printTable() {
    std::printf("\nBundle %s: %.1f MB; reader %s\n", bundle.c_str(),
                static_cast<double>(fs::file_size(bundle)) / 1e6, readerProgram().c_str());
    std::printf("%-10s %9s %9s %7s %9s %9s %11s %7s\n", "command", "median s", "7za t s", "ratio",
                "CPU s", "7za CPU s", "max RSS MB", "status");
    for (const auto& [command, pairs] : measured) {
        std::vector<double> reader, archiver, readerCpu, archiverCpu;
        long rss = 0;
        for (const Pair& pair : pairs) {
            reader.push_back(pair.reader.seconds);
            archiver.push_back(pair.archiver.seconds);
            readerCpu.push_back(pair.reader.cpuSeconds);
            archiverCpu.push_back(pair.archiver.cpuSeconds);
            rss = std::max(rss, pair.reader.maxRssKb);
        }
        const double ratio = median(reader) / median(archiver);
        std::printf("%-10s %9.2f %9.2f %6.2fx %9.2f %9.2f %11.1f %7d%s\n", command.c_str(),
                    median(reader), median(archiver), ratio, median(readerCpu), median(archiverCpu),
                    static_cast<double>(rss) / 1024, pairs.back().reader.status,
                    ratio <= 1.5 ? "" : "  (goal: at most 1.5x)");
    }
    std::printf("(the reader's last output: %s/<command>.out)\n", work.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    setenv("WINEPREFIX", machine.c_str(), 1);
    if (!madeInChild()) {
        std::fprintf(stderr, "the bundle was not made (see %s)\n", work.c_str());
        return 1;
    }
    fs::current_path(work);
    // The reader's work folder, beside the bundle rather than in a /tmp that may be small.
    fs::create_directories(work / "scratch");
    setenv("TMPDIR", (work / "scratch").c_str(), 1);
    // The bundle in the page cache before either is timed.
    runArchiverTest();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    return 0;
}
