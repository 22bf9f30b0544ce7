// The same store calls against SQLite and a real ClickHouse, which
// tests/support/clickhouse_server.sh starts for this program (CLICKHOUSE_PORT;
// nothing listens on CLICKHOUSE_CLOSED_PORT; user "zelvo" has the password
// CLICKHOUSE_TEST_PASSWORD). Both engines must give the same rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "desk/catalogue_bundle_columns.h"
#include "desk/clickhouse_schema.h"
#include "desk/clickhouse_store.h"
#include "desk/sqlite_store.h"
#include "tests/support/test_machine.h"

namespace {

using testsupport::TestMachine;

// An unset variable and a text that is no number both give 0, the value SetUpTestSuite refuses.
uint16_t serverPort(const char* variable = "CLICKHOUSE_PORT") {
    const char* text = std::getenv(variable);
    return text ? static_cast<uint16_t>(std::atoi(text)) : 0;
}

// The default port is read from the environment at each call, not once at start.
std::string addressOf(const std::string& database, uint16_t port = serverPort()) {
    return "clickhouse://127.0.0.1:" + std::to_string(port) + "/" + database;
}

// A client that goes round the store, so a test can rename tables, plant rows or count what the
// tables really hold. It gives no credentials of its own.
ClickHouseClient clientOf(const std::string& database) {
    ClickHouseTarget target;
    target.host = "127.0.0.1";
    target.port = serverPort();
    target.database = database;
    return ClickHouseClient(target, {});
}

// A new empty database of that name.
void freshDatabase(const std::string& database) {
    // Connected to "default" because the named database may not exist yet, and is about to be
    // dropped if it does.
    const ClickHouseClient server = clientOf("default");
    // A failed ASSERT leaves only this function: the caller goes on, so it has to check for itself
    // that its catalogue opened.
    ASSERT_TRUE(server.run("DROP DATABASE IF EXISTS " + database).ok());
    const ClickHouseStatus made = server.run("CREATE DATABASE " + database);
    ASSERT_TRUE(made.ok()) << made.message;
}

// A made-up SHA-256 of 64 equal characters: shaOf('a') sorts before shaOf('b'), which lets a test
// choose who wins a tie, and the first character alone tells the bundles apart.
std::string shaOf(char digit) {
    return std::string(64, digit);
}

// A whole bundle of machine CAIXA1 of shop "12" covering firstDay..lastDay
// on its server, with `records` records a day of two networks (one named
// with blanks and capitals, one unnamed), a record the day before its period
// (history files are copied whole), texts that would break a statement or a
// TabSeparated row, and one transaction a day.
CatalogueRecord wholeRecord(char digit, int64_t firstDay, int64_t lastDay, uint64_t records) {
    CatalogueRecord record;
    CatalogueBundle& b = record.bundle;
    b.sha256 = shaOf(digit);
    b.shop = "12", b.machine = "CAIXA1", b.bundleName = std::string("pacote ") + digit + ".zip";
    b.periodKnown = true, b.firstDay = firstDay, b.lastDay = lastDay;
    // The quote would end an SQL string, the tab and line break would split a TabSeparated row, a
    // bare \N would read there as null, and \xE3 is a Windows-1252 byte that is not valid UTF-8
    // here.
    b.verdict = "'); DROP TABLE bundle; --\tS\xE3o Jo\xE3o\\N\n";
    // 123456789012 does not fit in 32 bits, so a column that is too narrow shows up as a
    // difference.
    b.grades[1] = 7, b.benchmarkCounts[2] = 123456789012, b.records = records;
    record.flags.push_back({FlagWeight::warn, "logs", "um aviso\r\ncom quebra"});
    record.figures.push_back({"CPU", "Intel \"x\""});
    record.omissions.push_back({"tamanho", "C:\\Zelvo\\logs\\grande.log"});
    // The key is written by hand as networkKeyOf would make it: " Visa " without its blanks and in
    // lower case.
    const CatalogueNetwork visa{" Visa ", "visa", NetworkScope::shared};
    const CatalogueNetwork unnamed{"rede 3", "rede 3", NetworkScope::shop};
    // Starts one day early: a bundle of 100..104 gets counts, log days and transactions for
    // 99..104.
    for (int64_t day = firstDay - 1; day <= lastDay; ++day) {
        record.dayCounts.push_back({"servidor", day, visa, 0, 1, records});
        // One record more than the other network has, so rows that swap their networks cannot look
        // alike. With 100 records, a server day holds 100 and 101.
        record.dayCounts.push_back({"servidor", day, unnamed, 5, 2, records + 1});
        record.dayCounts.push_back({"cliente", day, visa, 0, 1, 2});
        record.logDays.push_back({"servidor", "ZVServer", day, 3, 4096 + records});
        // Second 3600 of the day, terminal 2, status 0, 1999 cents; the day doubles as the
        // sequence number, so each transaction of a bundle is distinct.
        record.transactions.push_back({"servidor", day, 3600, 2, visa, 0, 1999, day});
        // The day before the period gets no coverage: the bundle holds rows of that day without
        // claiming it.
        if (day < firstDay) continue;
        record.coverage.push_back({"servidor", day});
        record.coverage.push_back({"cliente", day});
    }
    return record;
}

// A machine of another shop, and a bundle of card numbers: what is stored of each.
CatalogueRecord otherShopRecord() {
    // Day 101 also lies inside bundle a's 100..104, so a read that mixed up the shops would give
    // different owners and counts.
    CatalogueRecord record = wholeRecord('d', 101, 101, 3);
    record.bundle.shop = "77", record.bundle.machine = "CAIXA9";
    return record;
}

// Carries the SHA-256, the kind and the number of card numbers, and no rows of any other table,
// much as catalogueRecordOf leaves such a bundle.
CatalogueRecord cardBearingRecord() {
    CatalogueRecord record;
    record.bundle.sha256 = shaOf('e');
    record.bundle.kind = BundleKind::cardBearing;
    record.bundle.cardNumbers = 2;
    return record;
}

// The visitor bundleColumns calls with the columns of a bundle. It appends to a string it does not
// own, so that string must outlive it.
struct TextOf {
    std::string& text;
    // The brackets keep an empty text visible and stop two neighbouring texts from running
    // together.
    void operator()(const std::string& value) { text += "[" + value + "]"; }
    template <class T>
    void operator()(const T& value) {
        // Going through int64_t lets enums, flags and numbers of any width print alike; the blank
        // keeps 1 and 2 from reading as 12.
        text += std::to_string(static_cast<int64_t>(value)) + " ";
    }
};

std::string networkText(const CatalogueNetwork& n) {
    return "[" + n.name + "|" + n.key + "|" + std::to_string(static_cast<int>(n.scope)) + "]";
}

// Every read of the interface as one text, the time of storing left out.
std::string everything(CatalogueStore& store, const CatalogueFilter& filter) {
    // Rows are written in the order the store returns them, without sorting, so two stores agree
    // only if their order agrees too.
    std::string text;
    // Returns true on failure, and the caller then stops with the text so far. The word FAILED is
    // what expectSameRows searches for.
    const auto failed = [&text](const CatalogueAnswer& answer) {
        if (!answer.ok()) text += "FAILED " + answer.text + "\n";
        return !answer.ok();
    };
    std::vector<CatalogueBundle> bundles;
    if (failed(store.bundles(filter, &bundles))) return text;
    for (CatalogueBundle& b : bundles) {
        // The two engines store at different moments, so this one column can differ and is
        // levelled before printing.
        b.catalogued = 0;
        // The += yields text itself, so the visitor goes on writing into the same string, right
        // after "bundle ".
        TextOf visit{text += "bundle "};
        bundleColumns(b, visit);
        std::vector<CatalogueFlag> flags;
        std::vector<CatalogueFigure> figures;
        std::vector<CatalogueOmission> omissions;
        std::vector<CatalogueTransaction> records;
        // The || stops at the first read that fails, so one failure line is written and not four.
        if (failed(store.flags(b.sha256, &flags)) || failed(store.figures(b.sha256, &figures)) ||
            failed(store.omissions(b.sha256, &omissions)) ||
            failed(store.transactions(b.sha256, &records)))
            return text;
        for (const auto& f : flags)
            text += "\n flag " + std::to_string(static_cast<int>(f.weight)) + f.about + f.text;
        for (const auto& f : figures) text += "\n figure " + f.label + "=" + f.value;
        for (const auto& o : omissions) text += "\n omission " + o.reason + ":" + o.path;
        for (const auto& t : records)
            text += "\n record " + t.component + std::to_string(t.day) + " " +
                    std::to_string(t.secondOfDay) + " " + std::to_string(t.terminal) +
                    networkText(t.network) + std::to_string(t.status) + " " +
                    std::to_string(t.amountCents) + " " + std::to_string(t.sequence);
        text += "\n";
    }
    std::vector<DayOwnerRow> owners;
    if (failed(store.dayOwners(filter, &owners))) return text;
    // The first character of the SHA-256 is enough, since shaOf repeats one character.
    for (const auto& o : owners)
        text += "owner " + o.shop + "/" + o.machine + "/" + o.component + "/" +
                std::to_string(o.day) + "=" + o.sha256.substr(0, 1) + "\n";
    std::vector<OwnedCountRow> owned;
    if (failed(store.ownedCounts(filter, &owned))) return text;
    // The counts left once each day has its owner; they change when a bundle that owns days is
    // stored or forgotten.
    for (const auto& o : owned)
        text += "owned " + o.shop + "/" + o.machine + "/" + std::to_string(o.day) +
                networkText(o.network) + std::to_string(o.status) + " " +
                std::to_string(o.statusClass) + " " + std::to_string(o.records) + "\n";
    std::vector<CatalogueDayCount> counts;
    if (failed(store.dayCounts(filter, &counts))) return text;
    // The counts of the bundles themselves, whoever owns the day, so a day held by two bundles
    // appears for both.
    for (const auto& c : counts)
        text += "count " + c.component + std::to_string(c.day) + networkText(c.network) +
                std::to_string(c.status) + " " + std::to_string(c.records) + "\n";
    std::vector<CatalogueLogDay> logs;
    if (failed(store.logDays(filter, &logs))) return text;
    for (const auto& l : logs)
        text += "log " + l.component + l.package + std::to_string(l.day) + " " +
                std::to_string(l.files) + " " + std::to_string(l.bytes) + "\n";
    return text;
}

// The filters the views ask with.
const std::vector<CatalogueFilter> filters = {
    {},
    {"12", "", "", 0, 0},
    {"12", "CAIXA1", "", 101, 102},
    {"", "", shaOf('b'), 0, 0},
    {"77", "", "", 0, 0},
};

std::string everyFilter(CatalogueStore& store) {
    std::string text;
    // The "--" line is written even when a filter matches nothing, so rows cannot slip from one
    // filter's part into the next unnoticed.
    for (const CatalogueFilter& filter : filters) text += "--\n" + everything(store, filter);
    return text;
}

// One SQLite catalogue and one ClickHouse database, fresh, given the same calls.
struct BothEngines {
    // Declared before the two catalogues, so it is destroyed after them.
    TestMachine machine;
    OpenedCatalogue sqlite, clickhouse;
    explicit BothEngines(const std::string& database) {
        // Puts a file into the folder, so that it exists when SQLite is given it as work folder.
        machine.writeFile(machine.path("trabalho") + "\\x", "");
        sqlite = openSqliteCatalogue(machine.path("mesa.db"), CatalogueOpening::createIfMissing,
                                     machine.path("trabalho"), 200);
        // Dropped and made anew before opening, so a test can build engine after engine on one
        // database name and start empty each time.
        freshDatabase(database);
        clickhouse = openClickHouseCatalogue(addressOf(database), CatalogueOpening::createIfMissing,
                                             {}, 30000);
    }
    // A constructor cannot hand a failure back to the test, so each test asserts this first; put
    // and forget use both stores without checking them.
    bool opened() const { return sqlite.store && clickhouse.store; }
    // The call on both; both outcomes must agree.
    void put(const CatalogueRecord& record, StoreOutcome expected) {
        for (CatalogueStore* store : {sqlite.store.get(), clickhouse.store.get()}) {
            // Starts as alreadyKnown, so a store that forgets to set it fails wherever stored is
            // expected.
            StoreOutcome outcome = StoreOutcome::alreadyKnown;
            const CatalogueAnswer answer = store->store(record, &outcome);
            ASSERT_TRUE(answer.ok()) << answer.text;
            EXPECT_EQ(expected, outcome);
        }
    }
    void forget(char digit, bool expected) {
        for (CatalogueStore* store : {sqlite.store.get(), clickhouse.store.get()}) {
            // Starts as the opposite of what is expected, so a store that never writes it cannot
            // pass.
            bool removed = !expected;
            ASSERT_TRUE(store->forget(shaOf(digit), &removed).ok());
            EXPECT_EQ(expected, removed);
        }
    }
    void expectSameRows(const char* step) const {
        const std::string fromSqlite = everyFilter(*sqlite.store);
        // Step names the moment in the test, since the same comparison is made several times in
        // one test.
        EXPECT_EQ(fromSqlite, everyFilter(*clickhouse.store)) << step;
        // Two engines that fail with the same words would compare equal, so equality alone is not
        // enough. One side is searched, as the other has just been compared with it.
        EXPECT_EQ(std::string::npos, fromSqlite.find("FAILED")) << fromSqlite;
    }
};

class CatalogueEngines : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_NE(0, serverPort()) << "run through tests/support/clickhouse_server.sh";
    }
};

