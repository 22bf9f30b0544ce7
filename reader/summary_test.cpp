/*
 * Checks the bundle summary from end to end: manifest rows, a history file and a benchmark text
 * are built as strings, zipped, opened through the reader and summed up. Most tests start from the
 * same shop fixture, change one part of it and then look at the summary's fields, its flag texts
 * or the console text. The expected numbers are worked out by hand from that fixture, so a changed
 * row, record or default limit shifts the results of several tests at once. Expected texts are
 * Windows-1252 bytes, written as hex escapes where a letter has an accent.
 */
#include "reader/summary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/shown_text.h"
#include "reader/summary_console.h"
#include "tests/support/test_machine.h"
#include "tests/support/zip_builder.h"
#include "tools/history_writer.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using testsupport::TestMachine;
using testsupport::ZipEntrySpec;
using testsupport::zipOf;

// One manifest line: seven tab-separated columns ended by CRLF. Columns left out stay as empty
// strings between their tabs, so the later ones keep their place.
std::string row(const std::string& kind, const std::string& entry, const std::string& size = "",
                const std::string& date = "", const std::string& source = "",
                const std::string& detail = "", const std::string& error = "") {
    return kind + "\t" + entry + "\t" + size + "\t" + date + "\t" + source + "\t" + detail + "\t" +
           error + "\r\n";
}

// The header line goes first and each row brings its own line end, so rows can be added, dropped
// or inserted freely before this call.
std::string manifestOf(const std::vector<std::string>& rows) {
    std::string text = std::string(manifestHeader) + "\r\n";
    for (const std::string& each : rows) text += each;
    return text;
}

// The rows of a run over three days, 14 to 16/11/2016, with what a newer
// packer adds (kit version, system, networks, CRCs).
std::vector<std::string> shopRows() {
    // The tests count on these rows: five files, five omissions under two reasons, three masking
    // rows of which two masked something, and one archiver run that ended with 1. Some dates of
    // last write lie far outside the period on purpose, to show that a day in the file name goes
    // before them. The position of the rows matters too, since one test inserts its own by index.
    return {
        row("execucao", "versao", "", "", "", "ZVZipLog 18/Nov/2016"),
        row("execucao", "versao do kit", "", "", "", "1.0.0"),
        row("execucao", "comando", "", "", "", "ZVZipLog.exe 3"),
        row("execucao", "inicio", "", "", "", "16/11/2016 18:00:00"),
        row("execucao", "computador", "", "", "", "LOJA-07"),
        row("execucao", "sistema", "", "", "", "Windows XP 5.1"),
        row("execucao", "periodo", "", "", "", "14/11/2016 - 16/11/2016"),
        row("componente", "log_ZVSERV_12", "", "", "C:\\Zelvo\\Servidor", "servidor"),
        row("componente", "log_ZVCli_777", "", "", "C:\\Zelvo\\Cliente", "cliente"),
        row("rede", "1", "", "", "", "CIELO"),
        row("arquivo", "log_ZVSERV_12/Log/ZVServ_161114.log", "100", "20/12/2026 10:00:00", "C:\\x",
            "crc32=0000ABCD"),
        row("arquivo", "log_ZVSERV_12/Log/Trace_161114_1.txt", "50", "20/12/2026 10:00:00"),
        // No day in its name: its time of last write.
        row("arquivo", "log_ZVSERV_12/Log/PPfnc_servidor.log", "7", "16/11/2016 09:00:00"),
        row("arquivo", "log_ZVCli_777/Log/20161115.F00", "30", "01/01/2020 00:00:00"),
        row("arquivo", "log_ZVSERV_12/Data/term_01.hst", "999", "16/11/2016 09:00:00"),
        row("mascarado", "log_ZVSERV_12/Log/ZVServ_161114.log", "", "", "",
            "2 numero(s) de cartao e 1 trilha(s) mascarados modo=texto"),
        row("mascarado", "log_ZVSERV_12/Data/term_01.hst", "", "", "",
            "1 numero(s) de cartao e 0 trilha(s) mascarados modo=historico "
            "mantidos chave_de_acesso=2 codigo_de_barras=1"),
        // Numbers only kept: no masked file.
        row("mascarado", "log_ZVSERV_12/Log/Trace_161114_1.txt", "", "", "",
            "0 numero(s) de cartao e 0 trilha(s) mascarados modo=texto mantidos chave_de_acesso=1"),
        row("omitido", "C:\\Zelvo\\Servidor\\Log\\<script>a.log", "", "", "",
            "bloqueado por outro programa", "32"),
        row("omitido", "C:\\Zelvo\\Servidor\\Log\\b.log", "", "", "",
            "bloqueado por outro programa", "32"),
        row("omitido", "C:\\Zelvo\\Servidor\\Log\\c.log", "", "", "",
            "bloqueado por outro programa", "32"),
        row("omitido", "C:\\Zelvo\\Servidor\\Log\\d.log", "", "", "",
            "bloqueado por outro programa", "32"),
        row("omitido", "C:\\Zelvo\\Cliente\\Log", "", "", "", "pasta nao encontrada", "3"),
        row("exportacao", "log_ZVSERV_12/term01_ZV_160818_161116.txt", "4", "",
            "C:\\Zelvo\\Servidor\\Data\\term_01.hst", "fim da cadeia"),
        row("anterior", "log_ZVSERV_12/Log/velho.log", "10", "", "", "mantida"),
        row("anterior", "ZVZipLog_Manifesto.txt", "10", "", "", "substituida nesta execucao"),
        row("compactador", "7za a x.zip log_ZVSERV_12", "", "16/11/2016 18:01:00", "", "", "1"),
        row("execucao", "fim", "", "", "", "16/11/2016 18:02:00"),
    };
}

