/*
 * Tests the SQLite catalogue through its CatalogueStore interface, with a real database file for
 * each Catalogue. Small made-up bundles with known days and record counts are stored, forgotten
 * and read back, and the owners and owned counts are compared as short texts. The cases cover the
 * owner rule, repeated and forgotten bundles, rollback, the round trip of the bundle row, flags
 * drawn from limits, and the files that an open refuses.
 */
#include "desk/sqlite_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "desk/catalogue_flags.h"
#include "desk/sqlite_schema.h"
#include "tests/support/test_machine.h"

namespace {

using testsupport::TestMachine;

// The same character 64 times, the length of a SHA-256 in hex. The owner rule breaks ties on this
// text, so 'b' comes before 'c'.
std::string shaOf(char digit) {
    return std::string(64, digit);
}

// A whole bundle of shop "12", machine "CAIXA1", whose server covers
// firstDay..lastDay and holds `records` approved records of network VISA on
// each of them, and one more the day before (a history file is copied whole).
CatalogueRecord wholeRecord(char digit, int64_t firstDay, int64_t lastDay, uint64_t records) {
    CatalogueRecord record;
    CatalogueBundle& b = record.bundle;
    b.sha256 = shaOf(digit);
    b.kind = BundleKind::whole;
    b.shop = "12", b.machine = "CAIXA1";
    b.periodKnown = true, b.firstDay = firstDay, b.lastDay = lastDay;
    const CatalogueNetwork visa{"Visa ", "visa", NetworkScope::shared};
    // The loop starts one day early: for 100..104 it counts days 99 to 104 but covers 100 to 104,
    // so day 99 has records and no owner.
    for (int64_t day = firstDay - 1; day <= lastDay; ++day) {
        record.dayCounts.push_back({"servidor", day, visa, 0, 1, records});
        if (day >= firstDay) record.coverage.push_back({"servidor", day});
    }
    return record;
}

// opened is the last member and so is destroyed first: the store closes the file while machine
// still exists. path and work are built from machine, which must stay declared before them.
struct Catalogue {
    TestMachine machine;
    std::string path = machine.path("mesa.db");
    std::string work = machine.path("trabalho");
    OpenedCatalogue opened;

