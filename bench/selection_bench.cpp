// A package's whole life on a large log folder: the packer's selection and
// copy, the archiver run, the verification and the deletion of the package
// folder, for 50,000 logs all inside a 90-day period; beside it the same work
// done by cp -r, 7za a, 7za t and rm -r, for reference. The selection should
// cost a small part of the archiving, and the deletion about what rm -r costs.
//
//   build/release/bench/selection_bench [--reference_first]
//
// --reference_first runs each reference before the packer's step it stands
// beside, so that rounds run in turn weigh a busy machine on both alike
// (bench/run.sh alternates it).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "common/bounded.h"
#include "packer/archive_check.h"
#include "packer/archiver.h"
#include "packer/assembly.h"
#include "packer/calendar.h"
#include "packer/manifest.h"
#include "packer/package_folders.h"
#include "packer/selection.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

constexpr int fileCount = 50000;
constexpr int daysOfLogs = 90;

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
            // The server's logs are named with two-digit years.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-y2k"
            std::strftime(name, sizeof name, "ZVServ_%y%m%d", std::localtime(&when));
#pragma GCC diagnostic pop
            std::ofstream(prefix / "drive_c" / "Log" /
                          (std::string(name) + "_" + std::to_string(i) + ".log"))
                << line;
        }
    }
    ~Machine() {
        fs::remove_all(prefix);
    }
};

Machine& machine() {
    static Machine instance;
    return instance;
}

// The period and archive names the packer's run would hold.
CollectionPeriod period;
ArchiveNames archive;
Manifest manifest;
CopySession copies;

void setNinetyDayPeriod() {
    copyBounded(archive.archiveBase, pathCapacity, "C:\\Package");
    std::time_t now = std::time(nullptr);
    computeDefaultPeriod(&period, now);
    period.periodEnd = *std::localtime(&now);
    period.periodStart = period.periodEnd;
    setDay(&period.periodStart, getDay(period.periodStart) - 89);
    std::mktime(&period.periodStart);
}

void freshPackage() {
    fs::remove_all(machine().prefix / "drive_c" / "Package");
    fs::remove(machine().prefix / "drive_c" / "Package.zip");
    fs::create_directories(machine().prefix / "drive_c" / "Package");
}

void selectIntoPackage() {
    // Each fill is a run of its own: what it wrote is what it checks.
    copies = CopySession{};
    selectPeriodLogs({manifest, copies}, "C:\\Log", ComponentKind::server, "C:\\Package", period);
}

void archivePackage() {
    ArchiverCommand command;
    ArchiverAdd added;
    if (addCommand(&archive, {"C:\\Package"}, &command))
        runArchiver(&archive, command, &added, &manifest);
}

// A fresh package filled with the period's logs, for the steps after the copy.
void filledPackage() {
    machine();
    setNinetyDayPeriod();
    freshPackage();
    selectIntoPackage();
}

void BM_SelectAndCopy90Days(benchmark::State& state) {
    machine();
    setNinetyDayPeriod();
    for (auto _ : state) {
        state.PauseTiming();
        freshPackage();
        state.ResumeTiming();
        selectIntoPackage();
    }
    state.counters["files"] = static_cast<double>(
        std::distance(fs::directory_iterator(machine().prefix / "drive_c" / "Package"), {}));
}

void BM_ArchivePackage(benchmark::State& state) {
    filledPackage();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(machine().prefix / "drive_c" / "Package.zip");
        state.ResumeTiming();
        archivePackage();
    }
}

// The archive of a fresh package, for the verification, the deletion and
// their references.
std::string packageArchive() {
    filledPackage();
    fs::remove(machine().prefix / "drive_c" / "Package.zip");
    archivePackage();
    return (machine().prefix / "drive_c" / "Package.zip").string();
}

// The deletion of a package once its archive is known to hold it: every
// file is looked up in the archive's directory as it goes.
void BM_DeletePackage(benchmark::State& state) {
    packageArchive();
    ArchiveContents contents;
    if (!contents.read("C:\\Package.zip")) state.SkipWithError("the archive did not read");
    for (auto _ : state) {
        state.PauseTiming();
        freshPackage();
        selectIntoPackage();
        state.ResumeTiming();
        deleteArchivedTree("C:\\Package", contents);
    }
    if (fs::exists(machine().prefix / "drive_c" / "Package"))
        state.SkipWithError("the package was not deleted whole");
}