// a starts on day 100, b and c on day 102, b with the lower SHA-256: the
// owners, and so every count, must not depend on the order of ingest.
TEST_F(CatalogueEngines, EveryOrderOfIngestGivesBothEnginesTheSameRows) {
    // The day totals differ tenfold (1, 10, 100), so a day given to the wrong bundle shows in the
    // counts and not only in the owner's line.
    const std::array<CatalogueRecord, 3> records = {wholeRecord('a', 100, 104, 1),
                                                    wholeRecord('c', 102, 105, 10),
                                                    wholeRecord('b', 102, 103, 100)};
    // Must start sorted: next_permutation then goes through all six orders and returns false after
    // the last.
    std::array<int, 3> order = {0, 1, 2};
    std::string first;
    do {
        // Built inside the loop, so each order begins with two empty catalogues.
        BothEngines engines("zv_engines_order");
        ASSERT_TRUE(engines.opened()) << engines.sqlite.error << engines.clickhouse.error;
        for (int at : order) engines.put(records[at], StoreOutcome::stored);
        engines.expectSameRows("after the three");
        const std::string rows = everyFilter(*engines.clickhouse.store);
        // The rows of the first order are the measure for the other five.
        if (first.empty()) first = rows;
        EXPECT_EQ(first, rows);
    } while (std::next_permutation(order.begin(), order.end()));
    // All three bundles cover day 102. The later start beats a, which began on day 100, and
    // between b and c the lower SHA-256 wins.
    EXPECT_NE(std::string::npos, first.find("owner 12/CAIXA1/servidor/102=b"));
    // Day 105 is covered by c alone, so c owns it although it loses 102 to b.
    EXPECT_NE(std::string::npos, first.find("owner 12/CAIXA1/cliente/105=c"));
}

