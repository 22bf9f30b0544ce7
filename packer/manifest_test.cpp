#include "packer/manifest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/clock.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"

namespace {

using testsupport::localTime;
using testsupport::TestMachine;

// Keeps empty parts, so n separators give n + 1 parts: "a\t\tb" cut at TAB gives "a", "" and "b".
// The column count below depends on that. The separator must not be empty, because the search
// moves on by its length.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos;
         start = at + separator.size())
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

TEST(Manifest, ATableOfRecordsWithArchiveEntries) {
    TestMachine machine;
    Manifest manifest;
    std::string program = "ZVZipLog", days = "7\tx";
    char* argv[] = {program.data(), days.data()};
    manifest.begin(2, argv, testsupport::clockAt(localTime(2016, 11, 18, 9, 30)));
    manifest.period(12, 11, 2016, 18, 11, 2016);
    manifest.component("servidor", "C:\\Zelvo\\Servidor", "log_ZVSERV_12");
    // Entries are named from the package folder's own name down: C:\Desk\log_ZVSERV_12\Log\a.log
    // becomes log_ZVSERV_12/Log/a.log, with forward slashes.
    manifest.packageRoot("C:\\Desk\\log_ZVSERV_12");
    manifest.taken("C:\\Desk\\log_ZVSERV_12\\Log\\a.log", 1234, 0x0A1B2C3Du,
                   localTime(2016, 11, 17, 8), "C:\\Zelvo\\Servidor\\Log\\a.log");
    // This file lies outside the package root, so its entry is the bare file name.
    manifest.taken("C:\\run\\Resultado_Benchmark_161118.txt", 99, 0, localTime(2016, 11, 18, 9),
                   "C:\\run\\Resultado_Benchmark_161118.txt");
    manifest.notTaken("C:\\Zelvo\\Servidor\\Log\\b.log", Omission::locked, 32);
    manifest.notTaken("C:\\Zelvo\\Servidor\\Log\\fifo.log", Omission::notOrdinary, 0);
    manifest.historyExport("C:\\Zelvo\\Servidor\\Data\\term_07.hst",
                           "C:\\Desk\\log_ZVSERV_12\\term07_ZV_160820_161118.txt", 3,
                           "dano no deslocamento 48: registro cortado");
    const char* arguments[] = {"a", "-ssw", "--", "x.zip", "dir"};
    manifest.archiverRun(arguments, 5, 0);

    char first[260];
    // The count covers both omissions, while the text describes only the first one recorded, with
    // its reason and error number.
    EXPECT_EQ(manifest.omissions(first, sizeof first), 2u);
    EXPECT_STREQ(first, "C:\\Zelvo\\Servidor\\Log\\b.log (bloqueado por outro programa, erro 32)");

    ASSERT_TRUE(manifest.write(machine.path("m.txt").c_str()));
    const std::string text = machine.readFile(machine.path("m.txt"));
    std::vector<std::string> lines = split(text, "\r\n");
    ASSERT_EQ(lines.back(), "");  // every line ends in CR LF
    lines.pop_back();
    EXPECT_EQ(lines[0], "tipo\tentrada\ttamanho\tdata\torigem\tdetalhe\terro");
    // Six TABs in each row, header included, keep the columns in place when fields are empty. As
    // the text was cut at CR LF, a line feed found inside a line would be one without its carriage
    // return.
    for (const std::string& line : lines) {
        EXPECT_EQ(split(line, "\t").size(), 7u) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos);
    }
    auto has = [&](const std::string& line) {
        for (const std::string& each : lines)
            if (each == line) return true;
        return false;
    };
    EXPECT_TRUE(has("execucao\tversao\t\t\t\tZVZipLog 18/Nov/2016\t"));
    // The kit's version as the build sets it, and the system the run was on:
    // every build's tests run on Wine (a prefix, or Wine itself).
    auto runFact = [&](const std::string& name) {
        // Finds the execucao row by its second column and returns detalhe, column 5 counted from
        // 0. Without such a row, "(none)" fails the checks below: it is not made of digits and
        // dots, and does not begin with "Wine ".
        for (const std::string& each : lines) {
            const std::vector<std::string> columns = split(each, "\t");
            if (columns[0] == "execucao" && columns[1] == name) return columns[5];
        }
        return std::string("(none)");
    };
    const std::string kit = runFact("versao do kit");
    // Accepts forms such as 1.2.3: at least five characters, digits and dots only, no dot at
    // either end.
    EXPECT_TRUE(kit.size() >= 5 && kit.find_first_not_of("0123456789.") == std::string::npos &&
                kit.front() != '.' && kit.back() != '.')
        << kit;
    EXPECT_EQ(runFact("sistema").compare(0, 5, "Wine "), 0) << runFact("sistema");
    EXPECT_NE(runFact("sistema").find(", prefixo "), std::string::npos) << runFact("sistema");
    // A TAB in an argument would break the table: it becomes a blank.
    EXPECT_TRUE(has("execucao\tcomando\t\t\t\tZVZipLog 7 x\t"));
    EXPECT_TRUE(has("execucao\tinicio\t\t\t\t18/11/2016 09:30:00\t"));
    EXPECT_TRUE(has("execucao\tperiodo\t\t\t\t12/11/2016 - 18/11/2016\t"));
    EXPECT_TRUE(has("componente\tlog_ZVSERV_12\t\t\tC:\\Zelvo\\Servidor\tservidor\t"));
    // The checksum is written as eight upper-case hexadecimal digits with leading zeros kept.
    EXPECT_TRUE(
        has("arquivo\tlog_ZVSERV_12/Log/a.log\t1234\t17/11/2016 08:00:00\t"
            "C:\\Zelvo\\Servidor\\Log\\a.log\tcrc32=0A1B2C3D\t"));
    EXPECT_TRUE(
        has("arquivo\tResultado_Benchmark_161118.txt\t99\t18/11/2016 09:00:00\t"
            "C:\\run\\Resultado_Benchmark_161118.txt\tcrc32=00000000\t"));
    // An omission recorded with error 0 still shows that 0 in the last column instead of a blank.
    EXPECT_TRUE(
        has("omitido\tC:\\Zelvo\\Servidor\\Log\\fifo.log\t\t\t\tnao e um arquivo comum\t0"));
    EXPECT_TRUE(
        has("exportacao\tlog_ZVSERV_12/term07_ZV_160820_161118.txt\t3\t\t"
            "C:\\Zelvo\\Servidor\\Data\\term_07.hst\tdano no deslocamento 48: registro "
            "cortado\t"));
    EXPECT_TRUE(has("compactador\t7za a -ssw -- x.zip dir\t\t18/11/2016 09:30:00\t\t\t0"));
}

