/*
 * Checks how a bundle becomes a catalogue record, by running the reader over a small zip built for
 * each case. Constructing Catalogued does the work: it writes and opens the zip, extracts its
 * history, summarizes the bundle and makes the record, so that the tests only compare the fields
 * of the result. The verification is filled in by hand, which lets a test ask for a failing or a
 * card-bearing bundle while the zip itself stays sound.
 */
#include "desk/catalogue_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/manifest_records.h"
#include "reader/day_numbers.h"
#include "tests/support/test_machine.h"
#include "tests/support/zip_builder.h"
#include "tools/history_writer.h"

namespace {

using testsupport::TestMachine;
using testsupport::zipOf;

// One manifest row of seven tab-separated columns; the third, the fourth and the last stay empty.
std::string row(const std::string& kind, const std::string& entry, const std::string& source,
                const std::string& detail) {
    return kind + "\t" + entry + "\t\t\t" + source + "\t" + detail + "\t\r\n";
}

// A run of 14 to 16/11/2016 on LOJA-07; components as given.
std::string manifestOf(const std::vector<std::string>& components) {
    // The spaces around Cielo are deliberate: the network's key must come out trimmed. Only
    // network 1 gets a name here, so a record on network 3 has to fall back to "rede 3".
    std::string text =
        std::string(manifestHeader) + "\r\n" + row("execucao", "computador", "", "LOJA-07") +
        row("execucao", "periodo", "", "14/11/2016 - 16/11/2016") + row("rede", "1", "", " Cielo ");
    for (const std::string& component : components) text += component;
    return text;
}

// Three records: 15/11 10:30:00 on Cielo (amount 12,34, sequence 77), 16/11
// on the unnamed network 3 without amount or sequence, one of 2015.
std::string history() {
    std::vector<historywriter::Record> records(3);
    // Element 69 holds the moment as year, month, day, hour, minute and second in two digits each:
    // 161115103000 is 15/11/2016 10:30:00. Element 4 holds the amount in cents, so 000000001234 is
    // expected back as 1234.
    records[0].networkIndex = 1;
    records[0].data = historywriter::element(69, "161115103000") +
                      historywriter::element(4, "000000001234") +
                      historywriter::numberElement(8, 77);
    records[1].networkIndex = 3;
    records[1].status = 6;
    records[1].data = historywriter::element(69, "161116080000");
    // 01/01/2015 lies outside the manifest's period, so this record must not reach the catalogue.
    records[2].data = historywriter::element(69, "150101080000");
    return historywriter::historyFile(records);
}

// The bundle summed up with no limits and its records met, then its record made.
struct Catalogued {
    TestMachine machine;
    Bundle bundle;
    ReaderWorkFolder work;
    Verification verification;
    RecordCollector collected;
    CatalogueRecord record;