TEST_F(CatalogueEngines, StoringAgainForgettingAndStoringBackAgree) {
    BothEngines engines("zv_engines_steps");
    ASSERT_TRUE(engines.opened()) << engines.sqlite.error << engines.clickhouse.error;
    engines.put(wholeRecord('a', 100, 104, 1), StoreOutcome::stored);
    engines.put(wholeRecord('b', 102, 103, 100), StoreOutcome::stored);
    engines.put(otherShopRecord(), StoreOutcome::stored);
    // Stored like any other bundle, though it has no shop, machine or days.
    engines.put(cardBearingRecord(), StoreOutcome::stored);
    engines.expectSameRows("stored");
    // The same SHA-256 with other rows is known and changes nothing.
    engines.put(wholeRecord('b', 90, 110, 7), StoreOutcome::alreadyKnown);
    engines.expectSameRows("stored again");
    engines.forget('b', true);
    engines.expectSameRows("b forgotten: its days are a's again");
    EXPECT_NE(std::string::npos,
              everyFilter(*engines.clickhouse.store).find("owner 12/CAIXA1/servidor/102=a"));
    // Forgetting a bundle that is not there is no error; it only reports that nothing was removed.
    engines.forget('b', false);
    // Expects stored and not alreadyKnown: a forgotten SHA-256 must not be remembered as known.
    engines.put(wholeRecord('b', 102, 103, 100), StoreOutcome::stored);
    engines.expectSameRows("b back");
}