// The date goes in as yymmddhhmmss: "161115103000" is 15/11/2016 at 10:30:00.
std::string dated(const std::string& when) {
    return historywriter::element(69, when);
}

// Four records: two on 15/11 (one ok, one undone), one outside the period
// and one without a date.
std::string shopHistory() {
    std::vector<historywriter::Record> records(4);
    // Networks, statuses and data are read by column. The first record is network 1, status 1, at
    // 10:30; the second is network 3, status 6, at 22:45; the third is dated 01/01/2015; the last
    // has status 18 and an element that holds no date.
    const uint8_t networks[] = {1, 3, 1, 1}, statuses[] = {1, 6, 1, 18};
    const std::string data[] = {dated("161115103000"), dated("161115224500"), dated("150101080000"),
                                historywriter::numberElement(3, 1)};
    for (size_t at = 0; at < records.size(); ++at) {
        records[at].networkIndex = networks[at];
        records[at].status = statuses[at];
        records[at].data = data[at];
    }
    return historywriter::historyFile(records);
}

// Only the cryptography grade and the free disk space vary. The other two grades stay at 10 and
// the default disk space is far above the 1024 MB of shopLimits, so a test meets just the
// benchmark flags it asks for.
std::string benchmarkText(int crypto, const char* diskFree = "77238") {
    return "v1.08 - 16/11/2016 18:00\r\n\r\n"
           "---------------------------------------------------------------------\r\n"
           "Foram realizadas 247613 operacoes de criptografia\r\n\r\n"
           "Foram realizadas 42625 operacoes de escrita\r\n\r\n"
           "Foram realizadas 708416 operacoes de leitura\r\n\r\n"
           "---------------------------------------------------------------------\r\n"
           "RESULTADO FINAL:\r\n\r\n"
           "Criptografia     NOTA: " +
           std::to_string(crypto) +
           "\r\n"
           "Escrita          NOTA: 10\r\n"
           "Leitura          NOTA: 10\r\n"
           "---------------------------------------------------------------------\r\n"
           "CONFIGURACOES:\r\n\r\n"
           "Nome do computador:        LOJA-07\r\n"
           "Espaco livre     (HD) =        " +
           diskFree +
           " MB\r\n"
           "Memoria livre   (RAM) =               23357 MB\r\n"
           "Tempo de Atividade    =    [0] Dia(s) 00:07:32\r\n"
           "---------------------------------------------------------------------\r\n\r\n";
}

