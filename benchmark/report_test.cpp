/*
 * Checks the grading, the line formatting, the processor text and the report, from pure functions
 * up to the complete block. The first tests feed fixed values to the formatting and grading
 * functions. The report tests run in a work folder, set testTime as the clock and compare the
 * file's bytes, including after failed calls and while another process holds the file. That last
 * case needs two tests working together: one starts this program again to run the disabled holder
 * test, and a marker file carries the signals between them. The final test runs showResults on the
 * real machine and compares console with file.
 */
#include "benchmark/report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "benchmark/test_folder.h"
#include "common/clock.h"
#include "common/retry_open.h"
#include "platform/failures.h"
#include "platform/platform.h"

namespace {

using benchmarktest::consoleText;
using benchmarktest::localTime;
using benchmarktest::testRun;
using benchmarktest::testTime;
using benchmarktest::WorkFolderTest;

// Held without its line end, which the tests add where they need it.
const std::string separator(69, '-');

struct GradeCase {
    uint16_t kind;
    int32_t count;
    int grade;
};

// Besides the bounds, the cases sit on both sides of a step. For crypto 361405, 278902 * 10 /
// 557805 is 4 and the grade 5; one more operation makes the quotient 5 and the grade 6. For write
// the step from 9 to 10 lies between 9660 and 9661. The last two kinds do not exist and must give
// 0.
TEST(GradeTest, GradesAtAndAroundEveryBound) {
    const GradeCase cases[] = {
        {workloadCrypto, 0, 1},
        {workloadWrite, 0, 1},
        {workloadRead, 0, 1},
        {workloadCrypto, 82503, 1},
        {workloadCrypto, 82504, 1},
        {workloadCrypto, 361405, 5},
        {workloadCrypto, 361406, 6},
        {workloadCrypto, 640307, 10},
        {workloadCrypto, 640308, 10},
        {workloadWrite, 83, 1},
        {workloadWrite, 84, 1},
        {workloadWrite, 9660, 9},
        {workloadWrite, 9661, 10},
        {workloadWrite, 10725, 10},
        {workloadRead, 45681, 1},
        {workloadRead, 321019, 10},
        {workloadRead, 321020, 10},
        {workloadRead, 2000000000, 10},
        {3, 500000, 0},
        {0xFFFF, 10, 0},
    };
    for (const GradeCase& c : cases)
        EXPECT_EQ(c.grade, workloadGrade(c.count, c.kind)) << c.kind << " " << c.count;
}

TEST(GradeTest, WideBoundsDoNotOverflowTheSlice) {
    // 3000000000 * 10 / 4000000000 is 7, plus 1 is 8. In 32 bits the product would wrap to
    // 4230196224 and the grade would come out as 2.
    EXPECT_EQ(8, scaleGrade(3000000000u, 0, 4000000000u));
}

struct UptimeCase {
    uint32_t ticks;
    const char* line;
};

// 86399999 is one millisecond short of a day and must stay at 0 days, with the fraction of a
// second dropped. 0xFFFFFFFF is the largest tick count there can be.
TEST(UptimeTest, DaysOnlyFromOneFullDay) {
    const UptimeCase cases[] = {
        {90061000u, "Tempo de Atividade    =    [1] Dia(s) 01:01:01\r\n"},
        {86399999u, "Tempo de Atividade    =    [0] Dia(s) 23:59:59\r\n"},
        {0u, "Tempo de Atividade    =    [0] Dia(s) 00:00:00\r\n"},
        {0xFFFFFFFFu, "Tempo de Atividade    =    [49] Dia(s) 17:02:47\r\n"},
    };
    for (const UptimeCase& c : cases) {
        char line[reportLineCapacity];
        formatUptimeLine(line, uptimeFromTicks(c.ticks));
        EXPECT_STREQ(c.line, line) << c.ticks;
    }
}

TEST(SizeLineTest, MegabytesRightAlignedInTwelveColumnsAndCut) {
    // A copy of the disk total format, which report.cpp keeps private to itself.
    const char format[] = "Espaco total     (HD) =        %12.12s MB\r\n";
    const struct {
        uint64_t megabytes;
        const char* line;
    } cases[] = {
        {1234567, "Espaco total     (HD) =             1234567 MB\r\n"},
        {0, "Espaco total     (HD) =                   0 MB\r\n"},
        {1234567890123ull, "Espaco total     (HD) =        123456789012 MB\r\n"},
        {UINT64_MAX, "Espaco total     (HD) =        184467440737 MB\r\n"},
    };
    for (const auto& c : cases) {
        char line[reportLineCapacity];
        formatMegabytesLine(line, format, c.megabytes);
        EXPECT_STREQ(c.line, line);
    }
    char text[reportLineCapacity];
    // The uncut 20 digits, the longest text formatDecimal can produce.
    formatDecimal(UINT64_MAX, text);
    EXPECT_STREQ("18446744073709551615", text);
}

// The whole buffers are compared, not just the strings, so a stray byte behind the first
// terminator would show. The checks up to the skip hold on processors without a brand text as
// well.
TEST(ProcessorTest, BrandLeavesAboveTheHighestAreLeftEmpty) {
    char full[processorTextSize] = {};
    processorName(full);
    // Three leaves fill bytes 0 to 47, so 48 must still be the caller's zero.
    EXPECT_EQ('\0', full[48]);

    char none[processorTextSize];
    std::memset(none, 0, sizeof none);
    // One below the first brand leaf, so none of the three parts may be read.
    processorNameUpTo(none, 0x80000001u);
    EXPECT_EQ(std::string(processorTextSize, '\0'), std::string(none, sizeof none));

    if (full[0] == '\0') GTEST_SKIP() << "this processor has no brand text";
    char first[processorTextSize] = {};
    // Exactly the first brand leaf: 16 bytes of text, and zeros from there to the end.
    processorNameUpTo(first, 0x80000002u);
    EXPECT_EQ(std::string(full, 16), std::string(first, 16));
    EXPECT_EQ(std::string(processorTextSize - 16, '\0'),
              std::string(first + 16, sizeof first - 16));
}

using ReportTest = WorkFolderTest;

// The report block of writeReport for the values used below, at the given time.
std::string expectedBlock(const char* header) {
    // The grades follow from the sample counts: 12345 lies below the crypto bound, 678 gives 5950
    // / 10642 = 0 and so grade 1, and 91011 gives 453300 / 275339 = 1 and so grade 2. The
    // processor's two leading blanks are kept, not trimmed.
    const std::string sep = separator + "\r\n";
    return std::string(header) + "\r\n" + sep +
           "Foram realizadas 12345 operacoes de criptografia\r\n\r\n"
           "Foram realizadas 678 operacoes de escrita\r\n\r\n"
           "Foram realizadas 91011 operacoes de leitura\r\n\r\n" +
           sep + "RESULTADO FINAL:\r\n\r\n" + "Criptografia     NOTA: 1\r\n" +
           "Escrita          NOTA: 1\r\n" + "Leitura          NOTA: 2\r\n" + sep +
           "CONFIGURACOES:\r\n\r\n"
           "Nome do computador:        CAIXA-01\r\n"
           "Sistema Operacional:       WINDOWS 2 v6.1 b7601 \r\n"
           "Processador:         Intel(R) Pentium(R) 4\r\n"
           "Espaco total     (HD) =                 100 MB\r\n"
           "Espaco livre     (HD) =                   0 MB\r\n"
           "Espaco utilizado (HD) =                 100 MB\r\n"
           "Memoria total   (RAM) =                4096 MB\r\n"
           "Memoria livre   (RAM) =                1535 MB\r\n"
           "Tempo de Atividade    =    [1] Dia(s) 01:01:01\r\n" +
           sep + "\r\n";
}

// The result is not checked here; the caller compares the file's content. Free memory is one byte
// short of 1536 MB and must show as 1535, since sizes are rounded down.
void writeSampleReport(const BenchmarkRun& run) {
    const uint64_t megabyte = 1048576;
    // 100.9 MB in all and 0.9 MB free show as 100, 0 and 100 used.
    writeReport(12345, 678, 91011, "CAIXA-01", "WINDOWS 2 v6.1 b7601 ", "  Intel(R) Pentium(R) 4",
                943718, 100 * megabyte + 943718, 4096 * megabyte, 1536 * megabyte - 1, run);
}

// One run writes both reports with the clock moved in between, which shows that the date is taken
// per report and not fixed with the run. The 59 seconds of the first time must not round the
// minute up.
TEST_F(ReportTest, AppendsOneBlockPerReportAndKeepsWhatWasThere) {
    const BenchmarkRun run = testRun("Resultado_Benchmark.txt", uptimeFromTicks(90061000u));
    write("Resultado_Benchmark.txt", "earlier\r\n");
    testTime = localTime(2016, 8, 18, 14, 5, 59);
    writeSampleReport(run);
    testTime = localTime(2016, 11, 1, 9, 7, 0);
    writeSampleReport(run);
    EXPECT_EQ("earlier\r\n" + expectedBlock("v1.08 - 18/08/2016 14:05\r\n") +
                  expectedBlock("v1.08 - 01/11/2016 09:07\r\n"),
              read("Resultado_Benchmark.txt"));
}

// A failed write, flush or close, or a result file that cannot be opened: the
// report says so (false, with the failed call's error).
TEST_F(ReportTest, AReportThatCannotBeWrittenIsReportedAsSuch) {
    const struct {
        platform::FailingCall call;
        // A block consists of 24 writes, so 7 falls inside it and not on its first line.
        uint32_t after;
    } cases[] = {
        {platform::FailingCall::writeFile, 0},
        {platform::FailingCall::writeFile, 7},
        {platform::FailingCall::flushFile, 0},
        {platform::FailingCall::closeFile, 0},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that each case starts with its own set of faults.
        platform::FailingCalls faults;
        faults.fail(c.call, platform::errorDiskFull, c.after);
        bool written = writeReport(1, 2, 3, "PC", "WINDOWS", "CPU", 0, 0, 0, 0,
                                   testRun("Resultado_Benchmark.txt"));
        // Fetched before the expectations, whose own work could change the last error.
        uint32_t error = platform::lastError();
        EXPECT_FALSE(written) << static_cast<int>(c.call) << " after " << c.after;
        EXPECT_EQ(platform::errorDiskFull, error);
    }
    // The file left by the cases above has to go first, as a folder cannot be created under a name
    // in use. Opening a folder as the result file then fails for real, without a planted fault.
    std::filesystem::remove("Resultado_Benchmark.txt");
    std::filesystem::create_directory("Resultado_Benchmark.txt");
    EXPECT_FALSE(writeReport(1, 2, 3, "PC", "WINDOWS", "CPU", 0, 0, 0, 0,
                             testRun("Resultado_Benchmark.txt")));
    EXPECT_EQ(platform::errorAccessDenied, platform::lastError());
    EXPECT_TRUE(std::filesystem::is_empty("Resultado_Benchmark.txt"));
}

// ---- Another process holds the result file ------------------------------------
//
// The holder is this test program started again with the disabled test below
// selected: under Wine only a Wine process's sharing locks count.

constexpr const char* holderMark = "zv-hold-result";
// Initialized before main runs, so it is the folder from before any test changed it.
const std::filesystem::path startFolder = std::filesystem::current_path();

// The DISABLED_ prefix keeps this out of ordinary runs. The path is the argument after the mark,
// so the loop stops one short of the end; without a mark the test skips itself.
TEST(ResultHolder, DISABLED_HoldFileForAnotherTest) {
    const std::vector<std::string> arguments = ::testing::internal::GetArgvs();
    std::string file;
    for (size_t i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == holderMark) file = arguments[i + 1];
    if (file.empty()) GTEST_SKIP() << "only run as the helper of ResultFileHeldByAnotherProcess";
    // shareNone is what shuts the other process out. openExisting means that the starting test
    // must write the file first.
    platform::FileHandle held = platform::createFile(
        file.c_str(), platform::genericRead, platform::shareNone, platform::openExisting, 0);
    ASSERT_NE(held, platform::invalidFile);
    // The marker is created after the file is held, so its presence proves the hold. The wait ends
    // after 600 turns of 50 ms, about 30 seconds, in case the other side never removes it.
    const std::string ready = file + ".ready";
    platform::closeFile(platform::createFile(ready.c_str(), platform::genericWrite,
                                             platform::shareRead, platform::createAlways, 0));
    // Held until the test removes its mark.
    for (int i = 0;
         i < 600 && platform::fileAttributes(ready.c_str()) != platform::invalidFileAttributes; ++i)
        platform::sleepMilliseconds(50);
    platform::closeFile(held);
}

// The steps depend on their order: write the file, start the holder, wait for its marker, try the
// report, delete the marker, join. The content is read after the join, when the holder has let go
// of the file.
TEST_F(ReportTest, ResultFileHeldByAnotherProcessKeepsItsContent) {
    write("Resultado_Benchmark.txt", "earlier\r\n");
    const std::string path = windowsPath("Resultado_Benchmark.txt");
    // The program as started, before the test changed the current folder.
    const std::string self = ::testing::internal::GetArgvs().at(0);
    const char* arguments[] = {"--gtest_filter=ResultHolder.*", "--gtest_also_run_disabled_tests",
                               "--gtest_brief=1", holderMark, path.c_str()};
    bool started = false;
    uint32_t exitCode = 1;
    // Started from the folder the test program was started in, where its
    // path leads (the Linux layer reads a rooted path on the current drive).
    const std::filesystem::path workFolder = std::filesystem::current_path();
    std::filesystem::current_path(startFolder);
    // On its own thread so that this test can go on while the holder runs. The lambda refers to
    // local variables, which stay valid because the thread is joined before the test ends.
    std::thread holder(
        [&] { started = platform::runProgram(self.c_str(), arguments, 5, false, &exitCode); });
    const std::string readyMark = path + ".ready";
    bool ready = false;
    for (int i = 0; i < 600 && !ready; ++i) {
        ready = platform::fileAttributes(readyMark.c_str()) != platform::invalidFileAttributes;
        if (!ready) platform::sleepMilliseconds(50);
    }
    // Back before the report is written, because the result file's name is relative to the current
    // folder.
    std::filesystem::current_path(workFolder);
    bool written = true;
    uint32_t error = 0;
    if (ready) {
        // The waits of the retries are not what this test is about: the run's are none.
        written = writeReport(1, 2, 3, "PC", "WINDOWS", "CPU", 0, 0, 0, 0,
                              testRun("Resultado_Benchmark.txt"));
        // Taken before deleteFile, which could replace the last error.
        error = platform::lastError();
        platform::deleteFile(readyMark.c_str());
    }
    // Joined before the first ASSERT: leaving the function with the thread still running would end
    // the whole program. The join also makes it correct to read started here.
    holder.join();
    ASSERT_TRUE(ready) << "the holder never held the file";
    EXPECT_TRUE(started);
    EXPECT_FALSE(written);
    EXPECT_EQ(platform::errorSharingViolation, error);
    EXPECT_EQ("earlier\r\n", read("Resultado_Benchmark.txt"));
}

TEST_F(ReportTest, ConsoleShowsTheReportsGradeAndConfigurationLines) {
    testTime = localTime(2016, 8, 18, 14, 5, 0);
    testing::internal::CaptureStdout();
    ASSERT_EQ(
        0, showResults(700000, 5000, 100000, testRun("Resultado_Benchmark.txt", computeUptime())));
    std::string console = consoleText(testing::internal::GetCapturedStdout());

    std::string report = read("Resultado_Benchmark.txt");
    const std::string sep = separator + "\r\n";
    size_t from = report.find(sep + "RESULTADO FINAL:");
    ASSERT_NE(std::string::npos, from);
    ASSERT_EQ(0u, report.find("v1.08 - 18/08/2016 14:05\r\n\r\n" + sep +
                              "Foram realizadas 700000 operacoes de criptografia\r\n\r\n"));
    // The file's block closes with a separator and an empty line that the console does not print,
    // so they are cut off before the comparison. The date and count lines in front of the grades
    // are left out by starting at from.
    std::string tail = sep + "\r\n";
    ASSERT_EQ(report.size() - tail.size(), report.rfind(tail));
    EXPECT_EQ(consoleText(report.substr(from, report.size() - tail.size() - from)), console);

    // 700000 is above the upper crypto bound. 5000 writes give 49170 / 10642 = 4 and so grade 5;
    // 100000 reads give 543190 / 275339 = 1 and so grade 2.
    EXPECT_NE(std::string::npos, console.find("Criptografia     NOTA: 10\n"
                                              "Escrita          NOTA: 5\n"
                                              "Leitura          NOTA: 2\n"));
    // The values depend on the machine, so just the layout is fixed. The processor may be empty,
    // unlike the computer name, and the final $ requires the uptime to be the last line.
    const std::regex lines(
        "Nome do computador:        [^\n]+\n"
        "Sistema Operacional:       WINDOWS [0-9]+ v[0-9]+\\.[0-9]+ b[0-9]+ [^\n]*\n"
        "Processador:       [^\n]*\n"
        "Espaco total     \\(HD\\) =        [ 0-9]{12} MB\n"
        "Espaco livre     \\(HD\\) =        [ 0-9]{12} MB\n"
        "Espaco utilizado \\(HD\\) =        [ 0-9]{12} MB\n"
        "Memoria total   \\(RAM\\) =        [ 0-9]{12} MB\n"
        "Memoria livre   \\(RAM\\) =        [ 0-9]{12} MB\n"
        "Tempo de Atividade    =    \\[[0-9]+\\] Dia\\(s\\) [0-9]{2}:[0-5][0-9]:[0-5][0-9]\n$");
    EXPECT_TRUE(std::regex_search(console, lines)) << console;
}

}  // namespace
