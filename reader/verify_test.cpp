/*
 * Runs the bundle verification on small zips built in memory and checks the status and the
 * Portuguese lines it gives back. Shop holds a bundle that matches its manifest; a test damages
 * its entries or rows, then zip() appends the manifest as the last entry, and verify() writes the
 * bytes to a test machine, opens them and joins the result lines into one text. Shop forms its
 * rows once, in its constructor, so a later change to an entry leaves the manifest's size and
 * CRC-32 as they were.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "reader/bundle.h"
#include "reader/reader_status.h"
#include "reader/verification.h"
#include "reader/work_folder.h"
#include "tests/support/test_machine.h"
#include "tests/support/zip_builder.h"
#include "tools/history_writer.h"

namespace {

using testsupport::TestMachine;
using testsupport::ZipEntrySpec;
using testsupport::zipOf;

// Passes the Luhn check, as a card number must: the doubled digits give 8 + 7 x 2, the other eight
// give 8, and the sum of 30 divides by 10.
const char pan[] = "4111111111111111";

// The inner crc32 call with a null pointer gives zlib's starting value. Six characters and eight
// hex digits, with the closing null, take 15 of the 16 bytes.
std::string crcDetail(const std::string& content) {
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(content.data()),
                            static_cast<uInt>(content.size()));
    char text[16];
    std::snprintf(text, sizeof text, "crc32=%08lX", crc);
    return text;
}

// extra goes into the first record only, as one more element at the end of its data, so records
// must be at least 1 when extra is given.
std::string historyOf(int records, const std::string& extra = "") {
    std::vector<historywriter::Record> list;
    for (int i = 0; i < records; ++i) list.push_back(historywriter::realisticRecord(40 + i));
    if (!extra.empty()) list[0].data += historywriter::element(65, extra);
    return historywriter::historyFile(list);
}

// A bundle as the packer makes one: a log, a history file and its export,
// each named by the manifest with its size and CRC-32. A test damages the
// entries or the rows after the manifest was formed from them.
struct Shop {
    // Tests reach these by index: 0 is the folder, 1 the log of 45 bytes, 2 the history of 12
    // records and 3 its export. The folder gets no manifest row.
    std::vector<ZipEntrySpec> entries = {
        {"log_ZVSERV_1/", ""},
        {"log_ZVSERV_1/Log/PPfnc_a.log", "10:00 venda aprovada NSU 123456 valor 10,00\r\n"},
        {"log_ZVSERV_1/Data/term_03.hst", historyOf(12)},
        {"log_ZVSERV_1/term03_ZV_261101_261219.txt", "data/hora\tstatus\r\n01/12/2026\t1\r\n"},
    };
    std::vector<std::string> rows;

    Shop() {
        for (size_t at = 1; at <= 2; ++at) rows.push_back(fileRow(entries[at]));
        rows.push_back(
            "exportacao\tlog_ZVSERV_1/term03_ZV_261101_261219.txt\t12\t\t"
            "C:\\Zelvo\\Servidor\\Data\\term_03.hst\tfim da cadeia\t");
    }
    static std::string fileRow(const ZipEntrySpec& entry) {
        // Drops the 13 characters of "log_ZVSERV_1/", so log_ZVSERV_1/Log/PPfnc_a.log becomes
        // C:\Zelvo\Servidor\Log\PPfnc_a.log once the slashes are turned. A name shorter than 13
        // characters would make substr throw.
        std::string source = "C:\\Zelvo\\Servidor\\" + entry.name.substr(13);
        for (char& c : source)
            if (c == '/') c = '\\';
        // Seven columns, the last one empty; its tab must stay, since a row of six columns is a
        // failure.
        return "arquivo\t" + entry.name + "\t" + std::to_string(entry.content.size()) +
               "\t19/12/2026 10:00:00\t" + source + "\t" + crcDetail(entry.content) + "\t";
    }
    // Takes entries and rows as they stand at the call, so damage must be done before it. The
    // manifest has no row for itself.
    std::string zip() const {
        std::string manifest = std::string(manifestHeader) + "\r\n";
        for (const std::string& row : rows) manifest += row + "\r\n";
        std::vector<ZipEntrySpec> all = entries;
        all.push_back({manifestName, manifest});
        return zipOf(all);
    }
};

// Replaces the first from in text by to.
void edit(std::string* text, const std::string& from, const std::string& to) {
    const size_t at = text->find(from);
    // ASSERT leaves only edit, not the test that called it: a text that isn't found is recorded as
    // a failure and the test goes on with the row unchanged.
    ASSERT_NE(at, std::string::npos) << from;
    text->replace(at, from.size(), to);
}

struct Checked {
    Verification verification;
    std::string all;  // every line, for the tests' searches
};

// The checks inside are EXPECT because ASSERT needs a function that returns void. The machine is
// declared first so that it is destroyed last, after the work folder and the bundle.
Checked verify(const std::string& zipBytes, const char* sha256 = nullptr) {
    TestMachine machine;
    const std::string path = machine.path("pacote.zip");
    machine.writeFile(path, zipBytes);
    Bundle bundle;
    Checked checked;
    EXPECT_EQ(openBundle(path.c_str(), &bundle), BundleOpening::opened);
    ReaderWorkFolder work;
    EXPECT_TRUE(work.make());
    checked.verification = verifyBundle(bundle, work, sha256);
    for (const CheckLine& line : checked.verification.lines)
        checked.all += std::string(checkResultLabel(line.result)) + ": " + line.text + "\n";
    return checked;
}

TEST(Verify, AWholeBundleHoldsEveryCheck) {
    Shop shop;
    // An older archive's entry that this run replaced has this run's size.
    shop.rows.push_back(
        "anterior\tlog_ZVSERV_1/Log/PPfnc_a.log\t99\t\t\tsubstituida nesta execucao\t");
    // The row's 99 differs from the entry's 45 bytes and must still pass; the same row marked
    // "mantida" is a failure in the next test.
    const Checked checked = verify(shop.zip());
    EXPECT_EQ(checked.verification.status, readerStatusWhole) << checked.all;
    EXPECT_EQ(checked.all.find("FALHA"), std::string::npos) << checked.all;
    EXPECT_EQ(checked.verification.sha256.size(), 64u);
    // What the card number check applied is named.
    EXPECT_NE(checked.all.find("OK: entradas lidas: 5, todas conferem com o seu CRC-32 e nenhuma "
                               "tem n\xFAmero de cart\xE3o em claro pelas regras do kit 1.1.0 "
                               "(tamb\xE9m com separadores, em hexadecimal e em UTF-16); nem os "
                               "nomes, os coment\xE1rios e o coment\xE1rio do zip\n"),
              std::string::npos)
        << checked.all;
    ASSERT_EQ(checked.verification.histories.size(), 1u);
    // 2 is the place of term_03.hst among the entries; the manifest is added at the end and shifts
    // none of them.
    EXPECT_EQ(checked.verification.histories[0].entry, 2u);
}

TEST(Verify, EachDamageIsAFailureNamingItsEntry) {
    struct Case {
        const char* what;
        std::function<void(Shop&)> damage;
        const char* expected;  // in a FALHA line
    };
    // One damage can draw several failures: a changed log, for one, no longer fits the size and
    // CRC-32 in its row. Each case names the one line it wants and leaves the others open.
    const std::vector<Case> cases = {
        {"data that does not match its CRC", [](Shop& s) { s.entries[1].claimedCrc = 0x12345678; },
         "PPfnc_a.log: dados danificados"},
        {"an entry the manifest names is missing",
         [](Shop& s) { s.entries.erase(s.entries.begin() + 1); },
         "PPfnc_a.log: consta do manifesto (linha 2)"},
        {"an entry the manifest does not name",
         [](Shop& s) {
             s.entries.push_back({"log_ZVSERV_1/Log/novo.log", "x"});
         },
         "novo.log: est\xE1 no pacote, mas n\xE3o consta"},
        {"a manifest size that lies", [](Shop& s) { edit(&s.rows[0], "\t45\t", "\t7\t"); },
         "PPfnc_a.log: o manifesto diz 7 bytes, o pacote guarda 45"},
        {"a manifest CRC that lies",
         [](Shop& s) { edit(&s.rows[0], crcDetail(s.entries[1].content), "crc32=00000001"); },
         "PPfnc_a.log: o CRC-32 do manifesto (00000001) difere"},
        {"an export count that lies", [](Shop& s) { edit(&s.rows[2], "\t12\t", "\t11\t"); },
         "o manifesto diz 11 registro(s), o hist\xF3rico log_ZVSERV_1/Data/term_03.hst tem 12"},
        {"a card number in a log",
         [](Shop& s) { s.entries[1].content = std::string("PAN=") + pan + " aprovada\r\n"; },
         "PPfnc_a.log: n\xFAmero de cart\xE3o em claro"},
        {"a card number in a history element",
         [](Shop& s) { s.entries[2].content = historyOf(12, std::string("cartao ") + pan); },
         "term_03.hst: n\xFAmero de cart\xE3o em claro"},
        {"a card number in an export's scanned column",
         [](Shop& s) { s.entries[3].content += std::string("02/12/2026\t1\t") + pan + "\r\n"; },
         "term03_ZV_261101_261219.txt: n\xFAmero de cart\xE3o em claro"},
        {"a name that climbs out of the folder",
         [](Shop& s) {
             s.entries.push_back({"../fora.txt", "x"});
         },
         "../fora.txt: nome que sairia"},
        {"a drive name",
         [](Shop& s) {
             s.entries.push_back({"C:/fora.txt", "x"});
         },
         "C:/fora.txt: nome que sairia"},
        {"an entry claiming more than deflate makes of its bytes",
         [](Shop& s) {
             // Even 4096 packed bytes, at deflate's limit of about 1032 to 1, would make only some
             // 4.2 million, far below the 4000000000 declared.
             s.entries.push_back({"bomba.log", std::string(4096, 'a'), 8, 0, 4000000000ll});
         },
         "bomba.log: declara 4000000000 bytes"},
        {"an entry that inflates past what it claims",
         [](Shop& s) {
             // The opposite lie: 4096 bytes come out of an entry declared as 100, which shows only
             // while the data is being unpacked.
             s.entries.push_back({"maior.log", std::string(4096, 'a'), 8, 0, 100});
         },
         "maior.log: os dados descompactados passam do tamanho declarado"},
        {"an entry kept from an older archive whose size differs",
         [](Shop& s) {
             s.rows.push_back("anterior\tlog_ZVSERV_1/Log/PPfnc_a.log\t99\t\t\tmantida\t");
         },
         "PPfnc_a.log: o manifesto diz 99 bytes"},
        {"a manifest row of six columns", [](Shop& s) { s.rows.push_back("arquivo\ta\t1\t\t\t"); },
         "manifesto, linha 5"},
        {"a manifest row outside Windows-1252",
         [](Shop& s) { s.rows.push_back("omitido\tx\x81\t\t\t\tacesso negado\t5"); },
         "manifesto, linha 5: caractere fora do Windows-1252"},
    };
    for (const Case& each : cases) {
        // Each case starts from a fresh bundle, so damages don't add up.
        Shop shop;
        each.damage(shop);
        const Checked checked = verify(shop.zip());
        EXPECT_EQ(checked.verification.status, readerStatusFailed) << each.what;
        bool named = false;
        // The wanted text counts only in a failed line, not in a line with another result.
        for (const CheckLine& line : checked.verification.lines)
            named = named || (line.result == CheckResult::fail &&
                              line.text.find(each.expected) != std::string::npos);
        EXPECT_TRUE(named) << each.what << "\n" << checked.all;
        // What the reader says never carries a card number's digits.
        EXPECT_EQ(checked.all.find("111111"), std::string::npos) << each.what;
        EXPECT_EQ(checked.all.find("FALHA"), 0u) << each.what << ": failures come first";
    }
}

// A card number in a bundle whose manifest names a kit of older masking rules
// is still a failure, and its line says the rules changed; the kit's other
// faults are said as they are.
TEST(Verify, ACardNumberUnderAnOlderKitsRulesSaysSo) {
    // Run rows have seven columns like the file rows; the kit row gets its version and closing tab
    // from the case.
    const std::string program = "execucao\tversao\t\t\t\tZVZipLog 18/Nov/2016\t";
    const std::string system = "execucao\tsistema\t\t\t\tWindows 10.0\t";
    const std::string kit = "execucao\tversao do kit\t\t\t\t";
    struct Case {
        std::vector<std::string> runRows;
        const char* note;  // after the card number's counts; null: none
    };
    // An older version number is repeated in the note. With no kit row, the bundle counts as an
    // older kit's only if the system row is absent too; program and system together draw no note.
    const Case cases[] = {
        {{program, kit + "1.0.0\t", system},
         "trilha(s)); pacote feito com as regras de um kit anterior (1.0.0): este leitor aplica "
         "as do kit 1.1.0"},
        {{program}, "trilha(s)); pacote feito com as regras de um kit anterior: este leitor"},
        {{program, kit + "1.1.0\t", system}, nullptr},
        {{program, system}, nullptr},
    };
    for (const Case& each : cases) {
        Shop shop;
        // These rows push the file rows further down the manifest. The damage below goes by index
        // into entries, whose order doesn't change.
        shop.rows.insert(shop.rows.begin(), each.runRows.begin(), each.runRows.end());
        shop.entries[1].content = std::string("PAN=") + pan + " aprovada\r\n";
        // A second fault that has nothing to do with masking, so the test can see that the note
        // stays off it.
        shop.entries[3].claimedCrc = 0x12345678;
        const Checked checked = verify(shop.zip());
        EXPECT_EQ(checked.verification.status, readerStatusFailed) << checked.all;
        const std::string older = "feito com as regras de um kit anterior";
        const size_t said = checked.all.find(older);
        if (each.note) {
            // The numbered note begins with the end of the card number's counts, which ties it to
            // that line. The search from said + 1 then finds any second copy.
            EXPECT_NE(checked.all.find(each.note), std::string::npos) << checked.all;
            EXPECT_EQ(checked.all.find(older, said + 1), std::string::npos) << "once only";
        } else {
            EXPECT_EQ(said, std::string::npos) << checked.all;
        }
    }
}

TEST(Verify, TheSha256IsComparedAsATechnicianReadsItOut) {
    // The same bytes serve every run below, since the hash is taken of the bundle itself.
    const std::string zip = Shop().zip();
    const std::string hash = verify(zip).verification.sha256;
    std::string spoken;
    // In groups of eight, in capitals, as it is read over the phone.
    for (size_t at = 0; at < hash.size(); ++at) {
        // Blanks go before digits 8, 16 and so on up to 56: seven of them, which makes 71
        // characters out of 64.
        if (at % 8 == 0 && at > 0) spoken.push_back(' ');
        spoken.push_back(static_cast<char>(toupper(hash[at])));
    }
    EXPECT_EQ(verify(zip, spoken.c_str()).verification.status, readerStatusWhole);
    // The right length but another value: the failure must be said in a line, not just show in the
    // status.
    const Checked wrong = verify(zip, std::string(64, '0').c_str());
    EXPECT_EQ(wrong.verification.status, readerStatusFailed);
    EXPECT_NE(wrong.all.find("FALHA: o SHA-256 do pacote n\xE3o confere"), std::string::npos);
    // A text too short to be a SHA-256 is a failure too; it isn't passed over as if no hash had
    // been given.
    EXPECT_EQ(verify(zip, "abc").verification.status, readerStatusFailed);
}

TEST(Verify, ABundleWithoutAManifestGetsTheChecksThatNeedNone) {
    // The missing manifest is a failure of its own, yet it must not end the verification: the card
    // number in a.log still has to be found.
    const Checked checked =
        verify(zipOf({{"a.log", std::string("x ") + pan + "\r\n"}, {"b.log", "ok"}}));
    EXPECT_EQ(checked.verification.status, readerStatusFailed);
    EXPECT_NE(checked.all.find("n\xE3o tem manifesto"), std::string::npos);
    EXPECT_NE(checked.all.find("a.log: n\xFAmero de cart\xE3o em claro"), std::string::npos);
}

}  // namespace