bool archiverTests(const std::string& archivePath) {
    const char* arguments[] = {"t", "--", archivePath.c_str()};
    uint32_t exitCode = 0;
    return platform::runProgram("7za", arguments, 3, false, &exitCode) && exitCode == 0;
}

// What the packer adds before deleting: the archiver's own test of the archive
// and the packer's read-back of the archive's directory against every file it
// wrote into the package, with the size it wrote.
void BM_VerifyArchive(benchmark::State& state) {
    const std::string archivePath = packageArchive();
    for (auto _ : state) {
        ArchiveContents contents;
        if (!archiverTests(archivePath) || !contents.read("C:\\Package.zip") ||
            !archiveHoldsWritten(contents, "C:\\Package", copies.written()))
            state.SkipWithError("the archive did not verify");
    }
}

// The manifest of a 50,000-file package, written once (its lines are gathered
// during the copy above).
void BM_WriteManifest(benchmark::State& state) {
    manifest = Manifest{};
    manifest.packageRoot("C:\\Package");
    filledPackage();
    for (auto _ : state) manifest.write("C:\\Manifest.txt");
}

// Select and copy, archive, delete: what one component costs a run.
void BM_WholePackageLife(benchmark::State& state) {
    machine();
    setNinetyDayPeriod();
    for (auto _ : state) {
        state.PauseTiming();
        freshPackage();
        state.ResumeTiming();
        selectIntoPackage();
        archivePackage();
        deleteTree("C:\\Package");
    }
}

// The same three steps with the system's own tools, one step a benchmark.
void shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}
std::string quoted(const fs::path& path) {
    // Appended rather than "'" + text, which GCC 12 misreads as an overlapping copy (-Wrestrict).
    std::string text = "'";
    text += path.string();
    text += '\'';
    return text;
}
void BM_ReferenceCopy(benchmark::State& state) {
    fs::path c = machine().prefix / "drive_c";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(c / "Package");
        state.ResumeTiming();
        shell("cp -r " + quoted(c / "Log") + " " + quoted(c / "Package"));
    }
}
void BM_ReferenceArchive(benchmark::State& state) {
    fs::path c = machine().prefix / "drive_c";
    fs::remove_all(c / "Package");
    shell("cp -r " + quoted(c / "Log") + " " + quoted(c / "Package"));
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(c / "Package.zip");
        state.ResumeTiming();
        shell("7za a -ssw -spd -- " + quoted(c / "Package.zip") + " " + quoted(c / "Package") +
              " >/dev/null");
    }
}
void BM_ReferenceTest(benchmark::State& state) {
    const std::string archivePath = packageArchive();
    for (auto _ : state)
        if (!archiverTests(archivePath)) state.SkipWithError("the archive did not test");
}
void BM_ReferenceDelete(benchmark::State& state) {
    fs::path c = machine().prefix / "drive_c";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(c / "Package");
        shell("cp -r " + quoted(c / "Log") + " " + quoted(c / "Package"));
        state.ResumeTiming();
        shell("rm -r " + quoted(c / "Package"));
    }
}

// Each packer step, then its reference, or the other way round; the steps
// without a reference come last.
void registerBenchmarks(bool referenceFirst) {
    using Function = void (*)(benchmark::State&);
    const std::pair<const char*, Function> pairs[][2] = {
        {{"BM_SelectAndCopy90Days", BM_SelectAndCopy90Days},
         {"BM_ReferenceCopy", BM_ReferenceCopy}},
        {{"BM_ArchivePackage", BM_ArchivePackage}, {"BM_ReferenceArchive", BM_ReferenceArchive}},
        {{"BM_VerifyArchive", BM_VerifyArchive}, {"BM_ReferenceTest", BM_ReferenceTest}},
        {{"BM_DeletePackage", BM_DeletePackage}, {"BM_ReferenceDelete", BM_ReferenceDelete}},
        {{"BM_WriteManifest", BM_WriteManifest}, {nullptr, nullptr}},
        {{"BM_WholePackageLife", BM_WholePackageLife}, {nullptr, nullptr}},
    };
    for (const auto& pair : pairs)
        for (int i = 0; i < 2; ++i) {
            const auto& [name, function] = pair[referenceFirst ? 1 - i : i];
            if (!name) continue;
            benchmark::RegisterBenchmark(name, function)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->UseRealTime();
        }
}

}  // namespace

int main(int argc, char** argv) {
    bool referenceFirst = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--reference_first")
            referenceFirst = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerBenchmarks(referenceFirst);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