// Several bundles in one call, one already known and one given twice: the
// same outcomes and rows as one by one.
TEST_F(CatalogueEngines, BundlesStoredTogetherAgreeWithBundlesStoredOneByOne) {
    BothEngines engines("zv_engines_together");
    ASSERT_TRUE(engines.opened()) << engines.sqlite.error << engines.clickhouse.error;
    // Stored beforehand on both engines, so that storeAll meets a bundle the catalogue already
    // has.
    engines.put(wholeRecord('c', 102, 105, 10), StoreOutcome::stored);
    const CatalogueRecord a = wholeRecord('a', 100, 104, 1), b = wholeRecord('b', 102, 103, 100),
                          c = wholeRecord('c', 102, 105, 10), d = otherShopRecord();
    // The same pointer to a stands first and fourth: the second one has to be recognised within
    // the call, before any later read could find it.
    const std::vector<const CatalogueRecord*> records = {&a, &c, &b, &a, &d};
    // One outcome for each input, in the order of the inputs.
    const std::vector<StoreOutcome> expected = {StoreOutcome::stored, StoreOutcome::alreadyKnown,
                                                StoreOutcome::stored, StoreOutcome::alreadyKnown,
                                                StoreOutcome::stored};
    for (CatalogueStore* store : {engines.sqlite.store.get(), engines.clickhouse.store.get()}) {
        std::vector<StoreOutcome> outcomes;
        const CatalogueAnswer answer = store->storeAll(records, &outcomes);
        ASSERT_TRUE(answer.ok()) << answer.text;
        EXPECT_EQ(expected, outcomes);
    }
    engines.expectSameRows("stored together");
}

