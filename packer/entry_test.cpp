#include "packer/entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/clock.h"
#include "packer/calendar.h"
#include "packer/run_lock.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"

namespace {

using platform::RegistryRoot;
using testsupport::localTime;
using testsupport::TestMachine;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs the packer in-process on a machine with a server installed.
class EntryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A log of every period, so that each run packs something and succeeds.
        machine.writeFile(machine.path("Zelvo\\Log\\PPfnc_1.log"), "log");
        machine.setRegistryString(RegistryRoot::localMachine, "Software\\ORVEL\\Zelvo Servidor",
                                  "AppData", machine.path("Zelvo"));
        desktop = machine.makeDesktop();
        machine.makeCurrent();
    }
    void TearDown() override { clearFixedTime(); }

    Outcome run(std::vector<std::string> arguments) {
        std::vector<char*> argv;
        std::string program = "ZVZipLog";
        argv.push_back(program.data());
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        int status = runZvZipLog(static_cast<int>(argv.size() - 1), argv.data());
        std::string err = ::testing::internal::GetCapturedStderr();
        return {status, ::testing::internal::GetCapturedStdout(), err};
    }

    TestMachine machine;
    std::string desktop;
};

std::string periodLine(const std::string& out) {
    size_t start = out.find("Periodo: ");
    if (start == std::string::npos) return "";
    size_t end = out.find(" - (aguarde...)", start);
    return out.substr(start + 9, end - start - 9);
}

TEST_F(EntryTest, PeriodTexts) {
    struct Case {
        std::time_t today;
        std::vector<std::string> arguments;
        const char* period;
    } cases[] = {
        {localTime(2016, 11, 18), {"1"}, "[De: 18/11/2016 Ate: 18/11/2016]"},
        {localTime(2016, 11, 18), {"90"}, "[De: 21/08/2016 Ate: 18/11/2016]"},
        {localTime(2016, 11, 18), {"30"}, "[De: 20/10/2016 Ate: 18/11/2016]"},
        {localTime(2016, 3, 1), {"3"}, "[De: 28/02/2016 Ate: 01/03/2016]"},
        {localTime(2016, 3, 1), {" +3"}, "[De: 28/02/2016 Ate: 01/03/2016]"},
        {localTime(2017, 1, 2), {"4"}, "[De: 30/12/2016 Ate: 02/01/2017]"},
        // Dates stand as typed: reversed, or out of range.
        {localTime(2016, 11, 18),
         {"1", "2", "2016", "31", "1", "2016"},
         "[De: 01/02/2016 Ate: 31/01/2016]"},
        {localTime(2016, 11, 18),
         {"32", "1", "2016", "5", "2", "2016"},
         "[De: 32/01/2016 Ate: 05/02/2016]"},
    };
    for (const Case& c : cases) {
        fixCurrentTime(c.today);
        Outcome result = run(c.arguments);
        EXPECT_EQ(result.status, 0) << c.period;
        EXPECT_EQ(periodLine(result.out), c.period);
    }
}

TEST_F(EntryTest, PrintsBannerThenPeriod) {
    fixCurrentTime(localTime(2016, 11, 18));
    Outcome result = run({"1"});
    EXPECT_EQ(result.out.substr(0, result.out.find("Compactando")),
              " ==============================================================================\n"
              " ========= ZVZipLog - Compactador de arquivos de log do Zelvo ================\n"
              " ======================================================= [Versao 18/Nov/2016]==\n"
              "\n");
    EXPECT_NE(result.out.find("Compactando logs do Zelvo \n"
                              "Periodo: [De: 18/11/2016 Ate: 18/11/2016] - (aguarde...)\n"),
              std::string::npos);
    EXPECT_EQ(std::string(benchmarkResultName), "Resultado_Benchmark_161118.txt");
}