// Limits that are all known: at least 5 for each grade, at least 1024 MB free and at most 20%
// failed. The true in each pair marks the limit as known; a default DeskLimits has none known,
// which the test of unknown thresholds uses.
DeskLimits shopLimits() {
    DeskLimits limits;
    limits.file = "C:\\Leitor\\ZVLeitor.ini";
    limits.fileFound = true;
    for (DeskLimit& grade : limits.grades) grade = {true, 5};
    limits.diskFreeMegabytes = {true, 1024};
    limits.failedPercent = {true, 20};
    return limits;
}

// A bundle of the given entries opened, its history files written out as
// the verification would, and summed up.
struct Summed {
    // Declared first and so destroyed last: the machine that holds the zip outlives the bundle and
    // the work folder.
    TestMachine machine;
    Bundle bundle;
    ReaderWorkFolder work;
    Verification verification;
    BundleSummary summary;

    // The checks in here are EXPECT, not ASSERT, because a fatal assertion returns from the
    // function and GoogleTest doesn't allow that in a constructor. A failed opening is therefore
    // reported and the constructor runs on.
    explicit Summed(const std::vector<ZipEntrySpec>& entries, DeskLimits limits = shopLimits(),
                    std::vector<CheckLine> lines = {}) {
        // The console text shows this file name in its first line, and a test compares it.
        const std::string path = machine.path("pacote.zip");
        machine.writeFile(path, zipOf(entries));
        EXPECT_EQ(openBundle(path.c_str(), &bundle), BundleOpening::opened);
        EXPECT_TRUE(work.make());
        // Must come before the move below, which takes the lines away: after it, lines.empty()
        // could no longer be relied on.
        verification.status = lines.empty() ? 0 : 1;
        verification.lines = std::move(lines);
        for (size_t at = 0; at < bundle.names.size(); ++at) {
            // Entries with "term_" in their names are taken as history files. Each is written out
            // and stored with its index in bundle.names, which ties the extracted file to its
            // entry.
            if (bundle.names[at].find("term_") == std::string::npos) continue;
            std::string file;
            EXPECT_EQ(work.extract(bundle, at, 1u << 20, &file), ZipDataError::none);
            verification.histories.push_back({at, file});
        }
        // Comes last, as it reads the bundle, the verification and the extracted files prepared
        // above.
        summary = summarizeBundle(bundle, verification, limits);
    }
};

// The default grade of 3 lies under the minimum of 5 and raises a flag. Tests that want no such
// flag build their bundle with 6.
std::vector<ZipEntrySpec> shopBundle(const std::string& benchmark = benchmarkText(3)) {
    return {{manifestName, manifestOf(shopRows())},
            {"log_ZVSERV_12/Data/term_01.hst", shopHistory()},
            {"Resultado_Benchmark_161116.txt", benchmark}};
}

// Joins subject and text and keeps the summary's order, so a whole list can be compared. The
// weight is left out, and a test that cares about it reads the flags themselves.
std::vector<std::string> flagTexts(const BundleSummary& summary) {
    std::vector<std::string> texts;
    for (const SummaryFlag& flag : summary.flags) texts.push_back(flag.about + ": " + flag.text);
    return texts;
}