TEST_F(CatalogueEngines, OpensOnlyADatabaseThatHoldsACatalogueItCanRead) {
    freshDatabase("zv_engines_open");
    const std::string address = addressOf("zv_engines_open");
    // The database exists but is empty; opening an existing catalogue must refuse it and not
    // create the tables.
    OpenedCatalogue opened =
        openClickHouseCatalogue(address, CatalogueOpening::existing, {}, 30000);
    EXPECT_FALSE(opened.store);
    EXPECT_NE(std::string::npos, opened.error.find("n\xE3o \xE9 um cat\xE1logo")) << opened.error;

    opened = openClickHouseCatalogue(address, CatalogueOpening::createIfMissing, {}, 30000);
    ASSERT_TRUE(opened.store) << opened.error;
    // Now that the tables are there, the opening refused above succeeds.
    opened = openClickHouseCatalogue(address, CatalogueOpening::existing, {}, 30000);
    EXPECT_TRUE(opened.store) << opened.error;

    // A later program's schema: neither the views nor catalogar touch it.
    ASSERT_TRUE(clientOf("zv_engines_open")
                    .insert("catalogue_version", std::string("2\t0\t1970-01-01\n"))
                    .ok());
    for (CatalogueOpening opening :
         {CatalogueOpening::existing, CatalogueOpening::createIfMissing}) {
        // Creating if missing must refuse as well: it may fill an empty database but not take over
        // a newer one.
        opened = openClickHouseCatalogue(address, opening, {}, 30000);
        EXPECT_FALSE(opened.store);
        EXPECT_NE(std::string::npos, opened.error.find("mais nova")) << opened.error;
    }
}

