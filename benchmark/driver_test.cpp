#include "benchmark/driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "benchmark/report.h"
#include "benchmark/test_folder.h"
#include "common/clock.h"
#include "platform/platform.h"

namespace {

using benchmarktest::consoleText;
using benchmarktest::localTime;
using benchmarktest::WorkFolderTest;
namespace fs = std::filesystem;

const std::string banner =
    "\n======================================================================"
    "\n========== BenchMark - Teste de Performance para o Zelvo ============";
const std::string packerBannerLine =
    "\n======== ZVZipLog - Compactador de arquivos de log do Zelvo =========";

std::string captured(void (*print)()) {
    testing::internal::CaptureStdout();
    print();
    return testing::internal::GetCapturedStdout();
}

TEST(ProgressTest, DotsThenBackspacesBackToTheFirstDot) {
    EXPECT_EQ("", captured([] { showProgress(0); }));
    EXPECT_EQ("", captured([] { showProgress(-3); }));
    EXPECT_EQ("...\b\b\b", captured([] { showProgress(3); }));
    EXPECT_EQ(std::string(150, '.') + std::string(150, '\b'), captured([] { showProgress(150); }));
}

TEST(ErrorMessageTest, EachCodeWithTheLastErrorAsUnsignedNumber) {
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
        "\nErro desconhecido...\n",
    };
    for (uint16_t code = 0; code <= 11; ++code) {
        testing::internal::CaptureStdout();
        platform::setLastError(0xFFFFFFFFu);
        printError(code);
        std::string shown = consoleText(testing::internal::GetCapturedStdout());
        std::string ansi = consoleText(expected[code]);
        // The Linux console shows the Windows-1252 "\xF3" as UTF-8.
        std::string utf8 = ansi;
        if (size_t at = utf8.find('\xF3'); at != std::string::npos) utf8.replace(at, 1, "\xC3\xB3");
        EXPECT_TRUE(shown == ansi || shown == utf8) << code << ": " << shown;
    }
}

TEST(PhaseTest, LabelDotsAndACountLineThatCoversThem) {
    int32_t count = 0;
    WriteCursor cursor = {0, 0};
    int32_t readIndex = 0;
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, runPhase(workloadCrypto, 1500, &count, &cursor, &readIndex));
    std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_GT(count, 0);
    EXPECT_EQ(consoleText("Executando criptografias (aguarde).\b\rForam realizadas " +
                          std::to_string(count) + " operacoes de criptografia\r\n\r\n"),
              consoleText(shown));
}

// What a whole run did, as the tests below look at it.
struct ProgramRun {
    int exitCode;
    std::string console;
    int keyWaits;
};

int keyWaits = 0;
void (*betweenPhases)(uint16_t kind) = nullptr;

ProgramRun runProgram(std::vector<const char*> arguments, uint32_t phaseLength = 30) {
    arguments.insert(arguments.begin(), "BenchMark");
    BenchmarkOptions options;
    options.phaseLength = phaseLength;
    options.waitForKey = [] { ++keyWaits; };
    options.afterPhase = betweenPhases;
    keyWaits = 0;
    testing::internal::CaptureStdout();
    int exitCode = benchmarkMain(static_cast<int>(arguments.size()), arguments.data(), options);
    ProgramRun run = {exitCode, consoleText(testing::internal::GetCapturedStdout()), keyWaits};
    return run;
}

class DriverTest : public WorkFolderTest {
  protected:
    void TearDown() override {
        betweenPhases = nullptr;
        WorkFolderTest::TearDown();
    }
};

TEST_F(DriverTest, ModeFromTheFirstArgumentOnlyWhenItIsExactlyZVZipLog) {
    // A work file that cannot be created ends each run at once, before any phase.
    fs::create_directory(workFile(3));
    fixCurrentTime(localTime(2016, 3, 9, 10, 0, 0));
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
        EXPECT_EQ(0, run.exitCode);
        EXPECT_EQ(c.packer ? 0 : 1, run.keyWaits);
        EXPECT_EQ(c.packer, packerMode);
        EXPECT_STREQ(c.packer ? "Resultado_Benchmark_160309.txt" : "Resultado_Benchmark.txt",
                     resultFileName);
    }
    EXPECT_TRUE(exists(workFile(2)));
    EXPECT_FALSE(exists("Resultado_Benchmark.txt"));
}

// The console of a successful run, from the banner's end to the end.
void expectCompleteRun(const ProgramRun& run, bool packer) {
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
    EXPECT_EQ(0u, report.find("v1.08 - "));
    for (int index = 0; index < workFileCount; ++index) EXPECT_FALSE(exists(workFile(index)));
}

TEST_F(DriverTest, PackerRunNamesTheFileByTheStartDateAndHeadsItWithTheReportDate) {
    fixCurrentTime(localTime(2016, 3, 9, 23, 59, 50));
    // Midnight passes during the run.
    betweenPhases = [](uint16_t kind) {
        if (kind == workloadRead) fixCurrentTime(localTime(2016, 3, 10, 0, 0, 20));
    };
    expectCompleteRun(runProgram({"ZVZipLog"}), true);
    betweenPhases = nullptr;
    fixCurrentTime(localTime(2016, 3, 9, 23, 59, 55));
    expectCompleteRun(runProgram({"ZVZipLog"}), true);

    std::string report = read("Resultado_Benchmark_160309.txt");
    EXPECT_FALSE(exists("Resultado_Benchmark_160310.txt"));
    EXPECT_EQ(0u, report.find("v1.08 - 10/03/2016 00:00\r\n"));
    EXPECT_NE(std::string::npos, report.find("\r\nv1.08 - 09/03/2016 23:59\r\n"));
    EXPECT_EQ(2u, countOf(report, "RESULTADO FINAL:"));
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(DriverTest, AWorkFileDeletedBeforeTheReadPhaseEndsTheRunWithCode3) {
    betweenPhases = [](uint16_t kind) {
        if (kind == workloadWrite) fs::remove("BENCHMARK7.txt");
    };
    ProgramRun run = runProgram({"ZVZipLog"});
    EXPECT_TRUE(endsWith(run.console,
                         "operacoes de escrita\n\nExecutando leituras (aguarde)"
                         "\nErro 2: Criacao do arquivo\n"))
        << run.console;
    EXPECT_EQ(0, run.exitCode);
    for (int index = 0; index < workFileCount; ++index)
        EXPECT_EQ(index != 7, exists(workFile(index))) << index;
    EXPECT_FALSE(exists(resultFileName));
}

TEST_F(DriverTest, AWorkFileThatCannotBeWipedEndsTheRunWithCode6) {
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
    EXPECT_EQ(0, run.exitCode);
    EXPECT_EQ(1, run.keyWaits);
    for (int index = 0; index < workFileCount; ++index)
        EXPECT_EQ(index >= 4, exists(workFile(index))) << index;
    EXPECT_FALSE(exists(resultFileName));
}

}  // namespace
