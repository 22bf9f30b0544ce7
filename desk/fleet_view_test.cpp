/*
 * Checks the fleet's figures and their text on a small hand-made catalogue around a fixed day
 * 1000. bundle makes a healthy bundle and fleetRows alters a few of them, so each expected number
 * can be traced to a row. The tests cover the choice of the newest bundle, the ranking of shops,
 * the edge of silence and the cutting of long lists.
 */
#include "desk/fleet_view.h"

#include <gtest/gtest.h>

#include "desk/fleet_text.h"

namespace {

CatalogueBundle bundle(const char* sha, const char* shop, const char* machine, int64_t lastDay) {
    CatalogueBundle b;
    b.sha256 = sha, b.shop = shop, b.machine = machine;
    b.bundleName = std::string(sha) + ".zip";
    b.kitVersion = "2.1", b.system = "Windows XP";
    // The period covers seven days, both ends included.
    b.periodKnown = true, b.firstDay = lastDay - 6, b.lastDay = lastDay;
    b.benchmarkFound = BenchmarkFound::read;
    b.grades[0] = 7, b.grades[1] = 3, b.grades[2] = 9;
    return b;
}

constexpr int64_t today = 1000;

// Shop 10: two machines; its older bundle's failure is no longer its state.
// Shop 20: silent for ten days. Shop XX: keyed by its computer's name, a wrong
// clock. Shop 30: sent and clean. A failed bundle without a shop and a
// card-bearing one.
FleetRows fleetRows() {
    FleetRows rows;
    // a1 has to stand before a0, the older bundle of the same machine, because the first row met
    // is taken as the newest.
    rows.bundles.push_back(bundle("a1", "10", "CAIXA1", today));
    rows.bundles.push_back(bundle("a2", "10", "CAIXA2", today - 1));
    rows.bundles.push_back(bundle("a0", "10", "CAIXA1", today - 7));
    rows.bundles.push_back(bundle("c1", "CAIXA9", "CAIXA9", today));
    rows.bundles.back().shopSource = ShopKeySource::computer;
    rows.bundles.back().clock = "registro datado depois da coleta";
    rows.bundles.back().kitVersion = "2.0";
    rows.bundles.push_back(bundle("d1", "30", "PDV", today - 7));
    rows.bundles.push_back(bundle("b1", "20", "PDV", today - 10));
    // The shop stays empty, which sends this bundle to unowned and keeps it out of the shops and
    // machines.
    CatalogueBundle failed;
    failed.sha256 = "f1", failed.kind = BundleKind::failed, failed.bundleName = "quebrado.zip";
    failed.verdict = "Pacote com problemas (1 falha(s), 0 aviso(s))";
    rows.bundles.push_back(failed);
    CatalogueBundle card;
    card.sha256 = "e1", card.kind = BundleKind::cardBearing;
    rows.bundles.push_back(card);
    rows.flags["a1"] = {{FlagWeight::flag, "BenchMark", "nota 3, abaixo do m\xEDnimo 5"}};
    rows.flags["a2"] = {{FlagWeight::warn, "coleta", "pasta n\xE3o encontrada"}};
    rows.flags["a0"] = {{FlagWeight::fail, "zip", "entrada danificada"}};
    return rows;
}

TEST(FleetView, EachMachineIsJudgedByItsNewestBundleWorstShopFirst) {
    const FleetView view = fleetView(fleetRows(), today, 7);
    EXPECT_EQ(view.bundles, 8u);
    EXPECT_EQ(view.shops, 4u);
    // These are a1, a2, c1, d1 and b1; a0 repeats CAIXA1, and the last two bundles have no shop.
    EXPECT_EQ(view.machines, 5u);
    EXPECT_EQ(view.sent, 3u);  // a period ending exactly 7 days ago still counts
    EXPECT_EQ(view.silent, 1u);
    // Shops 10 and CAIXA9 have warnings or flags; shop 20 is merely silent, so it is in worst but
    // not counted here.
    EXPECT_EQ(view.troubled, 2u);
    EXPECT_EQ(view.cardBearing, 1u);
    ASSERT_EQ(view.unowned.size(), 1u);
    EXPECT_EQ(view.unowned[0].rfind("quebrado.zip: ", 0), 0u);

    ASSERT_EQ(view.worst.size(), 3u);
    EXPECT_EQ(view.worst[0].shop, "10");
    EXPECT_EQ(view.worst[0].failures, 0u);  // a0's failure is an older bundle's
    EXPECT_EQ(view.worst[0].warnings, 1u);
    EXPECT_EQ(view.worst[0].flags, 1u);
    // CAIXA1 is judged first, yet the sort by weight puts CAIXA2's warning ahead of its flag.
    EXPECT_EQ(view.worst[0].reasons[0].text, "CAIXA2: AVISO coleta: pasta n\xE3o encontrada");
    // Silence outranks flags once failures and warnings are equal, which puts 20 before CAIXA9.
    EXPECT_EQ(view.worst[1].shop, "20");
    EXPECT_TRUE(view.worst[1].silent);
    EXPECT_EQ(view.worst[2].shop, "CAIXA9");
    EXPECT_EQ(view.worst[2].flags, 1u);

    ASSERT_EQ(view.kitVersions.size(), 2u);
    EXPECT_EQ(view.kitVersions[0].name, "2.1");
    // Five machines less CAIXA9, which runs 2.0; a0 is not counted a second time.
    EXPECT_EQ(view.kitVersions[0].count, 4u);
    EXPECT_EQ(view.grades[1][3], 5u);
    ASSERT_EQ(view.clocks.size(), 1u);
    EXPECT_EQ(view.clocks[0].machine, "CAIXA9");
}

TEST(FleetView, TheDaysAskedDecideWhoIsSilent) {
    // Shop 20 ends on day 990, exactly at the edge for 10 days. With 6 days the edge is 994, and
    // shop 30, ending on 993, falls silent too.
    EXPECT_EQ(fleetView(fleetRows(), today, 10).silent, 0u);
    EXPECT_EQ(fleetView(fleetRows(), today, 6).silent, 2u);
    EXPECT_EQ(fleetView(fleetRows(), today + 30, 7).sent, 0u);
}

TEST(FleetText, LongListsEndInHowManyMoreAndTsvKeepsEveryShop) {
    FleetRows rows;
    // All 14 shops ended 30 days ago, so each is silent and enters worst. The console shows 10 and
    // counts the other 4.
    for (int shop = 0; shop < 14; ++shop)
        rows.bundles.push_back(bundle((std::to_string(shop) + "s").c_str(),
                                      std::to_string(100 + shop).c_str(), "PDV", today - 30));
    const FleetView view = fleetView(rows, today, 7);
    const std::string console = fleetConsoleText(view);
    EXPECT_NE(console.find("\n  e mais 4\n"), std::string::npos) << console;
    const std::string tsv = fleetTsv(view);
    // One header line and 14 shops, without the console's cut.
    EXPECT_EQ(std::count(tsv.begin(), tsv.end(), '\n'), 15);
    EXPECT_EQ(tsv.rfind("loja\tfim_mais_recente\t", 0), 0u);
}

}  // namespace
