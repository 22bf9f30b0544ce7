#include "packer/launch.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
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

// Holds the machine and the result names that the launch tests share; gtest builds a new one for
// each test, so no files or names carry over.
class LaunchTest : public ::testing::Test {
  protected:
    void SetUp() override { machine.makeCurrent(); }
    std::string launch() {
        ::testing::internal::CaptureStdout();
        // Fixed names keep the tests independent of the real date: 161118 plays today and 161119
        // the next day, for a run that passes midnight.
        copyBounded(names.benchmarkResultName, pathCapacity, "Resultado_Benchmark_161118.txt");
        copyBounded(names.benchmarkNextDayResultName, pathCapacity,
                    "Resultado_Benchmark_161119.txt");
        launchBenchmark(&names);
        return ::testing::internal::GetCapturedStdout();
    }
    std::string program(const char* name) { return std::string(name) + platform::programSuffix; }
    TestMachine machine;
    BenchmarkResultNames names;
};

// A kit without BenchMark says where it was looked for; a folder of that
// name is no program.
TEST_F(LaunchTest, SaysWhereItLookedWhenNotFound) {
    // A folder under the program's exact name must be passed over in the search, not started.
    machine.makeFolder(machine.path(program("BenchMark")));
    std::string out = launch();
    char current[pathCapacity];
    platform::currentDirectory(current, sizeof current);
    char own[pathCapacity];
    // Stops the test here on failure, because the expected text below is built from this folder.
    ASSERT_GT(platform::programFolder(own, sizeof own), 0u);
    // Comparing the whole output fixes the order of the places searched (own folder, current
    // folder, PATH) and shows that nothing else is printed.
    EXPECT_EQ(out, program("BenchMark") + " nao foi encontrado (procurado em " + own + ", " +
                       current +
                       " e o caminho de busca (PATH)); o pacote segue sem o resultado do "
                       "BenchMark.\n");
}

