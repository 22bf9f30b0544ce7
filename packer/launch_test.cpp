#include "packer/launch.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "common/bounded.h"
#include "common/paths.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"

namespace {

using testsupport::TestMachine;

TEST(BenchmarkBuild, ChosenByKernelVersion) {
    struct Case {
        const char* version;
        bool newer;
    } cases[] = {
        {"5.1.2600.5512", false},
        {"5.2.3790.0", false},
        {"0.0.0.0", false},
        {"6.1.7601.17514", true},
        {"10.0.19041.1", true},
        {"6.0.6000.0", true},
        // Read as numbers: later versions are newer too, not the XP build.
        {"11.0.22000.1", true},
        {"12.3.0.0", true},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(versionIsNewerThanXp(c.version), c.newer) << c.version;
}

TEST(BenchmarkBuild, VersionTextOfModules) {
    char text[50];
    fileVersionText("no-such-module.dll", text, sizeof text);
    EXPECT_STREQ(text, "0.0.0.0");
    fileVersionText("kernel32.dll", text, sizeof text);
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[0])));
    // This system is newer than XP, whichever build runs the test.
    EXPECT_TRUE(isNewerThanXp()) << text;
}

class LaunchTest : public ::testing::Test {
  protected:
    void SetUp() override { machine.makeCurrent(); }
    std::string launch(bool* result = nullptr) {
        ::testing::internal::CaptureStdout();
        BenchmarkResultNames names;
        copyBounded(names.benchmarkResultName, pathCapacity, "Resultado_Benchmark_161118.txt");
        copyBounded(names.benchmarkNextDayResultName, pathCapacity,
                    "Resultado_Benchmark_161119.txt");
        bool ok = launchBenchmark(names);
        if (result) *result = ok;
        return ::testing::internal::GetCapturedStdout();
    }
    std::string program(const char* name) { return std::string(name) + platform::programSuffix; }
    TestMachine machine;
};

TEST_F(LaunchTest, NothingHappensWithoutABenchmarkProgram) {
    EXPECT_EQ(launch(), "");
    // A read-only program counts as absent, and so does a folder of that name.
    machine.writeFile(machine.path(program("BenchMark")), "x");
    std::filesystem::permissions(machine.native(machine.path(program("BenchMark"))),
                                 std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    machine.makeFolder(machine.path(program("VadarAvidED")));
    EXPECT_EQ(launch(), "");
}

TEST_F(LaunchTest, TheNewerBuildIsChosenWhicheverIsPresent) {
    machine.writeFile(machine.path(program("VadarAvidED")), "not a program");
    bool ok = false;
    std::string out = launch(&ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(out.substr(0, out.find('\n') + 1),
              "Executando " + program("BenchMark") + " - (aguarde...)\n");
}

TEST_F(LaunchTest, UsersOwnBatchFileIsLeftAlone) {
    if (*platform::programSuffix == '\0')
        GTEST_SKIP() << "Linux starts BenchMark directly, without a batch file";
    machine.writeFile(machine.path("temp.bat"), "@echo the user's own\r\n");
    machine.writeFile(machine.path("BenchMark.exe"), "not a program");
    bool ok = false;
    std::string out = launch(&ok);
    EXPECT_TRUE(ok);
    EXPECT_NE(out.find("O BenchMark terminou sem deixar resultado.\n"), std::string::npos);
    EXPECT_EQ(machine.readFile(machine.path("temp.bat")), "@echo the user's own\r\n");
    EXPECT_FALSE(machine.exists(machine.path("temp1.bat")));
}

// Success is said only when the dated result is there as an ordinary file
// once BenchMark has ended. The stand-in ends at once and writes nothing: a
// script on Linux, on Windows a file the command interpreter cannot run.
TEST_F(LaunchTest, SuccessOnlyWithItsResult) {
    const std::string benchmark = machine.path(program("BenchMark"));
    machine.writeFile(benchmark, *platform::programSuffix ? "not a program" : "#!/bin/sh\n");
    std::filesystem::permissions(machine.native(benchmark), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    const std::string success = "BenchMark executado com sucesso!\n";
    const std::string noResult = "O BenchMark terminou sem deixar resultado.\n";
    EXPECT_NE(launch().find(noResult), std::string::npos);
    machine.makeFolder(machine.path("Resultado_Benchmark_161118.txt"));
    EXPECT_NE(launch().find(noResult), std::string::npos);
    machine.writeFile(machine.path("Resultado_Benchmark_161119.txt"), "after midnight");
    EXPECT_NE(launch().find(success), std::string::npos);
}

TEST_F(LaunchTest, ProgramThatCannotStartIsNotReportedAsRun) {
    if (*platform::programSuffix != '\0')
        GTEST_SKIP() << "Windows starts the command interpreter, which always starts";
    machine.writeFile(machine.path("BenchMark"), "not a program");
    std::string out = launch();
    EXPECT_EQ(out, "Executando BenchMark - (aguarde...)\nNao foi possivel executar o BenchMark!\n");
}

}  // namespace