TEST(Summary, TheRunWhatWasLeftOutAndTheMachine) {
    Summed shop(shopBundle());
    const BundleSummary& summary = shop.summary;
    EXPECT_EQ(summary.verdict, "Pacote inteiro (0 falha(s), 0 aviso(s))");
    EXPECT_EQ(summary.run.computer, "LOJA-07");
    EXPECT_EQ(summary.run.kitVersion, "1.0.0");
    EXPECT_EQ(summary.run.system, "Windows XP 5.1");
    ASSERT_EQ(summary.run.components.size(), 2u);
    // The number comes from the end of the package name, log_ZVSERV_12.
    EXPECT_EQ(summary.run.components[0].number, "12");
    EXPECT_EQ(summary.run.components[1].kind, "cliente");
    ASSERT_TRUE(summary.period.known);
    // Both ends count: 14, 15 and 16/11.
    EXPECT_EQ(summary.period.days(), 3u);

    const BundleContents& contents = summary.contents;
    EXPECT_EQ(contents.files, 5u);
    EXPECT_EQ(contents.omitted, 5u);
    ASSERT_EQ(contents.omissions.size(), 2u);
    EXPECT_EQ(contents.omissions[0].count, 4u);
    // Four paths share this reason, but the list of names to show stops at its limit; paths,
    // checked next, holds all four.
    EXPECT_EQ(contents.omissions[0].first.size(), omissionNamesShown);
    ASSERT_EQ(contents.omissions[0].paths.size(), 4u);  // every one, for the desk's catalogue
    EXPECT_EQ(contents.omissions[0].paths[3], "C:\\Zelvo\\Servidor\\Log\\d.log");
    // 2 from the log and 1 from the history file. The third masking row has 0 numbers and 0
    // tracks, so the masked files below stay at 2.
    EXPECT_EQ(contents.maskedNumbers, 3u);
    EXPECT_EQ(contents.maskedTracks, 1u);
    EXPECT_EQ(contents.maskedFiles, 2u);
    EXPECT_EQ(contents.earlierKept, 1u);
    EXPECT_EQ(contents.earlierReplaced, 1u);
    ASSERT_EQ(contents.archiverProblems.size(), 1u);

    ASSERT_EQ(summary.benchmark.found, BenchmarkFound::read);
    EXPECT_EQ(summary.benchmark.grades[0], 3);
    EXPECT_EQ(summary.benchmark.counts[2], 708416);
    EXPECT_EQ(summary.benchmark.diskFreeMegabytes, 77238);
    EXPECT_EQ(summary.benchmark.header, "v1.08 - 16/11/2016 18:00");

    const std::vector<std::string> flags = flagTexts(summary);
    // The order is part of the check. The server has logs for 14/11 by name and for 16/11 by last
    // write, so only 15/11 is silent; the client has only 15/11. The failed share is one of the
    // two records inside the period. Some literals are cut after an escape because a hex escape
    // swallows every hex digit that follows: without the cut, the "d" of "digo" or the "e" of "es"
    // would become part of the character.
    const std::vector<std::string> expected = {
        "coleta: 5 arquivo(s) ou pasta(s) deixados de fora: bloqueado por outro programa: 4 "
        "(C:\\Zelvo\\Servidor\\Log\\<script>a.log...); pasta nao encontrada: 1 "
        "(C:\\Zelvo\\Cliente\\Log)",
        "componente: pasta n\xE3o encontrada: cliente: C:\\Zelvo\\Cliente\\Log",
        "compactador: terminou com aviso (c\xF3"
        "digo 1)",
        "BenchMark: nota de criptografia 3, abaixo do m\xEDnimo 5",
        "transa\xE7\xF5"
        "es: 2 dia(s) do per\xEDodo sem transa\xE7\xE3o: 14/11/2016, 16/11/2016",
        "transa\xE7\xF5"
        "es: 50% com falha ou desfeitas (m\xE1ximo 20%), pelos status 6 (desfeita por erro): 1",
        "logs: servidor (log_ZVSERV_12): 1 dia(s) do per\xEDodo sem log: 15/11/2016",
        "logs: cliente (log_ZVCli_777): 2 dia(s) do per\xEDodo sem log: 14/11/2016, 16/11/2016",
        // A log last written years after the run: the machine's clock.
        "rel\xF3gio: o log mais recente (log_ZVSERV_12/Log/ZVServ_161114.log) \xE9 de "
        "20/12/2026, depois da data da execu\xE7\xE3o (16/11/2016)",
    };
    EXPECT_EQ(flags, expected);
}

