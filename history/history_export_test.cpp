/*
 * Checks the history export from its input files down to the written bytes. A fixture lays out a
 * data folder and a package folder on a test machine, history files are built from tagged
 * elements, exportHistory runs over them, and the resulting text is compared as a whole or column
 * by column. The amount, type-name and table tests call the helper functions directly, with at
 * most a reader loaded from memory. What the export reports comes back through callbacks whose
 * context pointer leads to a test's own vector or counter.
 */
#include "history/history_export.h"

#include <gtest/gtest.h>

#include <ctime>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/bounded.h"
#include "common/formatter.h"
#include "common/retry_open.h"
#include "history/history_reader.h"
#include "history/tag_shapes_testing.h"
#include "tests/support/test_machine.h"
#include "tools/history_writer.h"

namespace {

using historywriter::element;
using historywriter::numberElement;
using historywriter::Record;
using testsupport::TestMachine;

// Expected texts are written here in UTF-8 and turned into the Windows-1252
// bytes the export must write (every letter used is in Latin-1).
std::string windows1252(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // A lead byte of the form 110xxxxx opens a two-byte sequence: its low five bits and the
        // low six of the next byte make the code point. For "ç", C3 A7 gives 3 << 6 | 0x27 = 0xE7.
        // The result is cut to one byte, so a letter past U+00FF would come out wrong.
        if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            out += static_cast<char>((c & 0x1F) << 6 | (utf8[++i] & 0x3F));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// One export line: the fields, each followed by a TAB, and CR LF.
std::string lineOf(const std::vector<std::string>& fields) {
    // A wrong count is noted as a failure but the line is still built, so the comparison that
    // follows fails too. For headerLine this runs during static initialization, before any test
    // starts.
    EXPECT_EQ(fields.size(), 41u);
    std::string line;
    for (const std::string& field : fields) line += windows1252(field) + "\t";
    // The export ends its lines with a plain line feed on a stream opened in text mode, so the
    // file holds CR LF. Expected texts need the CR spelled out because they are compared with the
    // file's bytes.
    return line + "\r\n";
}

// Pads a partly given line to the full column count with empty strings, so a column a test leaves
// out is still checked, as empty. Values go in column order from the first; one beyond the 41st
// would be cut off by the resize.
std::vector<std::string> fields(std::initializer_list<std::string> first) {
    std::vector<std::string> all(first);
    all.resize(41);
    return all;
}

// The labels are spelled out again instead of being taken from historyColumnLabels, so a label
// changed or moved there by mistake makes the comparisons fail.
const std::string headerLine = lineOf({
    "data/hora",
    "status simpl.",
    "status",
    "term.",
    "indice da rede",
    "rede",
    "opera\u00e7\u00e3o",
    "cod. opera\u00e7\u00e3o",
    "tipo cart\u00e3o",
    "tipo financ.",
    "parcelas",
    "data pr\u00e9-datado",
    "nome cart\u00e3o",
    "moeda",
    "valor",
    "num. sequencial",
    "num. sess\u00e3o",
    "ref. local",
    "ref. host",
    "autoriz.",
    "data/hora orig.",
    "ref. local orig.",
    "ref. host orig.",
    "n\u00fam. l\u00f3gico",
    "c\u00f3d. estab.",
    "mensagem",
    "doc. fiscal",
    "valor original",
    "desconto (-)",
    "troco (+)",
    "solu\u00e7\u00e3o",
    "cod. checkout",
    "checkout",
    "conf. checkout",
    "dados adic. #1",
    "dados adic. #2",
    "dados adic. #3",
    "dados adic. #4",
    "n\u00famero de s\u00e9rie do crypto-head",
    "dados do evento",
    "hash",
});

// Makes the given elements the reader's current record without a history file or a walk, so one
// record can be looked at alone.
void load(HistoryReader& reader, const std::string& data) {
    loadCurrentRecord(reader, reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

// Takes the place of the default sleep between attempts at a held file, so the attempts follow one
// another without delay.
void noWait(uint32_t) {}

// Nothing to note of what the export skipped or wrote.
void ignoreSkipped(void*, const char*, HistorySkip, uint32_t) {}
void ignoreExported(void*, const char*, const char*, uint32_t, const char*, const CardMaskCounts&) {
}

// A server whose package folder is on the Desktop, exporting on 25 January
// 2016 with the history window starting on 27 October 2015.
class HistoryExport : public ::testing::Test {
  protected:
    // The folders must exist before a test writes into them. Of the network names, index 1 is an
    // ordinary one and 79 is the last of the 80 entries; the others stay empty because the array
    // is zero-initialized.
    void SetUp() override {
        desktop = machine.makeDesktop();
        packageDir = desktop + "\\log_ZVSERV_1234";
        machine.makeFolder(packageDir);
        exportFolder = packageDir;
        dataDir = machine.path("Data");
        machine.makeFolder(dataDir);
        copyBounded(networkNames[1], applicationNameCapacity, "REDECARD");
        copyBounded(networkNames[79], applicationNameCapacity, "ULTIMA");
    }
    // An export run as the packer starts it, without real waits for a held file.
    HistoryExportRequest request(HistoryExportReport report) const {
        // The request holds pointers into the fixture's strings and its name table, not copies. A
        // test that changes exportFolder must do so before calling this, and the fixture must
        // outlive the run.
        return {dataDir.c_str(), exportFolder.c_str(), {2015, 10, 27}, {2016, 1, 25}, &networkNames,
                report,          ElementIndexing::on,  noWait};
    }
    // Exports to the same paths on each call, so a test that compares two runs has to read the
    // first result before starting the second.
    void exportAll(ElementIndexing indexing = ElementIndexing::on) {
        HistoryExportRequest run = request({nullptr, ignoreSkipped, ignoreExported});
        run.indexing = indexing;
        exportHistory(run);
    }
    void writeHistory(unsigned terminal, const std::string& bytes) {
        char name[32];
        std::snprintf(name, sizeof name, "\\term_%02u.hst", terminal);
        machine.writeFile(dataDir + name, bytes);
    }
    // Builds the name from the two dates in request(): years are taken modulo 100, so 2015-10-27
    // to 2016-01-25 gives 151027_160125. The path uses packageDir, not exportFolder, so it doesn't
    // follow a test that redirects the export.
    std::string exportPath(unsigned terminal) const {
        char name[64];
        std::snprintf(name, sizeof name, "\\term%02u_ZV_151027_160125.txt", terminal);
        return packageDir + name;
    }

    TestMachine machine;
    std::string desktop, packageDir, dataDir, exportFolder;
    // The braces zero every name, so an index without a name of its own gives an empty column
    // rather than stray bytes.
    ApplicationNames networkNames{};
};

// Four records cover the column table: one without elements, one with nearly every column filled,
// one with lengths just off the accepted ones, and a cancellation with zero and cut-short values.
// Their expected lines show which input leaves a column empty and which is still written.
TEST_F(HistoryExport, WritesEveryFieldOfTheColumnTable) {
    Record empty;  // filler only: no element at all
    empty.networkIndex = 1;
    empty.status = 1;
    empty.data = std::string(4, '\0');

    // Network index 85 lies past the 80 names, so the index is written but the name stays empty.
    // The all-zero original date and reference (tags 77 and 75) also leave their columns empty,
    // while the amount 000001234567 becomes "12.345 67" and the discount 000000000150 becomes "-1
    // 50".
    Record sale;
    sale.networkIndex = 85;
    sale.status = 17;
    for (const std::string& each : {element(69, "160125143005"),
                                    numberElement(3, 1),
                                    numberElement(70, 1),
                                    numberElement(71, 3),
                                    numberElement(72, 3),
                                    element(74, "MASTERCARD"),
                                    numberElement(5, 986, 2),
                                    element(4, "000001234567"),
                                    numberElement(8, 123456, 4),
                                    numberElement(1, 42, 4),
                                    element(66, "123456"),
                                    element(67, "987654321012"),
                                    element(68, "A1B2C3"),
                                    element(77, "000000000000"),
                                    element(75, "000000"),
                                    element(79, "PV123456"),
                                    element(80, "012345678901234"),
                                    element(65, "TRANSACAO APROVADA"),
                                    element(6, "00001234"),
                                    element(81, "000001234567"),
                                    element(83, "000000000150"),
                                    element(82, "000000000005"),
                                    numberElement(10, 2),
                                    numberElement(18, 6),
                                    numberElement(11, 1),
                                    element(32, "LOJA 1"),
                                    element(33, "X"),
                                    element(34, "Y"),
                                    element(35, "Z"),
                                    element(50, "ABCDEFGHIJKLMNOP"),
                                    element(58, "EV1"),
                                    element(59, "HASH")})
        sale.data += each;

    // Values at the edges of what is accepted. An 11-digit date (tag 69) reads as 00/00/00 00:00,
    // but the 10-digit original date is enough for 25/01/16 14:30. A serial of 15 characters is
    // dropped where 16 are written; a 99-character message is written whole, while a 100-character
    // fiscal document leaves its column empty. Tab and line feed inside the card name pass
    // through.
    Record odd;
    odd.networkIndex = 0;
    odd.status = 200;
    for (const std::string& each :
         {element(69, "16012514300"), element(77, "1601251430"), element(73, "160301"),
          numberElement(3, 0), numberElement(72, 0), numberElement(70, 2), numberElement(71, 4),
          element(50, "ABCDEFGHIJKLMNO"), element(75, "123456"), element(76, "000042"),
          element(74, "CARD\tX\nY"), element(65, std::string(99, 'm')),
          element(6, std::string(100, 'f'))})
        odd.data += each;

    // Short dates are read as far as they go: "1603" gives 00/03/16 with the day as 00, and
    // "16012" gives 02/01/16 00:00, its lone day digit read as 02. A zero currency and a zero
    // amount give empty columns. The string is built with an explicit length because the serial
    // has a null byte inside.
    Record cancel;
    cancel.networkIndex = 79;
    cancel.status = 0;
    for (const std::string& each :
         {element(50, std::string("ABC\0EFGHIJKLMNOP", 16)), numberElement(3, 4),
          element(76, "000000001234"), numberElement(5, 0), element(4, "000000000000"),
          element(69, "991231235959"), element(73, "1603"), element(77, "16012")})
        cancel.data += each;

    // The records are given oldest first. The walk goes the other way, so the expected text below
    // lists them in reverse: cancel, odd, sale, empty.
    writeHistory(3, historywriter::historyFile({empty, sale, odd, cancel}));
    // Opening the export for writing must empty a file already there. If the old text stayed, it
    // would show up in the comparison of the whole file.
    machine.writeFile(exportPath(3), "left from an earlier run, longer than nothing");
    exportAll();

    std::vector<std::string> cancelLine = fields({"31/12/99 23:59",
                                                  "0",
                                                  "0 (pendente)",
                                                  "3",
                                                  "79",
                                                  "ULTIMA",
                                                  "CANC 000000001234",
                                                  "4",
                                                  "",
                                                  "",
                                                  "",
                                                  "00/03/16",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "02/01/16 00:00",
                                                  "",
                                                  "000000001234"});
    cancelLine[38] = "ABC";
    // Newest record first, as the walk meets them.
    const std::string expected =
        headerLine + lineOf(cancelLine) +
        lineOf(fields({"00/00/00 00:00",
                       "2",
                       "200 (??"
                       "?)",
                       "3",
                       "0",
                       "",
                       "OUTRO/ADM",
                       "0",
                       "2",
                       "4",
                       "",
                       "01/03/16",
                       "CARD\tX\r\nY",
                       "",
                       "",
                       "",
                       "",
                       "",
                       "",
                       "",
                       "25/01/16 14:30",
                       "123456",
                       "000042",
                       "",
                       "",
                       std::string(99, 'm')})) +
        lineOf({"25/01/16 14:30",
                "3",
                "17 (transa\u00e7\u00e3o em curso)",
                "3",
                "85",
                "",
                "VD CRED 3P LOJ",
                "1",
                "1",
                "3",
                "3",
                "",
                "MASTERCARD",
                "986",
                "12.345 67",
                "123456",
                "42",
                "123456",
                "987654321012",
                "A1B2C3",
                "",
                "",
                "",
                "PV123456",
                "012345678901234",
                "TRANSACAO APROVADA",
                "00001234",
                "12.345 67",
                "-1 50",
                "0 05",
                "2",
                "6",
                "TEF Dedicado",
                "1",
                "LOJA 1",
                "X",
                "Y",
                "Z",
                "ABCDEFGHIJKLMNOP",
                "EV1",
                "HASH"}) +
        lineOf(fields({"00/00/00 00:00", "1", "1 (ok)", "3", "1", "REDECARD", "OUTRO/ADM"}));
    EXPECT_EQ(machine.readFile(exportPath(3)), expected);
}

// Terminals 0 and 49 are the ends of the exported range, and 50 has a file just past it. Terminal
// 3 has no file and terminal 1 cannot be opened, so neither may leave an export behind or stop the
// terminals after it.
TEST_F(HistoryExport, ExportsTerminals0To49ThatCanBeOpened) {
    const std::string noRecord = historywriter::historyFile({});
    for (unsigned terminal : {0u, 1u, 2u, 49u, 50u}) writeHistory(terminal, noRecord);
    // Terminal 1 is held by someone else through every attempt.
    const std::string held = dataDir + "\\term_01.hst";
    // Opened with no sharing, so the export's own open of this file fails for as long as the
    // handle is kept. It is closed after the export, not before.
    platform::FileHandle holder = platform::createFile(
        held.c_str(), platform::genericRead, platform::shareNone, platform::openExisting, 0);
    ASSERT_NE(holder, platform::invalidFile);
    exportAll();
    platform::closeFile(holder);

    for (unsigned terminal : {0u, 2u, 49u}) {
        SCOPED_TRACE(terminal);
        // A history file without records still gets an export, which holds the header line alone.
        EXPECT_EQ(machine.readFile(exportPath(terminal)), headerLine);
    }
    for (unsigned terminal : {1u, 3u, 50u}) EXPECT_FALSE(machine.exists(exportPath(terminal)));
}

// When the export can't be created, the terminal is passed over, the missing folder isn't made,
// and the history file opened just before is released.
TEST_F(HistoryExport, MissingPackageFolderSkipsTheTerminalQuietly) {
    writeHistory(0, historywriter::historyFile({historywriter::realisticRecord(1)}));
    exportFolder = desktop + "\\log_ZVSERV_gone";
    exportAll();
    EXPECT_FALSE(machine.exists(desktop + "\\log_ZVSERV_gone"));
    // The history file was closed again: it opens without sharing.
    const std::string history = dataDir + "\\term_00.hst";
    // Asking for the file without sharing fails while another handle to it is open, so a
    // successful open shows that the export closed its own on the failure path.
    platform::FileHandle file = platform::createFile(
        history.c_str(), platform::genericRead, platform::shareNone, platform::openExisting, 0);
    EXPECT_NE(file, platform::invalidFile);
    platform::closeFile(file);
}

// One call of the skipped callback, without its path; the tests that use it look at the reason and
// the error number.
struct Skip {
    HistorySkip why;
    uint32_t error;
};

// The context must be a vector of Skip that outlives the export run. Each report is appended, so
// the vector's size is the number of skipped terminals reported.
void noteSkipped(void* context, const char*, HistorySkip why, uint32_t error) {
    static_cast<std::vector<Skip>*>(context)->push_back({why, error});
}

// The history file is closed between the failed open of the export and the
// report: the report still carries the open's own reason.
TEST_F(HistoryExport, AnExportThatCannotBeCreatedIsReportedWithItsOwnError) {
    exportFolder = desktop + "\\log_ZVSERV_gone";
    // The last error is cleared so that the probe below can tell whether a failed stream open sets
    // it. Without that, an older value could pass for the open's own.
    platform::setLastError(platform::errorSuccess);
    // Tries the same kind of open in the same missing folder. If it fails and the last error is
    // still success, the export has no reason to report on this build, and the test is skipped
    // instead of failing.
    if (platform::openStream((exportFolder + "\\probe.txt").c_str(), "w") == nullptr &&
        platform::lastError() == platform::errorSuccess)
        GTEST_SKIP() << "this build's stream open leaves the last error unset";
    writeHistory(0, historywriter::historyFile({historywriter::realisticRecord(1)}));
    std::vector<Skip> skips;
    exportHistory(request({&skips, noteSkipped, ignoreExported}));
    // Just one report: terminal 0 is the one with a history file, and for the others a file that
    // isn't found goes unreported.
    ASSERT_EQ(skips.size(), 1u);
    EXPECT_EQ(skips[0].why, HistorySkip::exportUnwritable);
    // The export reads the error before it closes the history file, because the close may replace
    // it. Reading it afterwards could make this number the close's result.
    EXPECT_EQ(skips[0].error, platform::errorPathNotFound);
}

// The text is read as twelve digits of cents: 000001234567 splits into 12345 and 67 and is grouped
// as "12.345 67". A zero amount gives an empty text, with no minus sign even when positive is
// false.
TEST(HistoryAmount, FormatsTwelveDigitsOfCents) {
    struct Case {
        const char* amount;
        bool positive;
        size_t capacity;
        const char* expected;
    };
    // A short text counts as if padded on the left, so "5" means 000000000005 and gives "-0 05"
    // when negative. Characters after the twelfth are ignored: "0000000001009" gives "1 00". A
    // capacity of 6 leaves five characters and the ending null, hence "1.234".
    const Case cases[] = {
        {"000000012345", true, 100, "123 45"},
        {"000001234567", true, 100, "12.345 67"},
        {"123456789012", true, 100, "1.234.567.890 12"},
        {"000000000005", true, 100, "0 05"},
        {"000000000000", true, 100, ""},
        {"000000000150", false, 100, "-1 50"},
        {"000000000000", false, 100, ""},
        // Only the first 12 characters count.
        {"0000000001009", true, 100, "1 00"},
        // Shorter texts read as if zeros led them.
        {"12345", true, 100, "123 45"},
        {"5", false, 100, "-0 05"},
        {"", true, 100, ""},
        {"000", true, 100, ""},
        // Bounded by the capacity.
        {"123456789012", true, 6, "1.234"},
        {"000000000150", false, 3, "-1"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.amount);
        char output[100];
        // The fill leaves no null byte in the buffer, so the comparison can't match unless
        // formatAmount ends the text itself.
        std::fill(output, output + sizeof output, 'q');
        formatAmount(output, each.capacity, each.amount, each.positive);
        EXPECT_STREQ(output, each.expected);
    }
}

TEST(HistoryTransactionType, NamesEveryTypeCode) {
    struct Case {
        std::string data;
        const char* expected;
    };
    // Builds a sale's elements; a negative argument leaves that element out altogether, which is a
    // different case from an element holding zero.
    auto sale = [](int card, int financing, int instalments) {
        std::string data = numberElement(3, 1);
        if (card >= 0) data += numberElement(70, static_cast<uint32_t>(card));
        if (financing >= 0) data += numberElement(71, static_cast<uint32_t>(financing));
        if (instalments >= 0) data += numberElement(72, static_cast<uint32_t>(instalments));
        return data;
    };
    // A sale's name is put together from card type, financing and instalments: 1, 3, 3 gives "VD
    // CRED 3P LOJ", and a missing instalment count reads as 0P. Unknown card and financing codes
    // add nothing. A pre-dated sale shows two blanks for a day missing from "1603", but zeros for
    // a date of seven digits. A cancellation's reference is dropped when it has 13 digits.
    const Case cases[] = {
        {sale(2, 1, -1), "VD DEB "},
        {sale(1, 3, 3), "VD CRED 3P LOJ"},
        {sale(3, 2, 12), "VD VOUCH 12P ADM"},
        {sale(1, 2, -1), "VD CRED 0P ADM"},
        {sale(1, 4, -1) + element(73, "160301"), "VD CRED PRE 01-03-16"},
        {sale(2, 5, -1), "VD DEB PRE 00-00-00"},
        {sale(2, 5, -1) + element(73, "1603"), "VD DEB PRE   -03-16"},
        {sale(2, 5, -1) + element(73, "1603011"), "VD DEB PRE 00-00-00"},
        {sale(-1, -1, -1), "VD "},
        {sale(4, 6, -1), "VD "},
        // Only the low eight bits of the numbers count.
        {numberElement(3, 0x101) + numberElement(70, 0x201), "VD CRED "},
        {numberElement(3, 3), "FECHAMENTO"},
        {numberElement(3, 4) + element(76, "123456789012"), "CANC 123456789012"},
        {numberElement(3, 4) + element(76, "1234567890123"), "CANC "},
        {numberElement(3, 4), "CANC "},
        {numberElement(3, 5), "PREAUT"},
        {numberElement(3, 6), "CONSULTA"},
        {numberElement(3, 7), "CONSULTA"},
        {numberElement(3, 8), "CONSULTA"},
        {numberElement(3, 9) + element(76, "42"), "CANC PREAUT 42"},
        {numberElement(3, 10), "SAQUE"},
        {numberElement(3, 11), "DOACAO"},
        {numberElement(3, 12), "PAG-CONTA"},
        {numberElement(3, 13), "CANC CONTA"},
        {numberElement(3, 14), "RECARGA"},
        {numberElement(3, 0), "OUTRO/ADM"},
        {numberElement(3, 2), "OUTRO/ADM"},
        {numberElement(3, 15), "OUTRO/ADM"},
        {"", "OUTRO/ADM"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.expected);
        // A new reader per case, so no element of the case before can be found when this one lacks
        // it.
        HistoryReader reader;
        load(reader, each.data);
        char name[100];
        transactionTypeName(reader, name, sizeof name);
        EXPECT_STREQ(name, each.expected);
    }
}

TEST(HistoryTables, StatusAndCheckoutNames) {
    EXPECT_EQ(statusClass(0), 0);
    EXPECT_EQ(statusClass(14), 1);
    EXPECT_EQ(statusClass(18), 2);
    EXPECT_EQ(statusClass(255), 2);
    EXPECT_STREQ(statusText(11), windows1252("desfeita por fun\u00e7\u00e3o n\u00e3o suportada "
                                             "(altera\u00e7\u00e3o valor)")
                                     .c_str());
    EXPECT_STREQ(statusText(19), "???");
    // The range check and the count work together. Numbers 1 and 3 to 12 make eleven, so if
    // nothing outside them has a name and eleven names were found, none of them is missing.
    int named = 0;
    for (uint32_t number = 0; number < 300; ++number) {
        const char* name = checkoutTypeName(number);
        if (name == nullptr) continue;
        ++named;
        EXPECT_TRUE(number == 1 || (number >= 3 && number <= 12)) << number;
        EXPECT_GT(lengthBounded(name, 100), 0u);
    }
    EXPECT_EQ(named, 11);
}

// Numbers go straight into the line; they must read as the formatter writes
// them ("%lu", "%d", "%u", "%02u").
TEST_F(HistoryExport, NumbersReadAsTheFormatterWritesThem) {
    const std::string path = machine.path("numbers.txt");
    // Opened in text mode like the export's own stream, so line feeds come out as CR LF here too.
    // The lines are written without exportHistory, so the file has no header line.
    std::FILE* stream = platform::openStream(path.c_str(), "w");
    HistoryReader reader;
    ASSERT_NE(stream, nullptr);
    std::string expected;
    // Values around a change in the number of digits, up to the largest 32-bit number, where a
    // hand-written conversion would most easily go wrong.
    const uint32_t numbers[] = {0, 7, 10, 99, 100, 65535, 123456789, 4294967295u};
    for (unsigned i = 0; i < 256; ++i) {
        // The first eight rounds use the table as it stands; later ones add i to vary the digits.
        // The sum is unsigned and wraps: at i = 15 it is 4294967295 + 15, which gives 14.
        const uint32_t number = numbers[i % 8] + (i < 8 ? 0 : i);
        char dateTime[13];
        // The pairs run through 00 to 99 without regard to the calendar, since the export copies
        // digits and doesn't check the date. At i = 15 the text is 150545659500, and the column
        // must read "45/05/15 65:95".
        std::snprintf(dateTime, sizeof dateTime, "%02u%02u%02u%02u%02u00", i % 100, (i * 7) % 100,
                      (i * 3) % 100, (i * 11) % 100, (i * 13) % 100);
        load(reader,
             element(69, dateTime) + numberElement(8, number, 4) + numberElement(18, number));
        // Network index and status run in opposite directions, so the 256 rounds take each through
        // all its byte values and a mix-up of the two would show.
        const std::string header = historywriter::recordHeader(static_cast<uint8_t>(255 - i),
                                                               static_cast<uint8_t>(i), 0, 1);
        writeHistoryLine(stream, reader, reinterpret_cast<const uint8_t*>(header.data()), i % 50,
                         networkNames);

        char field[100];
        std::vector<std::string> all(41);
        formatText(field, sizeof field, "%02u/%02u/%02u %02u:%02u", (i * 3) % 100, (i * 7) % 100,
                   i % 100, (i * 11) % 100, (i * 13) % 100);
        all[0] = field;
        formatText(field, sizeof field, "%d", statusClass(i));
        all[1] = field;
        formatText(field, sizeof field, "%d (%s)", i, statusText(i));
        all[2] = field;
        formatText(field, sizeof field, "%u", i % 50);
        all[3] = field;
        formatText(field, sizeof field, "%u", 255 - i);
        all[4] = field;
        // Index 1 comes up at i = 254 and index 79 at i = 176. The rest are unnamed entries or lie
        // past the table, and both must give an empty column.
        all[5] = 255 - i == 1 ? "REDECARD" : 255 - i == 79 ? "ULTIMA" : "";
        // The record has no transaction type element, which reads as the catch-all name.
        all[6] = "OUTRO/ADM";
        // The formatter reads "%lu" as 32 bits, unlike the check.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
        formatText(field, sizeof field, "%lu", number);
#pragma GCC diagnostic pop
        all[15] = field;
        all[31] = field;
        const char* checkout = checkoutTypeName(number);
        all[32] = checkout ? checkout : "";
        for (const std::string& each : all) expected += each + "\t";
        expected += "\r\n";
    }
    // The stream must be closed before the file is read back, or lines still in its buffer would
    // be missing from the comparison.
    std::fclose(stream);
    EXPECT_EQ(machine.readFile(path), expected);
}

// The indexed lookups must write what the scan from the record's start
// writes, on sound records and damaged ones alike.
TEST_F(HistoryExport, IndexedLookupsWriteTheSameBytesAsTheScan) {
    std::vector<Record> records;
    // A xorshift generator with a fixed start, so each run damages the same records in the same
    // way. The start must not be zero, because the shifts and XORs would then yield zero forever.
    uint32_t state = 777;
    auto random = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (uint32_t seed = 0; seed < 400; ++seed) {
        Record made = historywriter::realisticRecord(seed);
        // A quarter of the records stays sound. The others are cut at a random length, have up to
        // six bytes overwritten, or get four extra bytes that push the elements after them out of
        // place.
        switch (seed % 4) {
            case 1:
                made.data.resize(random() % made.data.size());
                break;
            case 2:
                for (int i = 0; i < 6; ++i)
                    made.data[random() % made.data.size()] = static_cast<char>(random());
                break;
            case 3:
                made.data.insert(random() % made.data.size(), "\x44\x82\x7F\xFF");
                break;
        }
        // Cutting can leave nothing at all; such a record gets a single zero byte so that its data
        // is never empty.
        if (made.data.empty()) made.data = std::string(1, '\0');
        // Any byte value may come up here, so status codes without a text and network indexes past
        // the name table are compared as well.
        made.status = static_cast<uint8_t>(random());
        made.networkIndex = static_cast<uint8_t>(random());
        records.push_back(made);
    }
    writeHistory(0, historywriter::historyFile(records));
    exportAll();
    const std::string indexed = machine.readFile(exportPath(0));
    // The second export replaces the first at the same path, which is why the indexed text was
    // read into memory beforehand.
    exportAll(ElementIndexing::off);
    const std::string scanned = machine.readFile(exportPath(0));
    EXPECT_EQ(indexed.size(), scanned.size());
    // Compared inside EXPECT_TRUE, so a difference doesn't print both exports in full; the sizes
    // checked above give a first hint.
    EXPECT_TRUE(indexed == scanned);
    // Texts may hold line feeds of their own, so there are at least as many.
    size_t lines = 0;
    for (char c : indexed) lines += c == '\n';
    EXPECT_GE(lines, records.size() + 1);
}

}  // namespace

namespace {

// What the export reported masked, terminal by terminal, summed.
void addExported(void* context, const char*, const char*, uint32_t, const char*,
                 const CardMaskCounts& masked) {
    // The export reports counts per terminal, each starting from zero, so they are added to the
    // caller's total and not assigned.
    static_cast<CardMaskCounts*>(context)->numbers += masked.numbers;
    static_cast<CardMaskCounts*>(context)->tracks += masked.tracks;
}

// Returns the fields that end in a tab and drops what follows the last one. As the export puts a
// tab after each column, a line gives exactly its columns, and the line ending is left out.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', from)) {
        out.push_back(line.substr(from, tab - from));
        from = tab + 1;
    }
    return out;
}

class HistoryExportMasking : public HistoryExport {
  protected:
    // Runs the export and returns what was masked over all terminals together. Skipped terminals
    // are not noted, so the tests also read the exported file.
    CardMaskCounts exportCounted() {
        CardMaskCounts counts;
        exportHistory(request({&counts, ignoreSkipped, addExported}));
        return counts;
    }
};

// Each column by its tag's policy: the card name, message and event data
// scanned, each on its own; the merchant code, an identifier and the NF-e key
// whole.
TEST_F(HistoryExportMasking, ScansTheScannedColumnsAloneAndKeepsTheRest) {
    const std::string visa = "4111111111111111", master = "5555555555554444";
    const std::string merchantCode = "000001029384756";
    const std::string nfeKey = "35161112345678000190550010000012341000012349";
    Record sale;
    // The PANs sit in the card name, the message and the event data. Beside them stand long digit
    // runs that must survive: a 15-digit merchant code, a 44-digit key and a 12-digit host
    // reference.
    sale.data = element(69, "160125143005") + element(74, visa) + element(80, merchantCode) +
                element(65, "APROVADA " + master) + element(6, nfeKey) +
                element(67, "401288888888") + element(58, visa) + element(34, "PDV 01");
    writeHistory(4, historywriter::historyFile({sale}));
    const CardMaskCounts counts = exportCounted();

    const std::string text = machine.readFile(exportPath(4));
    // The record's line starts after the first line feed, which ends the header.
    const std::vector<std::string> line = splitTabs(text.substr(text.find('\n') + 1));
    ASSERT_EQ(line.size(), static_cast<size_t>(historyColumnCount));
    // The first six and last four digits stay readable; of 16 digits, the six between them become
    // asterisks.
    EXPECT_EQ(line[12], "411111******1111");           // card name
    EXPECT_EQ(line[25], "APROVADA 555555******4444");  // message
    EXPECT_EQ(line[39], "411111******1111");           // event data
    EXPECT_EQ(line[24], merchantCode);                 // merchant code
    EXPECT_EQ(line[18], "401288888888");               // host reference
    EXPECT_EQ(line[26], nfeKey);                       // fiscal document
    EXPECT_EQ(line[36], "PDV 01");
    // One for each scanned column that held a PAN. A higher count would mean that one of the digit
    // runs meant to stay whole was masked.
    EXPECT_EQ(counts.numbers, 3u);
    EXPECT_EQ(counts.tracks, 0u);
}

// Every kept tag holding a PAN: the columns that carry its text mask it, the
// numbers, dates and amounts the export derives never show it. Values of the
// tags' shapes stay whole.
TEST_F(HistoryExportMasking, AKeptTagsTextKeepsOnlyAValueOfItsShape) {
    const std::string visa = "4111111111111111";
    Record holdingPans, shaped;
    // Goes through the kept tags as the tag table lists them, so a tag added there is covered
    // without a change here. One record holds a PAN under each tag, the other a value of the tag's
    // own shape.
    for (uint16_t tag : keptHistoryTags()) {
        holdingPans.data += element(tag, visa);
        shaped.data += element(tag, shapedValue(historyTagShape(tag)));
    }
    writeHistory(4, historywriter::historyFile({holdingPans, shaped}));
    const CardMaskCounts counts = exportCounted();

    const std::string text = machine.readFile(exportPath(4));
    // Searched in the whole file and not by column, so a PAN that slipped into a derived number,
    // date or amount would be found as well.
    EXPECT_EQ(text.find(visa), std::string::npos);
    // The ten columns of a kept tag's text: references, authorization,
    // logical number, merchant code, fiscal document, serial and hash.
    EXPECT_EQ(counts.numbers, 10u);
    // The walk meets the shaped record first.
    const size_t first = text.find('\n') + 1;
    const std::vector<std::string> line =
        splitTabs(text.substr(first, text.find('\n', first) - first));
    ASSERT_EQ(line.size(), static_cast<size_t>(historyColumnCount));
    for (int column : {17, 18, 19, 21, 22, 23, 24, 26, 40})
        EXPECT_EQ(line[column], shapedValue(historyTagShape(historyColumnShapedTag(column))))
            << column;
    // The serial is checked against its own text, apart from the loop; with the nine columns above
    // it makes up the ten counted as masked in the other record.
    EXPECT_EQ(line[38], "CH0001");
}

// A scanned column goes past the masker only when it has fewer digits than
// the shortest card number: one of exactly that many is still masked, alone
// or among other text, and a track's digits count as the PAN's.
TEST_F(HistoryExportMasking, AColumnOfTheFewestDigitsOfACardNumberIsStillMasked) {
    const std::string visa13 = "4222222222222";  // 13 digits, cardNumberMinDigits
    Record sale;
    // Tag 33 gets the same number less its first digit, so it has 12 digits and must pass
    // unchanged. Tag 34 holds nine digits spread over three groups, also too few for a card
    // number.
    sale.data = element(74, visa13) + element(65, "CARTAO " + visa13 + " OK") +
                element(32, "%B" + visa13 + "^SILVA/ANA^2612101?") + element(33, visa13.substr(1)) +
                element(34, "LOJA 12 PDV 3456 OP 789");
    writeHistory(5, historywriter::historyFile({sale}));
    const CardMaskCounts counts = exportCounted();

    const std::string text = machine.readFile(exportPath(5));
    const std::vector<std::string> line = splitTabs(text.substr(text.find('\n') + 1));
    ASSERT_EQ(line.size(), static_cast<size_t>(historyColumnCount));
    // With 13 digits, six stay in front and four at the end, so three are masked.
    EXPECT_EQ(line[12], "422222***2222");
    EXPECT_EQ(line[25], "CARTAO 422222***2222 OK");
    // From the PAN's seventh digit to the end sentinel, its separators kept.
    EXPECT_EQ(line[34], "%B422222*******^*********^*******?");
    EXPECT_EQ(line[35], visa13.substr(1));
    EXPECT_EQ(line[36], "LOJA 12 PDV 3456 OP 789");
    // The card name and the message count as numbers; the track is counted on its own and doesn't
    // add its PAN to them.
    EXPECT_EQ(counts.numbers, 2u);
    EXPECT_EQ(counts.tracks, 1u);
}

// The sample machine's server history files, untouched: their random digits
// hold no card number in a scanned column (merchant codes were masked before).
TEST_F(HistoryExportMasking, TheSampleHistoryMasksNothing) {
    // The seeds start at a multiple of 7919 for each terminal and run for at most 220 records, so
    // the terminals' seed ranges don't overlap and are the same in each run.
    for (uint32_t terminal : {0u, 1u, 2u, 7u}) {
        std::vector<Record> records;
        for (int i = 0; i < 150 + static_cast<int>(terminal) * 10; ++i)
            records.push_back(historywriter::realisticRecord((terminal + 1) * 7919 + i));
        writeHistory(terminal, historywriter::historyFile(records));
    }
    const CardMaskCounts counts = exportCounted();
    EXPECT_EQ(counts.numbers, 0u);
    EXPECT_EQ(counts.tracks, 0u);
    for (uint32_t terminal : {0u, 1u, 2u, 7u}) {
        const std::string text = machine.readFile(exportPath(terminal));
        // Any asterisk counts as a mask, which requires that the generated records contain none
        // themselves. The message cuts out the line around it and is evaluated only when the check
        // fails, so the positions are valid there.
        const size_t masked = text.find('*');
        EXPECT_EQ(masked, std::string::npos) << text.substr(
            text.rfind('\n', masked) + 1, text.find('\n', masked) - text.rfind('\n', masked));
    }
}

}  // namespace