    Catalogued(const std::vector<std::string>& components, uint64_t cardNumbers = 0,
               int status = 0) {
        const std::string path = machine.path("pacote.zip");
        // The order of the entries matters: the manifest is entry 0 and the history entry 1, the
        // index used below to extract it and to list it in the verification. The history's folder
        // ties it to the server component, and term_02 gives terminal 2.
        machine.writeFile(path, zipOf({{manifestName, manifestOf(components)},
                                       {"log_ZVSERV_LJ-0012/Data/term_02.hst", history()}}));
        EXPECT_EQ(openBundle(path.c_str(), &bundle), BundleOpening::opened);
        EXPECT_TRUE(work.make());
        verification.sha256 = std::string(64, 'f');
        verification.status = status;
        verification.cardNumbers = cardNumbers;
        if (status) verification.lines.push_back({CheckResult::fail, "a.log: CRC-32 errado"});
        std::string file;
        EXPECT_EQ(work.extract(bundle, 1, 1u << 20, &file), ZipDataError::none);
        verification.histories.push_back({1, file});
        // The collector fills up while summarizeBundle walks the histories, so the sink must be
        // handed over before the summary and the record made after it.
        const TransactionSink sink = collected.sink();
        const BundleSummary summary = summarizeBundle(bundle, verification, DeskLimits{}, &sink);
        record = catalogueRecordOf(bundle, verification, summary, collected, {4096, 1479300000});
    }
};

// The shop's identifier is what follows the prefix in the package folder's name: LJ-0012 for the
// server, 777 for the client.
const std::string server =
    row("componente", "log_ZVSERV_LJ-0012", "C:\\Zelvo\\Servidor", "servidor");
const std::string client = row("componente", "log_ZVCli_777", "C:\\Zelvo\\Cliente", "cliente");

TEST(CatalogueRecord, AWholeBundleKeepsItsPeriodsRecordsOneByOne) {
    Catalogued catalogued({server, client});
    const CatalogueRecord& record = catalogued.record;
    EXPECT_EQ(record.bundle.kind, BundleKind::whole);
    EXPECT_EQ(record.bundle.shop, "LJ-0012");  // the whole identifier
    EXPECT_EQ(record.bundle.shopSource, ShopKeySource::server);
    EXPECT_EQ(record.bundle.machine, "LOJA-07");
    EXPECT_EQ(record.bundle.size, 4096u);
    // Not the record of 2015; the walk meets the newest first.
    ASSERT_EQ(record.transactions.size(), 2u);
    const CatalogueTransaction& first = record.transactions[1];
    EXPECT_EQ(first.component, "servidor");
    EXPECT_EQ(first.day, readerDayNumber({2016, 11, 15}));
    // 10:30:00 is 36000 + 1800 = 37800 seconds into the day.
    EXPECT_EQ(first.secondOfDay, 10 * 3600 + 30 * 60);
    EXPECT_EQ(first.terminal, 2u);
    EXPECT_EQ(first.network.key, "cielo");
    EXPECT_EQ(first.network.scope, NetworkScope::shared);
    EXPECT_EQ(first.amountCents, 1234);
    EXPECT_EQ(first.sequence, 77);
    const CatalogueTransaction& second = record.transactions[0];
    EXPECT_EQ(second.network.name, "rede 3");
    EXPECT_EQ(second.network.scope, NetworkScope::shop);
    EXPECT_EQ(second.amountCents, -1);
    EXPECT_EQ(second.sequence, -1);
    // The two records differ in day, network and status, so each has a count of its own. Unlike
    // the transactions, the counts have 16/11 after 15/11.
    ASSERT_EQ(record.dayCounts.size(), 2u);
    EXPECT_EQ(record.dayCounts[1].status, 6);
    EXPECT_EQ(record.dayCounts[1].statusClass, 2);
    EXPECT_EQ(record.coverage.size(), 6u);  // three days, two components
}

TEST(CatalogueRecord, WhoTheShopIs) {
    const std::string emptyServer =
        row("componente", "log_ZVSERV_XXXX", "C:\\Zelvo\\Servidor", "servidor");
    // The first case lists the client before the server, to show that the server's identifier wins
    // whatever the order of the rows. The last expects the computer name from the manifest's
    // "execucao" row.
    const struct {
        const char* name;
        std::vector<std::string> components;
        const char* shop;
        ShopKeySource source;
    } cases[] = {
        {"a server and a client", {client, server}, "LJ-0012", ShopKeySource::server},
        {"a client alone", {client}, "777", ShopKeySource::client},
        {"the empty identifier", {emptyServer}, "LOJA-07", ShopKeySource::computer},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        Catalogued catalogued(each.components);
        EXPECT_EQ(catalogued.record.bundle.shop, each.shop);
        EXPECT_EQ(catalogued.record.bundle.shopSource, each.source);
    }
}

TEST(CatalogueRecord, AFailingBundleKeepsItsFailuresACardBearingOneFourFacts) {
    Catalogued failing({server}, 0, 1);
    EXPECT_EQ(failing.record.bundle.kind, BundleKind::failed);
    ASSERT_EQ(failing.record.flags.size(), 1u);
    EXPECT_EQ(failing.record.flags[0].text, "a.log: CRC-32 errado");
    // The manifest does name a server package, yet a failed bundle keeps no shop from it.
    EXPECT_TRUE(failing.record.bundle.shop.empty());
    EXPECT_TRUE(failing.record.transactions.empty());
    EXPECT_TRUE(failing.record.coverage.empty());

    // This bundle has card numbers and a failed status at once: the card numbers decide the kind,
    // and not even the failure's text is kept.
    Catalogued cards({server}, 2, 1);
    const CatalogueBundle& b = cards.record.bundle;
    EXPECT_EQ(b.kind, BundleKind::cardBearing);
    EXPECT_EQ(b.cardNumbers, 2u);
    EXPECT_EQ(b.sha256, std::string(64, 'f'));
    EXPECT_EQ(b.fileTime, 1479300000);
    EXPECT_TRUE(b.bundleName.empty());
    EXPECT_TRUE(b.verdict.empty());
    EXPECT_TRUE(cards.record.flags.empty());
    EXPECT_TRUE(cards.record.transactions.empty());
}

TEST(CatalogueRecord, NetworksMatchByTheirTrimmedNameWithoutCase) {
    EXPECT_EQ(networkKeyOf("  Visa Electron\t"), "visa electron");
    // Each literal is split after \xC9 and \xE9 because the D or d that follows is a hexadecimal
    // digit and would be read as part of the escape.
    EXPECT_EQ(networkKeyOf("CR\xC9"
                           "DITO \xC0 VISTA"),
              "cr\xE9"
              "dito \xE0 vista");
    EXPECT_EQ(networkKeyOf("   "), "");
}

}  // namespace