TEST(Summary, TransactionsAreCountedFromTheHistoryRecords) {
    Summed shop(shopBundle());
    const BundleSummary& summary = shop.summary;
    const TransactionCounts& counts = summary.transactions;
    EXPECT_EQ(counts.files, 1u);
    // The four records split without overlap: two inside the period, one outside and one undated.
    EXPECT_EQ(counts.records, 4u);
    EXPECT_EQ(counts.inPeriod, 2u);
    EXPECT_EQ(counts.outsidePeriod, 1u);
    EXPECT_EQ(counts.undated, 1u);
    ASSERT_EQ(counts.perDay.size(), 3u);
    // The first index is the day, counted from 14/11, and the second the class of the status, in
    // the order of the console's line: pending, confirmed, undone or failed, in progress.
    EXPECT_EQ(counts.perDay[1][1], 1u);  // 15/11: one confirmed,
    EXPECT_EQ(counts.perDay[1][2], 1u);  // one undone
    // From the times 10:30 and 22:45 of the two records inside the period.
    EXPECT_EQ(counts.perHour[10], 1u);
    EXPECT_EQ(counts.perHour[22], 1u);
    EXPECT_EQ(summary.daysWithoutRecords, 2u);
    // Named by the manifest's "rede" rows; an index without one by its number.
    ASSERT_EQ(summary.networks.size(), 2u);
    EXPECT_EQ(summary.networks[0].name, "CIELO");
    EXPECT_EQ(summary.networks[1].name, "rede 3");
    // Status 18 is absent because its record has no date and the manifest gives a period, which
    // leaves status 6 as the only one that is not ok.
    ASSERT_EQ(summary.topNotOk.size(), 1u);
    EXPECT_EQ(summary.topNotOk[0].name, "6 (desfeita por erro)");
    EXPECT_EQ(summary.notOk, 1u);
}

// The flag counts what failed or was undone, by the status's class: never a
// success (confirmed by hand, successful without confirmation) or a
// transaction in progress; pending ones are said apart.
TEST(Summary, TheFailedShareCountsFailedStatusesOnly) {
    // Pairs each status with whether it should count as failed. 200 stands for a status outside
    // the run of 0 to 18 and is expected to count as failed.
    struct Case {
        uint8_t status;
        bool failed;
    } cases[] = {{1, false},  {2, false},  {3, false},  {7, false}, {9, false},
                 {14, false}, {15, false}, {17, false}, {0, false}, {4, true},
                 {5, true},   {6, true},   {8, true},   {10, true}, {11, true},
                 {12, true},  {13, true},  {16, true},  {18, true}, {200, true}};
    std::vector<historywriter::Record> records;
    uint64_t failed = 0;
    for (const Case& c : cases) {
        historywriter::Record record;
        record.status = c.status;
        // The same date for all records, so they differ only in status.
        record.data = dated("161115103000");
        records.push_back(record);
        failed += c.failed;
    }
    DeskLimits limits = shopLimits();
    // A known limit of 0 lets any failed share raise the flag, whose text is examined below.
    limits.failedPercent = {true, 0};
    // There is no manifest here, so no period either, and every record counts.
    Summed shop({{"log_ZVSERV_12/Data/term_01.hst", historywriter::historyFile(records)}}, limits);
    EXPECT_EQ(shop.summary.failed, failed);
    EXPECT_EQ(shop.summary.pending, 1u);
    std::string flag;
    for (const std::string& text : flagTexts(shop.summary))
        if (text.find("com falha ou desfeitas") != std::string::npos) flag = text;
    // Stops here when the flag is missing; searching an empty text would only add a confusing
    // failure for each status.
    ASSERT_FALSE(flag.empty());
    // 11 failed out of 20 give 55%, by whole-number division as in the expected text.
    EXPECT_THAT(flag, HasSubstr(std::to_string(failed * 100 / std::size(cases)) + "% com falha"));
    for (const Case& c : cases) {
        // Built in steps: GCC 12 warns wrongly on one expression (-Wrestrict).
        std::string named = " ";
        // The space before and the " (" after pin the whole number: " 1 (" is not found in " 11
        // (", so status 1 isn't mistaken for 11.
        named += std::to_string(c.status);
        named += " (";
        EXPECT_EQ(flag.find(named) != std::string::npos, c.failed) << int{c.status} << ": " << flag;
    }
    EXPECT_THAT(flag, HasSubstr("; pendentes, contadas \xE0 parte: 1"));
}

