/*
 * Tests shopView and compareBundles on rows built by hand, with no store behind them. The bundle
 * helper serves both: shopRows uses it for a shop's two overlapping bundles, and compared wraps it
 * as one side of a comparison. Days are small plain numbers, so that spans and overlaps can be
 * worked out by eye.
 */
#include "desk/shop_view.h"

#include <gtest/gtest.h>

#include "desk/bundle_comparison.h"

namespace {

// Gives every bundle the same shop and machine and a known period; tests change what they need
// afterwards.
CatalogueBundle bundle(const char* sha, int64_t firstDay, int64_t lastDay) {
    CatalogueBundle b;
    b.sha256 = sha, b.shop = "10", b.machine = "PDV";
    b.bundleName = std::string(sha) + ".zip";
    b.periodKnown = true, b.firstDay = firstDay, b.lastDay = lastDay;
    return b;
}

OwnedCountRow owned(int64_t day, int statusClass, uint64_t records) {
    OwnedCountRow row;
    row.shop = "10", row.machine = "PDV", row.day = day;
    row.statusClass = statusClass, row.records = records;
    return row;
}

// Two bundles: "old" owns days 90 and 91 alone, "new" (days 92-98) the rest;
// both hold logs of day 92, where only the owner's count.
ShopRows shopRows() {
    ShopRows rows;
    // Newest first, as shopView expects; both periods include day 92.
    rows.bundles = {bundle("new", 92, 98), bundle("old", 86, 92)};
    rows.flags["new"] = {{FlagWeight::warn, "coleta", "pasta n\xE3o encontrada"}};
    for (int64_t day : {90, 91}) rows.owners.push_back({"10", "PDV", "servidor", day, "old"});
    for (int64_t day = 92; day <= 98; ++day)
        rows.owners.push_back({"10", "PDV", "servidor", day, "new"});
    // Day 90 holds 100 records, 10 of them in class 2; day 92 holds 85, with 40 in class 2 and 5
    // in class 0. The other owned days have none.
    rows.counts = {owned(90, 1, 90), owned(90, 2, 10), owned(92, 1, 40), owned(92, 2, 40),
                   owned(92, 0, 5)};
    // The figures after the package are day, files and bytes. The 9000 bytes of day 92 belong to
    // the bundle that does not own it, so adding them anywhere would show in the sums below.
    rows.logDays["old"] = {{"servidor", "log_ZVSERV_10", 92, 9, 9000},
                           {"servidor", "log_ZVSERV_10", 90, 1, 100}};
    rows.logDays["new"] = {{"servidor", "log_ZVSERV_10", 92, 2, 2000},
                           {"cliente", "log_ZVCli_7", 92, 1, 50}};
    return rows;
}

TEST(ShopView, DaysCountTheirOwnersAloneAndTheNewestPeriodMeetsTheDaysBefore) {
    const ShopView view = shopView(shopRows(), "10", "");
    ASSERT_EQ(view.bundles.size(), 2u);
    EXPECT_EQ(view.bundles[0].bundle.sha256, "old");  // the timeline runs forward
    EXPECT_EQ(view.bundles[1].warnings, 1u);
    // Two days owned by "old" and seven by "new", in order, which puts day 92 at index 2.
    ASSERT_EQ(view.days.size(), 9u);
    const ShopDay& day92 = view.days[2];
    EXPECT_EQ(day92.day, 92);
    EXPECT_EQ(day92.byClass[0], 5u);
    EXPECT_EQ(day92.byClass[2], 40u);
    EXPECT_EQ(day92.logBytes, 2000u);  // the owner's server logs, not the other bundle's
    ASSERT_EQ(day92.owners.size(), 1u);
    EXPECT_EQ(day92.owners[0], "PDV servidor: new");

    ASSERT_TRUE(view.compared);
    EXPECT_EQ(view.recent.firstDay, 92);
    EXPECT_EQ(view.recent.ownedDays, 7u);
    EXPECT_EQ(view.recent.records, 85u);
    EXPECT_EQ(view.recent.failed, 40u);
    EXPECT_EQ(view.recent.pending, 5u);
    // The newest period starts on 92, and 92 - 30 = 62; the span ends on the day before it.
    EXPECT_EQ(view.previous.firstDay, 62);
    EXPECT_EQ(view.previous.lastDay, 91);
    EXPECT_EQ(view.previous.ownedDays, 2u);  // averages count the days the catalogue holds
    EXPECT_EQ(view.previous.failed, 10u);
    // Only day 90's logs count here: day 91 has none, and day 92 lies outside the span.
    EXPECT_EQ(view.previous.logBytes, 100u);
}

// Makes one side of a comparison with a seven-day period, equal grades and one kit version, so
// that a test sets only the differences it is about.
ComparedBundle compared(const char* sha, const char* shop, int64_t firstDay) {
    ComparedBundle side;
    side.record.bundle = bundle(sha, firstDay, firstDay + 6);
    side.record.bundle.shop = shop;
    side.record.bundle.benchmarkFound = BenchmarkFound::read;
    side.record.bundle.grades[0] = side.record.bundle.grades[1] = side.record.bundle.grades[2] = 6;
    side.record.bundle.kitVersion = "2.1";
    return side;
}

// The network text serves as both name and key, and the status is a fixed 0, so networks differ by
// that one text.
CatalogueDayCount dayCount(int64_t day, const char* network, int statusClass, uint64_t records) {
    return {"servidor", day, {network, network, NetworkScope::shared}, 0, statusClass, records};
}

TEST(BundleComparison, TheEarlierStartIsTheOlderAndOnlyWhatChangedIsSaid) {
    // The older side has the higher SHA-256, which shows that the start day decides before the
    // hash does. The periods are 100 to 106 and 103 to 109, so they share days 103 to 106.
    ComparedBundle older = compared("b", "10", 100), newer = compared("a", "10", 103);
    newer.record.bundle.grades[1] = 3;
    newer.record.bundle.kitVersion = "2.2";
    older.record.omissions = {{"em uso", "C:\\a.log"}};
    newer.record.omissions = {{"em uso", "C:\\a.log"}, {"grande demais", "C:\\b.dat"}};
    older.record.dayCounts = {dayCount(103, "CIELO", 1, 10), dayCount(104, "REDE", 2, 5)};
    newer.record.dayCounts = {dayCount(103, "CIELO", 2, 10), dayCount(103, "CIELO", 1, 10)};
    older.flags = {{FlagWeight::flag, "logs", "dia sem log"}};
    newer.flags = {{FlagWeight::warn, "coleta", "pasta n\xE3o encontrada"}};

    // Either order of arguments must give the same result, as the sides are sorted by age and not
    // by position.
    for (bool swapped : {false, true}) {
        const BundleComparison c =
            swapped ? compareBundles(newer, older) : compareBundles(older, newer);
        EXPECT_TRUE(c.sameShop);
        EXPECT_EQ(c.older.sha256, "b");
        // The kit version and the second grade differ; the two equal grades must not be listed.
        ASSERT_EQ(c.changes.size(), 2u);
        EXPECT_EQ(c.changes[0].what, "vers\xE3o do kit");
        EXPECT_EQ(c.changes[1].older, "6");
        EXPECT_EQ(c.changes[1].newer, "3");
        EXPECT_EQ(c.newlyOmitted, std::vector<std::string>{"C:\\b.dat (grande demais)"});
        EXPECT_TRUE(c.noLongerOmitted.empty());
        EXPECT_TRUE(c.networksAppeared.empty());
        EXPECT_EQ(c.networksGone, std::vector<std::string>{"REDE"});
        ASSERT_EQ(c.days.size(), 4u);  // 103 to 106
        // On day 103 the older side has 10 records of class 1 and no failure; the newer has 10
        // each of classes 1 and 2, so 20 records with 10 failed.
        EXPECT_EQ(c.days[0].older.failed, 0u);
        EXPECT_EQ(c.days[0].newer.failed, 10u);
        EXPECT_EQ(c.days[0].newer.records, 20u);
        EXPECT_EQ(c.flagsAppeared,
                  std::vector<std::string>{"AVISO coleta: pasta n\xE3o encontrada"});
        EXPECT_EQ(c.flagsGone, std::vector<std::string>{"ALERTA logs: dia sem log"});
    }
    const BundleComparison apart = compareBundles(compared("a", "10", 1), compared("b", "20", 1));
    EXPECT_FALSE(apart.sameShop);
    EXPECT_EQ(apart.older.sha256, "a");  // the same start: the lower SHA-256
}

}  // namespace