// The archiver's arguments are the system's own paths (UTF-8 on Linux), and
// the masker's counts come in per file; the manifest stays Windows-1252.
TEST(Manifest, ArchiverPathsInWindows1252AndMaskedCounts) {
    TestMachine machine;
    Manifest manifest;
    const std::string desktop = machine.path("jo\xE3o\\\xC1rea de Trabalho");
    char archive[1040];
    ASSERT_TRUE(platform::nativePath((desktop + "\\x.zip").c_str(), archive, sizeof archive));
    std::string program = "ZVZipLog";
    char* argv[] = {program.data()};
    manifest.begin(1, argv, systemTime);
    manifest.packageRoot((desktop + "\\log_ZVSERV_12").c_str());
    const char* arguments[] = {"t", "--", archive};
    manifest.archiverRun(arguments, 3, 0);
    CardMaskCounts withKept{2, 1};
    withKept.keptBy(CardKept::accessKey) = 2;
    withKept.keptBy(CardKept::barcode) = 1;
    manifest.masked((desktop + "\\log_ZVSERV_12\\Log\\a.log").c_str(), withKept);
    manifest.masked((desktop + "\\log_ZVSERV_12\\Log\\b.log").c_str(), {0, 0});
    // Numbers only kept: a row, and no file among the masked ones.
    CardMaskCounts onlyKept;
    onlyKept.keptBy(CardKept::cnpj) = 1;
    manifest.masked((desktop + "\\log_ZVSERV_12\\Log\\c.log").c_str(), onlyKept);
    manifest.masked((desktop + "\\log_ZVSERV_12\\term07.txt").c_str(), {4, 0});
    // The way: given, or read from the copy's own name.
    manifest.masked((desktop + "\\log_ZVSERV_12\\Data\\term_07.hst").c_str(), {3, 0},
                    MaskWay::historyFile);
    manifest.masked((desktop + "\\log_ZVSERV_12\\term07_ZV_160820_161118.txt").c_str(), {1, 0});
    uint32_t files = 0;
    EXPECT_EQ(manifest.maskedCards(&files), 11u);
    EXPECT_EQ(files, 4u);

    ASSERT_TRUE(manifest.write(machine.path("m.txt").c_str()));
    const std::string text = machine.readFile(machine.path("m.txt"));
    // UTF-8 would spell these as 0xC3 and a second byte.
    EXPECT_EQ(text.find('\xC3'), std::string::npos);
    // Linux gives the prefix's path with "/", Windows the path itself.
    const size_t user = text.find("jo\xE3o");
    EXPECT_NE(user, std::string::npos);
    EXPECT_EQ(text.find("\xC1rea de Trabalho", user), user + 5);
    EXPECT_NE(text.find("\nmascarado\tlog_ZVSERV_12/Log/a.log\t\t\t\t"
                        "2 numero(s) de cartao e 1 trilha(s) mascarados modo=texto "
                        "mantidos chave_de_acesso=2 codigo_de_barras=1\t\r"),
              std::string::npos);
    EXPECT_NE(text.find("\nmascarado\tlog_ZVSERV_12/Log/c.log\t\t\t\t"
                        "0 numero(s) de cartao e 0 trilha(s) mascarados modo=texto "
                        "mantidos cnpj=1\t\r"),
              std::string::npos);
    EXPECT_EQ(text.find("b.log"), std::string::npos);
    EXPECT_NE(text.find("\nmascarado\tlog_ZVSERV_12/term07.txt\t\t\t\t"
                        "4 numero(s) de cartao e 0 trilha(s) mascarados modo=texto\t\r"),
              std::string::npos);
    EXPECT_NE(text.find("\nmascarado\tlog_ZVSERV_12/Data/term_07.hst\t\t\t\t"
                        "3 numero(s) de cartao e 0 trilha(s) mascarados modo=historico\t\r"),
              std::string::npos);
    EXPECT_NE(text.find("\nmascarado\tlog_ZVSERV_12/term07_ZV_160820_161118.txt\t\t\t\t"
                        "1 numero(s) de cartao e 0 trilha(s) mascarados modo=exportacao\t\r"),
              std::string::npos);
}