// The tunnel keeps its logs by turn, not by day: a day without one is no flag.
TEST(Summary, TheTunnelsLogsHaveNoSilentDays) {
    std::vector<std::string> rows = shopRows();
    // Index 9 is just after the two components, which makes this one the third in summary.logs.
    // The insertion below, at 10, puts its file right behind it.
    rows.insert(rows.begin() + 9,
                row("componente", "log_ZVSERV_12", "", "", "C:\\Welmar\\Tubrix", "Tubrix"));
    rows.insert(rows.begin() + 10,
                row("arquivo", "log_ZVSERV_12/Log_Tubrix/Tubrix.log", "80", "16/11/2016 09:00:00"));
    // The zip holds the manifest alone: the logs are counted from its rows, not from entries in
    // the zip.
    Summed shop({{manifestName, manifestOf(rows)}});
    ASSERT_EQ(shop.summary.logs.size(), 3u);
    EXPECT_EQ(shop.summary.logs[2].kind, "Tubrix");
    // The silent days are still counted, 14 and 15/11, as the one log was last written on 16/11.
    // Only the flag is held back.
    EXPECT_EQ(shop.summary.logs[2].silentDays, 2u);
    for (const std::string& flag : flagTexts(shop.summary))
        EXPECT_EQ(flag.find("Tubrix"), std::string::npos) << flag;
}

TEST(Summary, LogsByTheDayTheirNamesCarryOrTheirLastWrite) {
    Summed shop(shopBundle());
    const std::vector<ComponentLogs>& logs = shop.summary.logs;
    ASSERT_EQ(logs.size(), 2u);
    // Both names carry 14/11, which outweighs their last write in 2026; the sizes 100 and 50 make
    // the 150 bytes checked next.
    EXPECT_EQ(logs[0].perDay[0].files, 2u);  // ZVServ_161114, Trace_161114_1
    EXPECT_EQ(logs[0].perDay[0].bytes, 150u);
    // No day in the name, so the last write decides, and 16/11 is the third day of the period.
    EXPECT_EQ(logs[0].perDay[2].files, 1u);  // PPfnc_servidor.log, written on 16/11
    EXPECT_EQ(logs[0].silentDays, 1u);
    EXPECT_EQ(logs[1].perDay[1].files, 1u);  // 20161115.F00
    EXPECT_EQ(logs[0].total.files, 3u);      // the history file is no log

    int64_t day = 0;
    struct Case {
        const char* name;
        bool carries;
        const char* day;
    };
    // A day is read from six digits (yymmdd) or eight (yyyymmdd). It must exist, so 161131 is
    // refused for its 31 November, and the run of digits must have the right length, so the seven
    // of 1611181 give no day.
    for (const Case& c :
         {Case{"ZVServ_161118.log", true, "18/11/2016"},
          Case{"Trace_161118_1.txt", true, "18/11/2016"}, Case{"20161118.F00", true, "18/11/2016"},
          Case{"ZVCli_161131.log", false, ""},  // no such day
          Case{"x_1611181.log", false, ""}, Case{"PPfnc_servidor.log", false, ""},
          Case{"Tubrix.log.1", false, ""}}) {
        EXPECT_EQ(logDayFromName(c.name, &day), c.carries) << c.name;
        // The day is compared only when one was found; after a refusal the variable may still hold
        // the day of an earlier case.
        if (c.carries) {
            EXPECT_EQ(readerDayText(day), c.day) << c.name;
        }
    }
}

TEST(Summary, AnOlderBundleWithoutTheNewerRows) {
    std::vector<std::string> rows;
    // Drops the rows for the kit version, the system and the networks. The tabs around "sistema"
    // make it match a whole column, and the comparison at the start of the row tests the kind.
    for (const std::string& each : shopRows())
        if (each.find("versao do kit") == std::string::npos &&
            each.find("\tsistema\t") == std::string::npos && each.compare(0, 5, "rede\t") != 0)
            rows.push_back(each);
    // With no system row, the Wine prefix is what names the system.
    rows.push_back(row("execucao", "prefixo Wine", "", "", "", "/home/loja/.wine"));
    Summed older({{manifestName, manifestOf(rows)},
                  {"log_ZVSERV_12/Data/term_01.hst", shopHistory()},
                  {"Resultado_Benchmark_161116.txt", benchmarkText(6)}});
    EXPECT_EQ(older.summary.run.kitVersion, "");
    EXPECT_EQ(older.summary.run.system, "Wine (prefixo /home/loja/.wine)");
    // Network 1 has lost the row that named it, so it falls back to its index.
    EXPECT_EQ(older.summary.networks[0].name, "rede 1");
    EXPECT_THAT(summaryConsoleText(older.summary), HasSubstr("Vers\xE3o do kit: desconhecido\n"));
}

