/*
 * Runs the benchmark program in-process against captured standard output and a scratch folder, and
 * compares the console text, exit status and files left behind. Small tests first call the
 * progress dots, the error messages and a single phase directly. The whole-program tests go
 * through runProgram, which fills BenchmarkOptions with short phases, a settable clock and a
 * counted key wait, then returns a ProgramRun to check. Because the options take plain function
 * pointers, the hooks share state through globals: tickSequence, keyWaits, betweenPhases and
 * testTime must be set before the run that reads them.
 */
#include "benchmark/driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "benchmark/report.h"
#include "benchmark/test_folder.h"
#include "common/clock.h"
#include "platform/failures.h"
#include "platform/platform.h"

namespace {

using benchmarktest::consoleText;
using benchmarktest::localTime;
using benchmarktest::testClock;
using benchmarktest::testRun;
using benchmarktest::testTime;
using benchmarktest::WorkFolderTest;
namespace fs = std::filesystem;

// The part of the banner that both modes print. The mode test adds the version line, whose year
// comes from the test clock, and the closing rule itself.
const std::string banner =
    "\n======================================================================"
    "\n========== BenchMark - Teste de Performance para o Zelvo ============";
// Stands between the shared title and the version line, in packer mode alone.
const std::string packerBannerLine =
    "\n======== ZVZipLog - Compactador de arquivos de log do Zelvo =========";

// Takes a plain function pointer, so the lambdas passed in cannot capture anything. Google Test
// allows one stdout capture at a time, so print must not start another.
std::string captured(void (*print)()) {
    testing::internal::CaptureStdout();
    print();
    return testing::internal::GetCapturedStdout();
}

TEST(ProgressTest, DotsThenBackspacesBackToTheFirstDot) {
    // Zero and negative seconds must write nothing at all, not even an empty row of backspaces.
    EXPECT_EQ("", captured([] { showProgress(0); }));
    EXPECT_EQ("", captured([] { showProgress(-3); }));
    EXPECT_EQ("...\b\b\b", captured([] { showProgress(3); }));
    // 150 is more than showProgress's 64-character pieces: it is written as 64 + 64 + 22 dots,
    // then the same split of backspaces, and the joins must not show.
    EXPECT_EQ(std::string(150, '.') + std::string(150, '\b'), captured([] { showProgress(150); }));
}

TEST(ErrorMessageTest, EachCodeWithTheLastErrorAsUnsignedNumber) {
    // The index is the error code. Codes 0 and 12 lie just outside the known range of 1 to 11, so
    // both ends give the unknown-error text.
    const char* const expected[] = {
        "\nErro desconhecido...\n",
        "\nErro 4294967295: Flush\n",
        "\nErro 4294967295: Fechamento do arquivo\n",
        "\nErro 4294967295: Criacao do arquivo\n",
        "\nErro 4294967295: Escrita do arquivo\n",
        "\nErro 4294967295: Leitura do arquivo\n",
        "\nErro 4294967295: Delecao de arquivos\n",
        "\nErro 4294967295: Informar nome do computador\n",
        "\nErro 4294967295: Informar nome de Sistema Operacional\n",
        "\nErro 4294967295: Calculo de espaco livre em disco\n",
        "\nErro 4294967295: Calculo de mem\xF3ria RAM em disco\n",
        "\nErro 4294967295: Gravacao do resultado em Resultado_Benchmark.txt\n",
        "\nErro desconhecido...\n",
    };
    const BenchmarkRun run = testRun("Resultado_Benchmark.txt");
    for (uint16_t code = 0; code <= 12; ++code) {
        testing::internal::CaptureStdout();
        // Set after the capture has started, so that nothing the capture does can replace the
        // value before printError reads it. With all bits set, a signed format would show -1
        // instead of 4294967295.
        platform::setLastError(0xFFFFFFFFu);
        printError(code, run);
        std::string shown = consoleText(testing::internal::GetCapturedStdout());
        std::string ansi = consoleText(expected[code]);
        // The Linux console shows the Windows-1252 "\xF3" as UTF-8.
        std::string utf8 = ansi;
        // One byte becomes two. Only the memory message holds this byte, so for the others the
        // search fails and both accepted texts are the same.
        if (size_t at = utf8.find('\xF3'); at != std::string::npos) utf8.replace(at, 1, "\xC3\xB3");
        EXPECT_TRUE(shown == ansi || shown == utf8) << code << ": " << shown;
    }
}

TEST(PhaseTest, LabelDotsAndACountLineThatCoversThem) {
    int32_t count = 0;
    WriteCursor cursor = {0, 0};
    int32_t readIndex = 0;
    testing::internal::CaptureStdout();
    // Runs on the real clock. A 1500 ms phase passes the 1000 ms mark but ends before 2000, so one
    // dot and one backspace are expected.
    ASSERT_EQ(0, runPhase(workloadCrypto, 1500, &count, &cursor, &readIndex));
    std::string shown = testing::internal::GetCapturedStdout();
    // The operation runs before the first time check, so even a very slow machine counts at least
    // one.
    EXPECT_GT(count, 0);
    // The count line has no padding and must be long enough by itself. Label and ten dots take 34
    // + 10 = 44 characters; the count line takes 43 plus the digits of the count, so a one-digit
    // count still covers them.
    EXPECT_EQ(consoleText("Executando criptografias (aguarde).\b\rForam realizadas " +
                          std::to_string(count) + " operacoes de criptografia\r\n\r\n"),
              consoleText(shown));
}

// The phase loop with a clock that gives the ticks of the row, one a reading:
// the first is the phase's start, the others follow each operation.
const uint32_t* tickSequence = nullptr;
// Has no end check: the last tick of a row must exceed the phase length, or the loop would read
// beyond the row.
uint32_t nextTick() {
    return *tickSequence++;
}

TEST(PhaseTest, EndsOnlyAfterTenSecondsHavePassedAndShowsEachNewSecond) {
    const struct Row {
        // In the wrapping row the start is 0xFFFFF000, and unsigned subtraction gives 4095, 8192
        // and 12288 ms: four dots, eight dots, then the end.
        std::vector<uint32_t> ticks;
        // One less than the number of ticks, since the first reading is the start and each later
        // one follows an operation.
        int32_t count;
        // Drawn from whole elapsed seconds, not from the number of operations: 999 ms draws
        // nothing and 3500 ms draws three dots. The tick that ends the phase draws none.
        std::string dots;
    } rows[] = {
        // Exactly 10000 ms goes on; above ends.
        {{0, 10000, 10001}, 2, "..........\b\b\b\b\b\b\b\b\b\b"},
        {{0, 9999, 10000, 20000}, 3, ".........\b\b\b\b\b\b\b\b\b..........\b\b\b\b\b\b\b\b\b\b"},
        // One slow operation: a count of 1 and no dots.
        {{0, 10001}, 1, ""},
        {{500, 60000}, 1, ""},
        // A multi-second operation draws several dots at once.
        {{0, 999, 3500, 10001}, 3, "...\b\b\b"},
        {{0, 1000, 2000, 5000, 10001}, 4, ".\b..\b\b.....\b\b\b\b\b"},
        // The tick counter wraps during the phase.
        {{0xFFFFF000u, 0xFFFFFFFFu, 0x00001000u, 0x00002000u},
         3,
         "....\b\b\b\b........\b\b\b\b\b\b\b\b"},
    };
    for (const Row& row : rows) {
        int32_t count = 0;
        WriteCursor cursor = {0, 0};
        int32_t readIndex = 0;
        tickSequence = row.ticks.data();
        testing::internal::CaptureStdout();
        uint16_t code =
            runPhase(workloadCrypto, benchmarkPhaseLength, &count, &cursor, &readIndex, nextTick);
        std::string shown = testing::internal::GetCapturedStdout();
        EXPECT_EQ(0, code);
        EXPECT_EQ(row.count, count) << row.ticks.back();
        // The pointer must stop exactly at the row's end, which proves one clock reading at the
        // start and one per operation. An extra reading would shift every later tick.
        EXPECT_EQ(tickSequence, row.ticks.data() + row.ticks.size()) << "ticks left unread";
        EXPECT_EQ(
            consoleText("Executando criptografias (aguarde)" + row.dots + "\rForam realizadas " +
                        std::to_string(row.count) + " operacoes de criptografia\r\n\r\n"),
            consoleText(shown));
    }
}

// What a whole run did, as the tests below look at it.
struct ProgramRun {
    int exitCode;
    std::string console;
    int keyWaits;
    BenchmarkRun started;  // mode, result file name and uptime as the run set them
};

// Global because waitForKey is a plain function pointer and its lambda cannot capture a local
// counter.
int keyWaits = 0;
// Copied into afterPhase by runProgram, so it must be set before the run starts. Null means no
// hook.
void (*betweenPhases)(uint16_t kind) = nullptr;

// Runs benchmarkMain once with the given arguments, which leave out the program name. The default
// phase of 30 ms keeps a run short on the real clock; tests that need a certain number of
// operations pass their own ticks.
ProgramRun runProgram(std::vector<const char*> arguments, uint32_t phaseLength = 30,
                      TickSource ticks = platform::tickCount) {
    // The mode is read from argv[1], so argv[0] has to be filled. An empty list then gives argc 1
    // and the interactive mode.
    arguments.insert(arguments.begin(), "BenchMark");
    BenchmarkOptions options;
    options.phaseLength = phaseLength;
    options.tickCount = ticks;
    options.waitForKey = [] { ++keyWaits; };
    options.afterPhase = betweenPhases;
    options.now = testClock;
    // Reset here so that the count covers this run alone when a test runs the program several
    // times.
    keyWaits = 0;
    BenchmarkRun started;
    testing::internal::CaptureStdout();
    int exitCode =
        benchmarkMain(static_cast<int>(arguments.size()), arguments.data(), options, &started);
    // started was filled before the banner was printed, so its mode and file name are valid for
    // failed runs too.
    ProgramRun run = {exitCode, consoleText(testing::internal::GetCapturedStdout()), keyWaits,
                      started};
    return run;
}

class DriverTest : public WorkFolderTest {
  protected:
    // Clears the hook even when a failed ASSERT leaves a test early; otherwise the next test's run
    // would call it.
    void TearDown() override {
        betweenPhases = nullptr;
        WorkFolderTest::TearDown();
    }
};

TEST_F(DriverTest, ModeFromTheFirstArgumentOnlyWhenItIsExactlyZVZipLog) {
    // A work file that cannot be created ends each run at once, before any phase.
    fs::create_directory(workFile(3));
    // The start date supplies both the 2016 in the banner and the 160309 in the packer's file
    // name.
    testTime = localTime(2016, 3, 9, 10, 0, 0);
    const struct {
        std::vector<const char*> arguments;
        bool packer;
    } cases[] = {
        {{}, false},
        {{"zvziplog"}, false},
        {{"ZVZipLogs"}, false},
        {{"other", "ZVZipLog"}, false},
        {{"ZVZipLog"}, true},
        {{"ZVZipLog", "7", "more"}, true},
    };
    // 5 is the Windows code for access denied, here because a folder already has the work file's
    // name.
    const std::string message = "\nErro 5: Criacao do arquivo\n";
    for (const auto& c : cases) {
        ProgramRun run = runProgram(c.arguments);
        std::string expected =
            banner + (c.packer ? packerBannerLine : "") +
            "\n============================ v1.08 - 2016 "
            "============================"
            "\n======================================================================"
            "\n\n" +
            message + (c.packer ? "" : "\n\nPressione qualquer tecla para sair.");
        EXPECT_EQ(expected, run.console);
        EXPECT_EQ(benchmarkCreateFailed, run.exitCode);
        // The packer starts the program unattended, so a key wait in that mode would hang it.
        EXPECT_EQ(c.packer ? 0 : 1, run.keyWaits);
        EXPECT_EQ(c.packer, run.started.packerMode);
        EXPECT_STREQ(c.packer ? "Resultado_Benchmark_160309.txt" : "Resultado_Benchmark.txt",
                     run.started.resultFileName);
    }
    // The work files created before the failure went again.
    for (int index = 0; index < workFileCount; ++index)
        EXPECT_EQ(index == 3, exists(workFile(index))) << index;
    // The run ended before showResults, so no report may exist.
    EXPECT_FALSE(exists("Resultado_Benchmark.txt"));
}

// The console of a successful run, from the banner's end to the end.
void expectCompleteRun(const ProgramRun& run, bool packer) {
    // Starts at the banner's last rule, since the banner has its own test. Counts must be nonzero,
    // while a score may be 0 because the phases are so short. The dots are optional: a 30 ms phase
    // normally draws none.
    std::string pattern =
        "=\n\n"
        "Executando criptografias \\(aguarde\\)[.\b]*\rForam realizadas [1-9][0-9]* operacoes de "
        "criptografia\n\n"
        "Executando escritas \\(aguarde\\)[.\b]*\rForam realizadas [1-9][0-9]* operacoes de "
        "escrita\n\n"
        "Executando leituras \\(aguarde\\)[.\b]*\rForam realizadas [1-9][0-9]* operacoes de "
        "leitura\n\n"
        "-{69}\nRESULTADO FINAL:\n\n"
        "Criptografia     NOTA: [0-9]+\nEscrita          NOTA: [0-9]+\n"
        "Leitura          NOTA: [0-9]+\n"
        "-{69}\nCONFIGURACOES:\n\n"
        "Nome do computador: [^\n]*\nSistema Operacional: [^\n]*\nProcessador: [^\n]*\n"
        "(Espaco [^\n]* MB\n){3}(Memoria [^\n]* MB\n){2}"
        "Tempo de Atividade    =    [^\n]*\n";
    if (!packer) pattern += "\n\nPressione qualquer tecla para sair\\.";
    EXPECT_TRUE(std::regex_search(run.console, std::regex(pattern + "$"))) << run.console;
    EXPECT_EQ(0, run.exitCode);
    EXPECT_EQ(packer ? 0 : 1, run.keyWaits);
}

size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(DriverTest, InteractiveRunsAppendTheirReportsToOneFile) {
    for (int run = 0; run < 2; ++run) expectCompleteRun(runProgram({}), false);
    std::string report = read("Resultado_Benchmark.txt");
    EXPECT_EQ(2u, countOf(report, "RESULTADO FINAL:"));
    // The first report starts the file directly, with no blank line before its version header.
    EXPECT_EQ(0u, report.find("v1.08 - "));
    for (int index = 0; index < workFileCount; ++index) EXPECT_FALSE(exists(workFile(index)));
}

TEST_F(DriverTest, PackerRunNamesTheFileByTheStartDateAndHeadsItWithTheReportDate) {
    testTime = localTime(2016, 3, 9, 23, 59, 50);
    // Midnight passes during the run.
    betweenPhases = [](uint16_t kind) {
        if (kind == workloadRead) testTime = localTime(2016, 3, 10, 0, 0, 20);
    };
    expectCompleteRun(runProgram({"ZVZipLog"}), true);
    // Without this the second run would also jump to 10 March and its header would carry the wrong
    // date.
    betweenPhases = nullptr;
    // Same start day as the first run, so the second report is appended to the same file.
    testTime = localTime(2016, 3, 9, 23, 59, 55);
    expectCompleteRun(runProgram({"ZVZipLog"}), true);

    std::string report = read("Resultado_Benchmark_160309.txt");
    EXPECT_FALSE(exists("Resultado_Benchmark_160310.txt"));
    // The name keeps the start date, but the header reads the clock again after the phases, when
    // midnight has passed.
    EXPECT_EQ(0u, report.find("v1.08 - 10/03/2016 00:00\r\n"));
    EXPECT_NE(std::string::npos, report.find("\r\nv1.08 - 09/03/2016 23:59\r\n"));
    EXPECT_EQ(2u, countOf(report, "RESULTADO FINAL:"));
}

bool endsWith(const std::string& text, const std::string& end) {
    // The size check comes first because the unsigned subtraction would wrap for a shorter text
    // and compare would throw.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(DriverTest, AWorkFileDeletedBeforeTheReadPhaseEndsTheRunWithCode3) {
    betweenPhases = [](uint16_t kind) {
        if (kind == workloadWrite) fs::remove("BENCHMARK7.txt");
    };
    // A millisecond a reading: the phases reach the eighth file on any machine.
    ProgramRun run = runProgram({"ZVZipLog"}, 30, [] {
        // Static keeps the lambda captureless, and the count runs on from phase to phase, which is
        // harmless because each phase subtracts its own start. Elapsed time reaches 31 after the
        // 31st operation and ends the phase.
        static uint32_t now = 0;
        return now++;
    });
    // The message follows the label directly: a failed phase prints no count line. 2 is the
    // Windows code for file not found.
    EXPECT_TRUE(endsWith(run.console,
                         "operacoes de escrita\n\nExecutando leituras (aguarde)"
                         "\nErro 2: Criacao do arquivo\n"))
        << run.console;
    EXPECT_EQ(benchmarkCreateFailed, run.exitCode);
    // The cleanup must also cope with the file that the hook already removed.
    for (int index = 0; index < workFileCount; ++index) EXPECT_FALSE(exists(workFile(index)));
    EXPECT_FALSE(exists(run.started.resultFileName));
}

TEST_F(DriverTest, AWorkFileThatCannotBeWipedEndsTheRunWithCode6) {
    // Write permission goes after the read phase, so the three phases succeed and the failure
    // falls in the final deletion.
    betweenPhases = [](uint16_t kind) {
        if (kind == workloadRead)
            fs::permissions(
                "BENCHMARK4.txt",
                fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                fs::perm_options::remove);
    };
    ProgramRun run = runProgram({});
    EXPECT_TRUE(endsWith(run.console,
                         "operacoes de leitura\n\n\nErro 5: Delecao de arquivos\n"
                         "\n\nPressione qualquer tecla para sair."))
        << run.console;
    EXPECT_EQ(benchmarkDeleteFailed, run.exitCode);
    EXPECT_EQ(1, run.keyWaits);
    // The other nine are deleted all the same.
    for (int index = 0; index < workFileCount; ++index)
        EXPECT_EQ(index == 4, exists(workFile(index))) << index;
    EXPECT_FALSE(exists(run.started.resultFileName));
}

// A call that fails in a phase or in a configuration query ends the run with
// its code as the exit status, shows the call's error, removes the work files
// and leaves the result file as it was.
TEST_F(DriverTest, EveryFailureEndsWithItsCodeAndNoWorkFilesLeft) {
    using platform::FailingCall;
    const struct Row {
        FailingCall call;
        // Counted from the start of the run: closeFile with 15 lets the ten closes of the creation
        // and five more in the write phase succeed, then fails the next one.
        uint32_t after;  // successful calls before the one that fails
        uint32_t error;
        uint16_t code;
        const char* lastGoodLine;  // what the console shows before the message
        const char* message;
    } rows[] = {
        {FailingCall::flushFile, 3, 112, 1, "Executando escritas (aguarde)", "Flush"},
        // The ten closes of the work file creation come first.
        {FailingCall::closeFile, 15, 6, 2, "Executando escritas (aguarde)",
         "Fechamento do arquivo"},
        {FailingCall::writeFile, 0, 112, 4, "Executando escritas (aguarde)", "Escrita do arquivo"},
        {FailingCall::writeFile, 20, 112, 4, "Executando escritas (aguarde)", "Escrita do arquivo"},
        {FailingCall::readFile, 5, 23, 5, "Executando leituras (aguarde)", "Leitura do arquivo"},
        {FailingCall::computerName, 0, 6, 7, "CONFIGURACOES:\n\n", "Informar nome do computador"},
        {FailingCall::osVersion, 0, 6, 8,
         "Nome do computador: ", "Informar nome de Sistema Operacional"},
        {FailingCall::diskFreeSpace, 0, 21, 9, "Processador: ", "Calculo de espaco livre em disco"},
        {FailingCall::memoryStatus, 0, 8, 10,
         "Espaco utilizado (HD) = ", "Calculo de mem\xF3ria RAM em disco"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        write("Resultado_Benchmark.txt", "earlier\r\n");
        // The inner scope ends the life of faults before the checks below read files themselves.
        ProgramRun run = [&] {
            platform::FailingCalls faults;
            faults.fail(row.call, row.error, row.after);
            // A millisecond a reading: 30 operations a phase, whatever the machine's speed.
            return runProgram({}, 30, [] {
                static uint32_t now = 0;
                return now++;
            });
        }();

        EXPECT_EQ(row.code, run.exitCode);
        std::string message = "\nErro " + std::to_string(row.error) + ": " + row.message + "\n";
        std::string utf8 = message;
        if (size_t at = utf8.find('\xF3'); at != std::string::npos) utf8.replace(at, 1, "\xC3\xB3");
        std::string end = "\n\nPressione qualquer tecla para sair.";
        // The Linux console shows the Windows-1252 "\xF3" as UTF-8.
        if (!endsWith(run.console, message + end)) message = utf8;
        bool endsWithMessage = endsWith(run.console, message + end);
        EXPECT_TRUE(endsWithMessage) << run.console;
        // Nothing between the last good line (and its dots, or its value) and the message.
        size_t last = run.console.rfind(row.lastGoodLine);
        // Must stop the test here: adding a length to npos would wrap and give a meaningless
        // position.
        ASSERT_NE(std::string::npos, last) << run.console;
        size_t goodEnd = last + std::strlen(row.lastGoodLine);
        std::string between =
            run.console.substr(goodEnd, run.console.size() - message.size() - end.size() - goodEnd);
        // A configuration value ends its own line, so one line break is allowed. Any other left
        // over means that a further line was printed before the error.
        if (!between.empty() && between.back() == '\n') between.pop_back();
        EXPECT_EQ(std::string::npos, between.find('\n')) << between;
        for (int index = 0; index < workFileCount; ++index)
            EXPECT_FALSE(exists(workFile(index))) << index;
        EXPECT_EQ("earlier\r\n", read("Resultado_Benchmark.txt"));
    }
}

// A folder named like the result file: the whole run's work cannot be saved,
// and the console and the exit status say so.
TEST_F(DriverTest, AResultThatCannotBeSavedIsSaidAndEndsWithCode11) {
    testTime = localTime(2016, 11, 18, 10, 0, 0);
    // The date in the folder's name must match testTime, or the run would save its report under
    // another name and succeed.
    fs::create_directory("Resultado_Benchmark_161118.txt");
    ProgramRun run = runProgram({"ZVZipLog"});
    // The results are still shown on the console, so the figures are not lost with the file.
    EXPECT_NE(std::string::npos, run.console.find("Tempo de Atividade"));
    EXPECT_TRUE(endsWith(run.console,
                         "\nErro 5: Gravacao do resultado em Resultado_Benchmark_161118.txt\n"))
        << run.console;
    EXPECT_EQ(benchmarkReportFailed, run.exitCode);
    for (int index = 0; index < workFileCount; ++index) EXPECT_FALSE(exists(workFile(index)));
    EXPECT_TRUE(fs::is_empty("Resultado_Benchmark_161118.txt"));
}

}  // namespace
