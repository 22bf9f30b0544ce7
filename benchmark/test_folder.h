// Test fixture: each test runs in a fresh temporary folder as the current
// directory, since the benchmark's work and result files are named relative to it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "benchmark/report.h"
#include "common/clock.h"
#include "tests/support/test_machine.h"

namespace benchmarktest {

// The clock the tests give a run: it shows the time a test sets here.
inline std::time_t testTime = 0;
inline std::time_t testClock() {
    return testTime;
}

class WorkFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(machine_.nativeRoot());
        // Real time, until a test sets its own.
        testTime = std::time(nullptr);
    }

    void TearDown() override {
        // A read-only file would keep Windows from removing the folder.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(".", error))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, error);
        std::filesystem::current_path(saved_);
    }

    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static void write(const std::string& name, const std::string& bytes) {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    static bool exists(const std::string& name) {
        std::error_code error;
        return std::filesystem::exists(name, error);
    }

    // The Windows path of a file of the folder, for another process.
    std::string windowsPath(const std::string& name) const { return machine_.path(name); }

    static std::string workFile(int index) { return "BENCHMARK" + std::to_string(index) + ".txt"; }

  private:
    testsupport::TestMachine machine_;
    std::filesystem::path saved_;
};

// Console output as written, with the line ends of the two builds made alike:
// the Windows C runtime's text-mode stdout turns "\n" into "\r\n".
inline std::string consoleText(std::string captured) {
    std::string out;
    for (size_t i = 0; i < captured.size(); ++i) {
        if (captured[i] == '\r') {
            size_t next = i;
            while (next < captured.size() && captured[next] == '\r') ++next;
            if (next < captured.size() && captured[next] == '\n') {
                i = next - 1;
                continue;
            }
        }
        out += captured[i];
    }
    return out;
}

using testsupport::localTime;

// A run as the program starts one, its clock the tests' own, without real
// waits for a held result file.
inline BenchmarkRun testRun(const char* resultName, const UptimeRecord& uptime = {}) {
    BenchmarkRun run;
    std::snprintf(run.resultFileName, sizeof run.resultFileName, "%s", resultName);
    run.uptime = uptime;
    run.now = testClock;
    run.retrySleep = [](uint32_t) {};
    return run;
}

}  // namespace benchmarktest