TEST(Summary, AClockThatLookedWrongIsAFlag) {
    std::vector<std::string> rows = shopRows();
    // The detail of this row is expected word for word at the end of the flag, after a fixed
    // introduction.
    rows.push_back(row("execucao", "relogio", "", "", "",
                       "o computador marca 01/01/2000 09:00:00; arquivo do Zelvo de 16/11/2016: "
                       "C:\\Zelvo\\Servidor\\Log\\ZVServ_161116.log"));
    Summed shop({{manifestName, manifestOf(rows)},
                 {"log_ZVSERV_12/Data/term_01.hst", shopHistory()},
                 {"Resultado_Benchmark_161116.txt", benchmarkText(6)}});
    const std::vector<std::string> flags = flagTexts(shop.summary);
    EXPECT_THAT(flags, ::testing::Contains(
                           "rel\xF3gio: o rel\xF3gio do computador parecia errado: o computador "
                           "marca 01/01/2000 09:00:00; arquivo do Zelvo de 16/11/2016: "
                           "C:\\Zelvo\\Servidor\\Log\\ZVServ_161116.log"));
}

TEST(Summary, ABundleWithoutManifestOrBenchmark) {
    Summed bare({{"log_ZVSERV_12/Data/term_01.hst", shopHistory()}});
    const BundleSummary& summary = bare.summary;
    EXPECT_FALSE(summary.hasManifest);
    // The period comes from the manifest, so without one there is no table by day, and no flag
    // about silent days is expected below.
    EXPECT_FALSE(summary.period.known);
    // Without a period every record counts.
    EXPECT_EQ(summary.transactions.counted, 4u);
    EXPECT_TRUE(summary.transactions.perDay.empty());
    // Here the undated record counts as well: statuses 6 and 18 make 2 of 4, again 50%, but now
    // both are named.
    const std::vector<std::string> expected = {
        "pacote: sem manifesto (ZVZipLog_Manifesto.txt)", "BenchMark: sem resultado no pacote",
        "transa\xE7\xF5"
        "es: 50% com falha ou desfeitas (m\xE1ximo 20%), pelos status 6 (desfeita por erro): 1, "
        "18 (falha na transa\xE7\xE3o): 1"};
    EXPECT_EQ(flagTexts(summary), expected);
    EXPECT_THAT(summaryConsoleText(summary), HasSubstr("Registros lidos: 4\n"));
}

TEST(Summary, ADamagedBenchmarkResultIsAFlag) {
    struct Case {
        std::string text;
        const char* why;
    };
    const std::string whole = benchmarkText(3);
    // One text has no final result at all. One is cut before "Escrita " with its capital, which
    // first appears in the grades, so the cryptography grade survives and the writing grade is
    // missing. The last has an 11, just past the highest grade.
    for (const Case& c :
         {Case{"lixo\r\n", "sem a linha RESULTADO FINAL"},
          Case{whole.substr(0, whole.find("Escrita ")),
               "nota de escrita ausente ou fora de 1 a 10"},
          Case{benchmarkText(11), "nota de criptografia ausente ou fora de 1 a 10"}}) {
        Summed shop(shopBundle(c.text));
        EXPECT_EQ(shop.summary.benchmark.found, BenchmarkFound::unreadable);
        EXPECT_EQ(shop.summary.benchmark.why, c.why);
        EXPECT_THAT(
            flagTexts(shop.summary),
            testing::Contains(std::string("BenchMark: resultado ileg\xEDvel (") + c.why + ")"));
    }
    // Two blocks: the last one is read; a huge file is read from its end.
    std::string twice = benchmarkText(2) + benchmarkText(8, "500");
    EXPECT_EQ(readBenchmarkText(twice).grades[0], 8);
    // 100000 characters of filler come before the block, and its grade of 7 must still be found.
    // The 500 MB are under the minimum of 1024, which raises the disk flag checked below.
    Summed big(shopBundle(std::string(100000, 'x') + "\r\n" + benchmarkText(7, "500")));
    EXPECT_EQ(big.summary.benchmark.grades[0], 7);
    EXPECT_THAT(flagTexts(big.summary),
                testing::Contains(
                    "BenchMark: espa\xE7o livre em disco 500 MB, abaixo do m\xEDnimo 1024 MB"));
}