// A read-only program is started, as from a kit on a CD; the build is
// chosen by the system, whichever is present.
TEST_F(LaunchTest, TheNewerBuildIsChosenReadOnlyOrNot) {
    // With only the other build present the launcher must not fall back to it. A find result of 0
    // means that the output begins with the message.
    machine.writeFile(machine.path(program("VadarAvidED")), "not a program");
    EXPECT_EQ(launch().find(program("BenchMark") + " nao foi encontrado"), 0u);
    machine.writeFile(machine.path(program("BenchMark")), "not a program");
    // Write permission goes only after the file has been written. Starting a program needs no
    // write access, so the search must still accept it.
    std::filesystem::permissions(machine.native(machine.path(program("BenchMark"))),
                                 std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    std::string out = launch();
    // Only the first line is compared: what follows depends on how the system treats a file that
    // is not a program.
    EXPECT_EQ(out.substr(0, out.find('\n') + 1),
              "Executando " + program("BenchMark") + " - (aguarde...)\n");
}

TEST_F(LaunchTest, UsersOwnBatchFileIsLeftAlone) {
    if (*platform::programSuffix == '\0')
        GTEST_SKIP() << "Linux starts BenchMark directly, without a batch file";
    machine.writeFile(machine.path("temp.bat"), "@echo the user's own\r\n");
    machine.writeFile(machine.path("BenchMark.exe"), "not a program");
    std::string out = launch();
    EXPECT_NE(out.find("O BenchMark terminou sem deixar resultado.\n"), std::string::npos);
    // The file must keep its exact bytes, and the next check shows that no temp1.bat was left
    // beside it either.
    EXPECT_EQ(machine.readFile(machine.path("temp.bat")), "@echo the user's own\r\n");
    EXPECT_FALSE(machine.exists(machine.path("temp1.bat")));
}

// Success is said only when the dated result is there as an ordinary file
// once BenchMark has ended. The stand-in ends at once and writes nothing: a
// script on Linux, on Windows a file the command interpreter cannot run.
TEST_F(LaunchTest, SuccessOnlyWithItsResult) {
    const std::string benchmark = machine.path(program("BenchMark"));
    machine.writeFile(benchmark, *platform::programSuffix ? "not a program" : "#!/bin/sh\n");
    // Linux starts a script only with the execute permission; without it this would test a failed
    // start instead of a missing result.
    std::filesystem::permissions(machine.native(benchmark), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    const std::string success = "BenchMark executado com sucesso!\n";
    const std::string noResult = "O BenchMark terminou sem deixar resultado.\n";
    EXPECT_NE(launch().find(noResult), std::string::npos);
    // The three launches build on each other. This folder bears today's result name, and a check
    // for mere existence would take it for the result.
    machine.makeFolder(machine.path("Resultado_Benchmark_161118.txt"));
    EXPECT_NE(launch().find(noResult), std::string::npos);
    // The folder from the step before is still there, so the lookup must go past today's name and
    // accept the next day's file.
    machine.writeFile(machine.path("Resultado_Benchmark_161119.txt"), "after midnight");
    EXPECT_NE(launch().find(success), std::string::npos);
}

TEST_F(LaunchTest, ProgramThatCannotStartIsNotReportedAsRun) {
    if (*platform::programSuffix != '\0')
        GTEST_SKIP() << "Windows starts the command interpreter, which always starts";
    // The execute permission is not added here as it is in the other tests, so the start itself
    // fails.
    machine.writeFile(machine.path("BenchMark"), "not a program");
    std::string out = launch();
    // The whole output is compared, so neither the success line nor the "sem deixar resultado"
    // line may follow a failed start.
    EXPECT_EQ(out,
              "Executando BenchMark - (aguarde...)\nNao foi possivel executar o BenchMark! O "
              "pacote segue sem o seu resultado.\n");
}

}  // namespace

namespace {

// A current folder that refuses writing (a CD, a read-only share): BenchMark
// works in the user's temporary folder and its result is taken from there.
// Linux only: on Windows a folder's read-only attribute does not refuse writing.
TEST_F(LaunchTest, ReadOnlyCurrentFolderRunsInTheTemporaryFolder) {
    if (*platform::programSuffix != '\0') GTEST_SKIP() << "needs a folder that refuses writing";
    const std::string benchmark = machine.path("Kit\\BenchMark");
    // The script writes to a relative name, so the place where the result appears shows which
    // folder BenchMark worked in.
    machine.writeFile(benchmark, "#!/bin/sh\necho resultado >Resultado_Benchmark_161118.txt\n");
    std::filesystem::permissions(machine.native(benchmark), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    machine.makeFolder(machine.path("Temp"));
    // The added zero byte is the terminator that registry string data carries as part of its
    // stored size.
    machine.setRegistryValue(platform::RegistryRoot::currentUser, "Environment", "TEMP",
                             platform::regExpandSz, machine.path("Temp") + std::string(1, '\0'));
    machine.makeCurrent(machine.path("Kit"));
    // Comes after the program has been written into Kit, since no new file can be created there
    // from here on.
    std::filesystem::permissions(machine.native(machine.path("Kit")),
                                 std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    // Removing the permission does not bind every user, root for one, so a real attempt to create
    // a file decides whether the test can run.
    std::ofstream probe(machine.native(machine.path("Kit\\probe")));
    if (probe.is_open()) {
        // Write permission is given back before the skip too, because files in a folder cannot be
        // deleted without it.
        std::filesystem::permissions(machine.native(machine.path("Kit")),
                                     std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        GTEST_SKIP() << "this user writes into read-only folders (the whole-program rows cover it)";
    }
    std::string out = launch();
    // Restored right after the launch and before the checks, so that a failing ASSERT cannot leave
    // the folder read-only.
    std::filesystem::permissions(machine.native(machine.path("Kit")),
                                 std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_NE(out.find("o BenchMark trabalha em " + machine.path("Temp") + "\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("BenchMark executado com sucesso!\n"), std::string::npos) << out;
    EXPECT_EQ(std::string(names.benchmarkFolder), machine.path("Temp"));
    char result[pathCapacity];
    // Relies on the benchmarkFolder that the launch stored in names; without it the lookup would
    // search the current folder, Kit.
    ASSERT_TRUE(findBenchmarkResult(names, result));
    EXPECT_EQ(std::string(result), machine.path("Temp\\Resultado_Benchmark_161118.txt"));
    char current[pathCapacity];
    // Only BenchMark may work elsewhere: the packer's own current folder has to be the same after
    // the launch.
    platform::currentDirectory(current, sizeof current);
    EXPECT_EQ(std::string(current), machine.path("Kit"));
}

}  // namespace