// A server that is down, a login refused, a database missing: a line that
// says why, no password in it, and no store.
TEST_F(CatalogueEngines, AServerThatCannotBeUsedIsNamedSo) {
    // The variable has to be set, as a std::string cannot be made from a null pointer.
    const std::string password = std::getenv("CLICKHOUSE_TEST_PASSWORD");
    // The wrong password contains the right one, so the single search below finds either of them
    // in an error line.
    const std::string wrong = password + "x";
    const struct {
        std::string address;
        CredentialSources sources;
        const char* expected;
    } cases[] = {
        {addressOf("zv_engines_open", serverPort("CLICKHOUSE_CLOSED_PORT")), {}, "recusada"},
        {addressOf("zv_engines_open"), {"zelvo", wrong.c_str(), nullptr}, "193"},
        {addressOf("zv_no_such_database"), {}, "zv_no_such_database"},
    };
    for (const auto& c : cases) {
        // createIfMissing makes the tables but not the database: the last case still ends without
        // a store, and its error names the database.
        const OpenedCatalogue opened =
            openClickHouseCatalogue(c.address, CatalogueOpening::createIfMissing, c.sources, 5000);
        EXPECT_FALSE(opened.store) << c.address;
        EXPECT_NE(std::string::npos, opened.error.find(c.expected)) << opened.error;
        EXPECT_EQ(std::string::npos, opened.error.find(password)) << opened.error;
    }
}

// How many rows of table the database holds, live or not.
int64_t rowsIn(const ClickHouseClient& client, const std::string& table) {
    // Stays -1 when the select yields no row, so a failed count is not taken for an empty table.
    int64_t rows = -1;
    client.select(
        "SELECT count() FROM " + table, nullptr,
        [&rows](const std::vector<std::string>& fields) { rows = std::stoll(fields[0]); });
    return rows;
}

// The coverage table moved away, a store of two bundles fails after their
// transactions and counts were sent and before their bundle rows: no read
// counts any of them, and once their grace is over they are removed.
TEST_F(CatalogueEngines, ABundleWhoseStoreFailsMidwayLeavesNothingAReadCounts) {
    BothEngines engines("zv_engines_broken");
    ASSERT_TRUE(engines.opened()) << engines.clickhouse.error;
    // One good bundle gives the rows that must still be there, unchanged, after the failure.
    engines.put(wholeRecord('a', 100, 104, 1), StoreOutcome::stored);
    const std::string before = everyFilter(*engines.clickhouse.store);
    const ClickHouseClient client = clientOf("zv_engines_broken");
    // Counted in the table itself, because the store's own reads would not show rows left behind
    // by a failed call.
    const int64_t records = rowsIn(client, "record");
    // With the table gone under that name, the insert into coverage is the one that fails.
    ASSERT_TRUE(client.run("RENAME TABLE coverage TO coverage_away").ok());

    const CatalogueRecord b = wholeRecord('b', 102, 103, 100), d = otherShopRecord();
    std::vector<StoreOutcome> outcomes;
    const CatalogueAnswer answer = engines.clickhouse.store->storeAll({&b, &d}, &outcomes);
    EXPECT_FALSE(answer.ok());
    // No outcome is given for either bundle, not even for the first one.
    EXPECT_TRUE(outcomes.empty());
    EXPECT_NE(std::string::npos, answer.text.find("coverage")) << answer.text;
    EXPECT_GT(rowsIn(client, "record"), records) << "the failure should come after the records";
    // Put back before reopening, so the reads that follow have all their tables.
    ASSERT_TRUE(client.run("RENAME TABLE coverage_away TO coverage").ok());
    // Opened anew, so the answers come from what the database holds and not from anything the
    // first store remembers.
    const OpenedCatalogue reopened = openClickHouseCatalogue(
        addressOf("zv_engines_broken"), CatalogueOpening::createIfMissing, {}, 30000);
    ASSERT_TRUE(reopened.store) << reopened.error;
    for (char digit : {'b', 'd'}) {
        // Starts true, so a store that leaves it unset fails the check.
        bool known = true;
        ASSERT_TRUE(reopened.store->knows(shaOf(digit), &known).ok());
        EXPECT_FALSE(known) << digit;
    }
    EXPECT_EQ(before, everyFilter(*reopened.store));

    // A grace of 0 makes the rows just left behind old enough to be removed at once.
    ASSERT_TRUE(removeLeftRows(client, 0).ok());
    // The rows may vanish some time after the call returns, so the count is repeated for up to 100
    // waits of 100 ms, about ten seconds.
    for (int wait = 0; wait < 100 && rowsIn(client, "record") != records; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(records, rowsIn(client, "record"));
    // The removal must take the left rows only: bundle a still reads as before.
    EXPECT_EQ(before, everyFilter(*reopened.store));
}

}  // namespace