TEST_F(EntryTest, HistoryWindowIsNinetyDaysBackWhateverThePeriod) {
    fixCurrentTime(localTime(2016, 11, 18));
    for (auto arguments : {std::vector<std::string>{"7"}, {"1", "1", "2010", "2", "1", "2010"}}) {
        run(arguments);
        EXPECT_EQ(historyWindowStart.year, 2016);
        EXPECT_EQ(historyWindowStart.month, 8);
        EXPECT_EQ(historyWindowStart.day, 20);
    }
}

TEST_F(EntryTest, OtherArgumentCountsShowUsageAndStartNothing) {
    for (auto arguments : {std::vector<std::string>{"1", "2"},
                           {"1", "2", "3", "4", "5"},
                           {"1", "2", "3", "4", "5", "6", "7"}}) {
        Outcome result = run(arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("Uso: ZVZipLog"), std::string::npos);
    }
}

TEST(EntryNoComponent, EndsWithStatusOneBeforeTheBanner) {
    TestMachine machine;
    std::string program = "ZVZipLog", days = "7";
    char* argv[] = {program.data(), days.data(), nullptr};
    ::testing::internal::CaptureStdout();
    int status = runZvZipLog(2, argv);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(status, 1);
}

TEST_F(EntryTest, ResultOfABenchmarkStartedAfterMidnightIsPacked) {
    fixCurrentTime(localTime(2016, 11, 18));
    machine.writeFile(machine.path("Resultado_Benchmark_161119.txt"), "next day");
    EXPECT_EQ(run({"1"}).status, 0);
    EXPECT_FALSE(machine.exists(machine.path("Resultado_Benchmark_161119.txt")));

    // The packer's own day comes first; only one result goes into the archive.
    machine.writeFile(machine.path("Resultado_Benchmark_161118.txt"), "today");
    machine.writeFile(machine.path("Resultado_Benchmark_161119.txt"), "next day");
    EXPECT_EQ(run({"1"}).status, 0);
    EXPECT_FALSE(machine.exists(machine.path("Resultado_Benchmark_161118.txt")));
    EXPECT_TRUE(machine.exists(machine.path("Resultado_Benchmark_161119.txt")));
}

TEST_F(EntryTest, OneRunAtATimePerDesktop) {
    fixCurrentTime(localTime(2016, 11, 18));
    // Another run holds the Desktop's lock as the packer does.
    const std::string lock = desktop + "\\" + runLockName;
    platform::FileHandle other = platform::createFile(
        lock.c_str(), platform::genericRead | platform::genericWrite, platform::shareNone,
        platform::openAlways, platform::fileFlagDeleteOnClose);
    ASSERT_NE(other, platform::invalidFile);
    const auto before = machine.snapshot(machine.root());
    Outcome second = run({"1"});
    EXPECT_EQ(second.status, 1);
    // Linux shows boxes on stderr; Windows shows a window, which the test cannot read.
    if (*platform::programSuffix == '\0') {
        EXPECT_NE(second.err.find("Outra execu"), std::string::npos) << second.err;
    }
    EXPECT_EQ(machine.snapshot(machine.root()), before);
    platform::closeFile(other);

    EXPECT_EQ(run({"1"}).status, 0);
    EXPECT_FALSE(machine.exists(lock));
}

TEST_F(EntryTest, LeftoverTemporaryArchivesAreDeletedPairByPair) {
    for (const char* name : {"Log.zip.tmp", "Data.zip.tmp", "Log.zip.tmp1", "Log.zip.tmp3"})
        machine.writeFile(desktop + "\\" + name, "x");
    cleanTemporaryArchives();
    EXPECT_FALSE(machine.exists(desktop + "\\Log.zip.tmp"));
    EXPECT_FALSE(machine.exists(desktop + "\\Data.zip.tmp"));
    EXPECT_FALSE(machine.exists(desktop + "\\Log.zip.tmp1"));
    // The pass for number 2 found neither name, so the search stopped there.
    EXPECT_TRUE(machine.exists(desktop + "\\Log.zip.tmp3"));
}

}  // namespace
