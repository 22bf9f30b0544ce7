/*
 * Pins down the jump rule and the alert rule at their edges, then runs networkView over a made-up
 * month of four shops. The first two tests call the rule functions directly with tables of cases.
 * The last two share fleetCounts, whose numbers are chosen so that three shops jump on day 100 and
 * a burst of failures lies one day outside the default baseline.
 */
#include "desk/network_view.h"

#include <gtest/gtest.h>

namespace {

TEST(NetworkJumps, TheRuleAtItsEdges) {
    struct Case {
        const char* what;
        ClassTally day, baseline;
        bool jumps;
    };
    // The braces hold records, failed and pending, in that order. The cases are judged by
    // JumpRule's defaults, so changing a default can turn them over.
    const Case cases[] = {
        {"well above", {20, 6, 0}, {100, 10, 0}, true},
        {"one record short", {19, 19, 0}, {100, 10, 0}, false},
        {"baseline one record short", {20, 20, 0}, {99, 0, 0}, false},
        {"exactly 10 points and twice", {20, 4, 0}, {100, 10, 0}, true},
        {"five times but 8 points", {20, 2, 0}, {200, 4, 0}, false},
        {"15 points but 1.5 times", {20, 9, 0}, {100, 30, 0}, false},
        {"no failure before, 10 points now", {20, 2, 0}, {100, 0, 0}, true},
        {"no failure before, 5 points now", {20, 1, 0}, {100, 0, 0}, false},
        {"pending records are no failures", {20, 0, 20}, {100, 0, 0}, false},
    };
    const JumpRule rule;
    for (const Case& c : cases)
        EXPECT_EQ(jumpsAboveBaseline(c.day, c.baseline, rule), c.jumps) << c.what;
}

TEST(NetworkJumps, TheNetworkIsFlaggedByShopsAndTheirShare) {
    struct Case {
        uint32_t jumping, active;
        int64_t leastShops;
        bool alerted;
    };
    // 2 of 5 is a large share but too few shops; 3 of 16 has the shops but too small a share.
    const Case cases[] = {
        {3, 15, 3, true}, {3, 16, 3, false}, {2, 5, 3, false},
        {4, 20, 3, true}, {0, 0, 0, false},  {1, 1, 1, true},
    };
    for (const Case& c : cases) {
        JumpRule rule;
        rule.leastShops = c.leastShops;
        EXPECT_EQ(networkAlerted(c.jumping, c.active, rule), c.alerted)
            << c.jumping << " of " << c.active;
    }
}

OwnedCountRow count(const std::string& shop, const char* name, NetworkScope scope, int64_t day,
                    int statusClass, uint64_t records) {
    OwnedCountRow row;
    row.shop = shop, row.machine = "CAIXA";
    row.day = day;
    // "Rede A" and " rede a" get the same key, so they must come out as one network despite their
    // spelling.
    row.network = {name, std::string(name) == "rede 2" ? "rede 2" : "rede a", scope};
    row.statusClass = statusClass;
    row.records = records;
    return row;
}

constexpr int confirmed = 1, failed = 2, pending = 0;

// Four shops of one named network with 30 quiet days each; three of them fail
// on day 100, the fourth does not; an unnamed network of two shops stays each
// shop's own.
std::vector<OwnedCountRow> fleetCounts() {
    std::vector<OwnedCountRow> rows;
    for (const char* shop : {"1", "2", "3", "4"}) {
        for (int64_t day = 70; day < 100; ++day)
            rows.push_back(count(shop, "Rede A", NetworkScope::shared, day, confirmed, 4));
        // Failing or not, each shop has 20 records on day 100, so only the failures set the fourth
        // apart.
        const bool fails = shop[0] != '4';
        rows.push_back(
            count(shop, " rede a", NetworkScope::shared, 100, confirmed, fails ? 10 : 20));
        if (fails) rows.push_back(count(shop, "Rede A", NetworkScope::shared, 100, failed, 10));
        rows.push_back(count(shop, "rede 2", NetworkScope::shop, 100, pending, 3));
    }
    // Before the baseline's days: never counted in it.
    rows.push_back(count("1", "Rede A", NetworkScope::shared, 69, failed, 1000));
    return rows;
}

TEST(NetworkView, ThreeShopsJumpingOnOneDayFlagTheNetwork) {
    const NetworkView view = networkView(fleetCounts(), 99, 100, JumpRule{});
    ASSERT_EQ(view.alerts.size(), 1u);
    const NetworkDay& alert = view.alerts[0];
    EXPECT_EQ(alert.day, 100);
    // Shop 1's "Rede A" rows come first, so that spelling is shown and not the " rede a" of day
    // 100.
    EXPECT_EQ(alert.network, "Rede A");
    EXPECT_EQ(alert.shops, 4u);
    EXPECT_EQ(alert.failingShops, 3u);
    EXPECT_EQ(alert.jumpingShops, 3u);
    // Four shops with 20 records each, of which three shops have 10 failed.
    EXPECT_EQ(alert.tally.records, 80u);
    EXPECT_EQ(alert.tally.failed, 30u);
    ASSERT_EQ(view.jumps.size(), 3u);
    // Thirty days of 4 records. The 1000 failures of day 69 would show here if the span reached a
    // day too far back.
    EXPECT_EQ(view.jumps[0].baseline.records, 120u);
    EXPECT_EQ(view.jumps[0].baseline.failed, 0u);

    // The unnamed network: one row per shop on day 100, its records pending.
    size_t ownNetworks = 0;
    for (const NetworkDay& day : view.days)
        if (day.network == "rede 2") {
            ++ownNetworks;
            EXPECT_EQ(day.shops, 1u);
            EXPECT_EQ(day.tally.pending, 3u);
        }
    // Each shop's "rede 2" has its own identity, so the same name yields four rows and not one row
    // with four shops.
    EXPECT_EQ(ownNetworks, 4u);
}

TEST(NetworkView, TheRuleComesFromTheDesksSettings) {
    JumpRule rule;
    // Three shops jump, one fewer than this minimum.
    rule.leastShops = 4;
    EXPECT_TRUE(networkView(fleetCounts(), 100, 100, rule).alerts.empty());
    rule = JumpRule{};
    // Shop 1's baseline becomes 1000 failed of 1120 records, far above its 10 of 20 on day 100, so
    // it no longer jumps. The two shops left are too few for an alert.
    rule.baselineDays = 31;  // the old failures join the first shop's baseline
    const NetworkView wider = networkView(fleetCounts(), 100, 100, rule);
    EXPECT_EQ(wider.jumps.size(), 2u);
    EXPECT_TRUE(wider.alerts.empty());
    // Each shop has 20 records on day 100, one short of this minimum, so none is judged at all.
    rule.leastRecords = 21;
    EXPECT_TRUE(networkView(fleetCounts(), 100, 100, rule).jumps.empty());
}

}  // namespace