TEST(Summary, UnknownThresholdsRaiseNoFlag) {
    // Only the path is set, so no limit is known and the file counts as not found.
    DeskLimits none;
    none.file = "C:\\Leitor\\ZVLeitor.ini";
    Summed shop(shopBundle(), none);
    // The grade of 3 and the failed share of 50% would both raise a flag under shopLimits.
    for (const std::string& flag : flagTexts(shop.summary)) {
        EXPECT_THAT(flag, Not(HasSubstr("nota de"))) << flag;
        EXPECT_THAT(flag, Not(HasSubstr("com falha ou desfeitas"))) << flag;
    }
    const std::string text = summaryConsoleText(shop.summary);
    // The value is still shown, with its minimum given as unknown.
    EXPECT_THAT(text, HasSubstr("Nota de criptografia: 3 (m\xEDnimo desconhecido)\n"));
    EXPECT_THAT(text, HasSubstr("Limites: " + shownPath("C:\\Leitor\\ZVLeitor.ini") +
                                " (n\xE3o encontrado"));
}

// The third line is a pass and must raise no flag: the 11 alerts in the console text are the
// shop's own nine plus the failure and the warning.
TEST(Summary, TheVerificationsFailuresAndWarningsComeFirst) {
    Summed shop(shopBundle(), shopLimits(),
                {{CheckResult::fail, "CRC de a.log difere"},
                 {CheckResult::warn, "sem SHA-256 para conferir"},
                 {CheckResult::pass, "manifesto lido"}});
    const BundleSummary& summary = shop.summary;
    EXPECT_EQ(summary.verdict, "Pacote com problemas (1 falha(s), 1 aviso(s))");
    // Guards the three index accesses below, which would read past the end of a shorter list.
    ASSERT_GE(summary.flags.size(), 3u);
    EXPECT_EQ(summary.flags[0].weight, FlagWeight::fail);
    EXPECT_EQ(summary.flags[1].weight, FlagWeight::warn);
    EXPECT_EQ(summary.flags[2].weight, FlagWeight::flag);
    const std::string text = summaryConsoleText(summary);
    // Finding it at position 0 means the console text begins with exactly these lines.
    EXPECT_EQ(
        text.find("Pacote: pacote.zip\nVeredito: Pacote com problemas (1 falha(s), 1 aviso(s))\n"
                  "\nAlertas (11):\n  FALHA verifica\xE7\xE3o: CRC de a.log difere\n"
                  "  AVISO verifica\xE7\xE3o: sem SHA-256 para conferir\n"),
        0u);
    EXPECT_THAT(text, HasSubstr("  Deixados de fora: 5\n    bloqueado por outro programa: 4\n"
                                "      C:\\Zelvo\\Servidor\\Log\\<script>a.log\n"));
    // The 4 masked are 3 card numbers plus 1 track. The 4 kept are 2 + 1 under the first
    // exception, merged from two rows, and 1 under the second.
    EXPECT_THAT(text,
                HasSubstr("  N\xFAmeros de cart\xE3o mascarados: 4 (1 trilha(s), em 2 arquivo(s))\n"
                          "  N\xFAmeros mantidos inteiros pelas exce\xE7\xF5"
                          "es: 4\n    chave_de_acesso: 3\n    codigo_de_barras: 1\n"));
    EXPECT_THAT(
        text,
        HasSubstr(
            "    15/11/2016: 2 (pendente 0, confirmada 1, desfeita ou falha 1, em curso 0)\n"));
    // These are days without transaction records, a separate matter from the days without logs.
    EXPECT_THAT(text, HasSubstr("  Dias do per\xEDodo sem registro: 2 (14/11/2016, 16/11/2016)\n"));
}

}  // namespace