// What a row of a file left out says for each Windows error number: a number
// the packer has no reason for is a failed copy, in words, its number in the
// last column.
TEST(Manifest, OmissionRowByWindowsErrorNumber) {
    TestMachine machine;
    const struct {
        uint32_t error;
        const char* says;
    } cases[] = {
        {2, "falha na copia: arquivo nao encontrado"},
        {3, "falha na copia: caminho nao encontrado"},
        {5, "acesso negado"},
        {32, "bloqueado por outro programa"},
        {33, "bloqueado por outro programa"},
        {112, "falha na copia: disco cheio"},
        {206, "caminho longo demais"},
        {31, "falha na copia: falha do dispositivo"},
        {223, "falha na copia: arquivo grande demais para o sistema de arquivos do disco"},
        {1117, "falha na copia: erro de leitura ou gravacao no dispositivo"},
        {4242, "falha na copia: erro 4242 do sistema"},
    };
    Manifest manifest;
    for (const auto& row : cases) {
        const std::string path = "C:\\Zelvo\\Log\\e" + std::to_string(row.error) + ".log";
        manifest.notTaken(path.c_str(), omissionFor(row.error), row.error);
    }
    ASSERT_TRUE(manifest.write(machine.path("m.txt").c_str()));
    const std::string text = machine.readFile(machine.path("m.txt"));
    for (const auto& row : cases) {
        const std::string number = std::to_string(row.error);
        EXPECT_NE(text.find("\nomitido\tC:\\Zelvo\\Log\\e" + number + ".log\t\t\t\t" + row.says +
                            "\t" + number + "\r\n"),
                  std::string::npos)
            << number;
    }
}

}  // namespace