    Catalogue() {
        machine.writeFile(work + "\\x", "");
        opened = open(CatalogueOpening::createIfMissing);
    }
    // 200 milliseconds keeps the test of a held catalogue short, beside the 10000 of
    // catalogueBusyMilliseconds.
    OpenedCatalogue open(CatalogueOpening opening, uint32_t busy = 200) const {
        return openSqliteCatalogue(path, opening, work, busy);
    }
    CatalogueStore& store() const { return *opened.store; }
    StoreOutcome put(const CatalogueRecord& record) const {
        // Starts at the value that the tests of a new bundle do not expect, so an outcome left
        // unset by store cannot pass as stored.
        StoreOutcome outcome = StoreOutcome::alreadyKnown;
        const CatalogueAnswer answer = store().store(record, &outcome);
        EXPECT_TRUE(answer.ok()) << answer.text;
        return outcome;
    }
    std::vector<DayOwnerRow> owners() const {
        std::vector<DayOwnerRow> rows;
        EXPECT_TRUE(store().dayOwners({}, &rows).ok());
        return rows;
    }
    // "day:records" of the owned counts, in order.
    std::string owned() const {
        std::vector<OwnedCountRow> rows;
        EXPECT_TRUE(store().ownedCounts({}, &rows).ok());
        std::string text;
        for (const OwnedCountRow& row : rows)
            text += std::to_string(row.day) + ":" + std::to_string(row.records) + " ";
        return text;
    }
    std::string ownerText() const {
        std::string text;
        for (const DayOwnerRow& row : owners())
            text += std::to_string(row.day) + "=" + row.sha256.substr(0, 1) + " ";
        return text;
    }
};

// Three bundles of one machine: a starts on day 100, b on day 102 and c on
// day 102 too, with the lower SHA-256 of the two, so c owns what b and c share.
TEST(SqliteStore, OwnersAndOwnedCountsAreTheSameInEveryOrderOfIngest) {
    // The counts 1, 10 and 100 differ so that a sum shows whose records are in it: day 102 would
    // give 111 if the three bundles were added, and gives 100 because b alone owns it. b and c
    // both start on day 102, and the lower SHA-256 wins.
    const std::array<CatalogueRecord, 3> records = {wholeRecord('a', 100, 104, 1),
                                                    wholeRecord('c', 102, 105, 10),
                                                    wholeRecord('b', 102, 103, 100)};
    // next_permutation ends when it wraps to ascending order, so the list must start there to go
    // through the six orders.
    std::array<int, 3> order = {0, 1, 2};
    std::string firstOwners, firstOwned;
    do {
        Catalogue catalogue;
        ASSERT_TRUE(catalogue.opened.store) << catalogue.opened.error;
        for (int at : order) EXPECT_EQ(catalogue.put(records[at]), StoreOutcome::stored);
        // The first order sets the reference; the later ones, each in a fresh catalogue, must
        // match it.
        if (firstOwners.empty()) {
            firstOwners = catalogue.ownerText();
            firstOwned = catalogue.owned();
        }
        EXPECT_EQ(catalogue.ownerText(), firstOwners);
        EXPECT_EQ(catalogue.owned(), firstOwned);
    } while (std::next_permutation(order.begin(), order.end()));
    // Days 100-101 are a's alone; 102-103 b's and c's, b having the lower
    // SHA-256; 104-105 c's (it starts later than a). Day 99 is nobody's: a
    // holds records of it, but its period does not.
    EXPECT_EQ(firstOwners, "100=a 101=a 102=b 103=b 104=c 105=c ");
    // Day 101 also has 10 records from c and 100 from b, counted on the day before their periods,
    // but a owns it and the sum stays 1.
    EXPECT_EQ(firstOwned, "100:1 101:1 102:100 103:100 104:10 105:10 ");
}

TEST(SqliteStore, TheSameBundleTwiceChangesNothingAndAForgottenOnePassesItsDays) {
    Catalogue catalogue;
    ASSERT_TRUE(catalogue.opened.store) << catalogue.opened.error;
    EXPECT_EQ(catalogue.put(wholeRecord('a', 100, 104, 1)), StoreOutcome::stored);
    EXPECT_EQ(catalogue.put(wholeRecord('b', 102, 103, 100)), StoreOutcome::stored);
    const std::string owners = catalogue.ownerText(), owned = catalogue.owned();
    // The same SHA-256 with other rows: known, left as it was.
    EXPECT_EQ(catalogue.put(wholeRecord('b', 90, 110, 7)), StoreOutcome::alreadyKnown);
    EXPECT_EQ(catalogue.ownerText(), owners);
    EXPECT_EQ(catalogue.owned(), owned);

    bool removed = false;
    // b owned days 102 and 103 by its later start. Without it a is the only candidate left, so the
    // counts there fall from 100 to 1.
    ASSERT_TRUE(catalogue.store().forget(shaOf('b'), &removed).ok());
    EXPECT_TRUE(removed);
    EXPECT_EQ(catalogue.ownerText(), "100=a 101=a 102=a 103=a 104=a ");
    EXPECT_EQ(catalogue.owned(), "100:1 101:1 102:1 103:1 104:1 ");
    std::vector<CatalogueDayCount> counts;
    ASSERT_TRUE(catalogue.store().dayCounts({"", "", shaOf('b')}, &counts).ok());
    EXPECT_TRUE(counts.empty());
    // Forgetting an unknown bundle is no error: the answer is ok and removed is written false.
    ASSERT_TRUE(catalogue.store().forget(shaOf('b'), &removed).ok());
    EXPECT_FALSE(removed);

    // Storing b again must give the first state back, as the owners are worked out from the
    // coverage present.
    EXPECT_EQ(catalogue.put(wholeRecord('b', 102, 103, 100)), StoreOutcome::stored);
    EXPECT_EQ(catalogue.ownerText(), owners);
    EXPECT_EQ(catalogue.owned(), owned);
}

TEST(SqliteStore, ABundleThatCannotBeStoredWholeLeavesNothing) {
    Catalogue catalogue;
    ASSERT_TRUE(catalogue.opened.store) << catalogue.opened.error;
    CatalogueRecord record = wholeRecord('a', 100, 101, 1);
    record.flags.push_back({FlagWeight::warn, "logs", "um aviso"});
    // Two rows of one key: the second insert fails after the bundle's row,
    // its flag and its first count are written.
    record.dayCounts.push_back(record.dayCounts.back());
    StoreOutcome outcome;
    const CatalogueAnswer answer = catalogue.store().store(record, &outcome);
    EXPECT_FALSE(answer.ok());
    // The text names the write, so the failure came from the transaction and not from the lookup
    // before it.
    EXPECT_NE(answer.text.find("gravar o pacote"), std::string::npos) << answer.text;
    bool known = true;
    ASSERT_TRUE(catalogue.store().knows(shaOf('a'), &known).ok());
    EXPECT_FALSE(known);
    std::vector<CatalogueFlag> flags;
    ASSERT_TRUE(catalogue.store().flags(shaOf('a'), &flags).ok());
    EXPECT_TRUE(flags.empty());
    EXPECT_EQ(catalogue.ownerText(), "");
}

TEST(SqliteStore, KeepsEveryFigureOfTheBundleRow) {
    Catalogue catalogue;
    ASSERT_TRUE(catalogue.opened.store) << catalogue.opened.error;
    CatalogueRecord record = wholeRecord('d', 200, 206, 3);
    CatalogueBundle& b = record.bundle;
    // 5000000000 does not fit in 32 bits (the limit is 4294967295), so a narrowing cast on the way
    // would show.
    b.size = 5000000000ull, b.fileTime = 1700000000, b.shopSource = ShopKeySource::computer;
    b.version = "v3.2", b.kitVersion = "1.1.0", b.system = "WINDOWS 2 v5.1 b2600 SP3";
    b.verdict = "Pacote inteiro (0 falha(s), 1 aviso(s))", b.warnings = 1;
    b.benchmarkFound = BenchmarkFound::read, b.grades[0] = 7, b.grades[2] = 3;
    b.benchmarkCounts[1] = 123456, b.memoryFreeMegabytes = 512, b.damagedHistoryFiles = 2;
    // The byte 0xE9 followed by a space is not valid UTF-8; the text must still come back byte for
    // byte.
    b.clock = "hoje \xE9 01/01/2000";
    record.figures.push_back({"Memoria livre   (RAM)", "512 MB"});
    record.omissions.push_back({"bloqueado por outro programa", "C:\\Zelvo\\a.log"});
    catalogue.put(record);
    std::vector<CatalogueBundle> rows;
    ASSERT_TRUE(catalogue.store().bundles({}, &rows).ok());
    ASSERT_EQ(rows.size(), 1u);
    const CatalogueBundle& back = rows[0];
    EXPECT_EQ(back.size, b.size);
    EXPECT_EQ(back.fileTime, b.fileTime);
    EXPECT_EQ(back.shopSource, ShopKeySource::computer);
    EXPECT_EQ(back.system, b.system);
    EXPECT_EQ(back.verdict, b.verdict);
    EXPECT_EQ(back.clock, b.clock);
    EXPECT_EQ(back.benchmarkFound, BenchmarkFound::read);
    EXPECT_EQ(back.grades[2], 3);
    EXPECT_EQ(back.benchmarkCounts[1], 123456);
    // benchmarkCounts[0] was not set above: its -1 must come back as a signed number.
    EXPECT_EQ(back.benchmarkCounts[0], -1);
    EXPECT_EQ(back.memoryFreeMegabytes, 512);
    EXPECT_EQ(back.damagedHistoryFiles, 2u);
    EXPECT_EQ(back.lastDay, 206);
    // The record leaves this unset; store stamps it from the clock.
    EXPECT_GT(back.catalogued, 0);
    std::vector<CatalogueOmission> omissions;
    ASSERT_TRUE(catalogue.store().omissions(b.sha256, &omissions).ok());
    ASSERT_EQ(omissions.size(), 1u);
    EXPECT_EQ(omissions[0].path, "C:\\Zelvo\\a.log");
}

TEST(SqliteStore, ALimitChangedAfterIngestChangesTheFlagsDrawn) {
    Catalogue catalogue;
    ASSERT_TRUE(catalogue.opened.store) << catalogue.opened.error;
    CatalogueRecord record = wholeRecord('e', 300, 301, 8);
    record.bundle.benchmarkFound = BenchmarkFound::read;
    record.bundle.grades[0] = 5, record.bundle.grades[1] = 9, record.bundle.grades[2] = 9;
    // 2 of 18 counted records failed (status 5 is "negada").
    record.dayCounts.push_back({"servidor", 300, {"Visa", "visa", NetworkScope::shared}, 5, 2, 2});
    // Days 300 and 301 have 8 records each, plus the 2 failed: 18. The 8 of day 299 lie outside
    // the period.
    record.bundle.counted = 18;
    catalogue.put(record);
    std::vector<CatalogueBundle> rows;
    std::vector<CatalogueDayCount> counts;
    ASSERT_TRUE(catalogue.store().bundles({}, &rows).ok());
    ASSERT_TRUE(catalogue.store().dayCounts({"", "", record.bundle.sha256}, &counts).ok());
    ASSERT_EQ(rows.size(), 1u);

    DeskLimits limits;
    // A grade equal to its limit passes: 5 is not below 5, and 2 of 18 is about 11%, under 20%.
    limits.grades[0] = {true, 5};
    limits.failedPercent = {true, 20};
    EXPECT_TRUE(catalogueLimitFlags(rows[0], counts, limits).empty());
    // Now 5 is below 6 and 11% is above 10%, with the same stored rows: the limits are applied
    // when the flags are drawn.
    limits.grades[0] = {true, 6};
    limits.failedPercent = {true, 10};
    const std::vector<SummaryFlag> flags = catalogueLimitFlags(rows[0], counts, limits);
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_EQ(flags[0].text, "nota de criptografia 5, abaixo do m\xEDnimo 6");
    // Compares the first 40 characters, which end at the comma; the rest of the text is left open.
    EXPECT_EQ(flags[1].text.substr(0, 40), "11% com falha ou desfeitas (m\xE1ximo 10%),");
}

// A catalogue made by hand with SQLite itself, through the platform layer.
void writeDatabase(const Catalogue& catalogue, const char* sql) {
    // vfs is declared before db is opened and outlives it, since the connection works through it
    // until sqlite3_close.
    CatalogueVfs vfs(catalogue.work, 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(catalogue.path.c_str(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs.name()),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(SqliteStore, OpensOnlyACatalogueItCanRead) {
    Catalogue catalogue;
    ASSERT_TRUE(catalogue.opened.store) << catalogue.opened.error;
    // Held by this one: another waits, then says so.
    OpenedCatalogue second = catalogue.open(CatalogueOpening::existing);
    EXPECT_FALSE(second.store);
    EXPECT_NE(second.error.find("em uso por outro programa"), std::string::npos) << second.error;
    // Destroying the store closes the file, which the next open needs.
    catalogue.opened.store.reset();
    // This store is a temporary and closes at the end of the statement, so the file is free for
    // the cases below.
    EXPECT_TRUE(catalogue.open(CatalogueOpening::existing).store);

    const struct {
        const char* name;
        const char* sql;  // what makes the file, after it is emptied; null: text
        const char* saysWhat;
    } cases[] = {
        {"another program's database", "CREATE TABLE t (x)", "n\xE3o \xE9 um cat\xE1logo"},
        {"an empty database", "", "n\xE3o \xE9 um cat\xE1logo"},
        {"a newer schema", "PRAGMA application_id = 1515602772; PRAGMA user_version = 2",
         "vers\xE3o mais nova do ZVLeitor (esquema 2"},
        {"a text file", nullptr, "n\xE3o \xE9 um cat\xE1logo"},
    };
    static_assert(catalogueApplicationId == 1515602772);
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Each case starts without the file left by the one before.
        platform::deleteFile(catalogue.path.c_str());
        if (each.sql)
            writeDatabase(catalogue, each.sql);
        else
            catalogue.machine.writeFile(catalogue.path, "loja;caixa;data\n12;1;2016-11-18\n");
        const OpenedCatalogue opened = catalogue.open(CatalogueOpening::existing);
        EXPECT_FALSE(opened.store);
        EXPECT_NE(opened.error.find(each.saysWhat), std::string::npos) << opened.error;
    }
    // A mistyped path makes no empty catalogue.
    const std::string missing = catalogue.machine.path("mesa2.db");
    const OpenedCatalogue opened =
        openSqliteCatalogue(missing, CatalogueOpening::existing, catalogue.work, 0);
    EXPECT_NE(opened.error.find("n\xE3o existe"), std::string::npos) << opened.error;
    EXPECT_EQ(platform::fileAttributes(missing.c_str()), platform::invalidFileAttributes);
    EXPECT_NE(openCatalogue("clickhouse://127.0.0.1:8123/mesa", CatalogueOpening::existing,
                            catalogue.work)
                  .error.find("ClickHouse"),
              std::string::npos);
}

}  // namespace
