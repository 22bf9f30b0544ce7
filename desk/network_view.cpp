/*
 * Works out from daily counts how each network fared and whether its failures point to the network
 * or to a shop. gather folds the rows into one ordered map by network, shop and day. networkView
 * walks the days asked for, and addShopDay sets each shop's day against that shop's own earlier
 * days, read from the same map. Once all shops of a network's day are in, the number that jumped
 * decides the alert. Rows before firstDay feed the baselines without yielding days of their own.
 */
#include "desk/network_view.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

// history_export.h's classes.
constexpr int pendingClass = 0, failedClass = 2;

// A network's identity and a shop, as numbers given in the order of their
// texts: the tallies compare numbers, and are walked in the texts' order.
using ShopNetworkDay = std::tuple<uint32_t, uint32_t, int64_t>;  // network, shop, day

struct Gathered {
    std::vector<std::string> names;  // by network number: as the first row names it
    std::vector<std::string> shops;  // by shop number
    std::map<ShopNetworkDay, ClassTally> tallies;
};

// Numbers the texts of a map in their order; their texts, by number.
std::vector<std::string> numberInOrder(std::map<std::string, uint32_t>* numbers) {
    // The numbers are written back into the caller's map, so a text can be looked up there
    // afterwards, and the returned list does the reverse.
    std::vector<std::string> texts;
    for (auto& [text, number] : *numbers) {
        number = static_cast<uint32_t>(texts.size());
        texts.push_back(text);
    }
    return texts;
}

// Takes two passes because a number reflects a text's place in the order, which is known only when
// all the texts are in. Until then the maps hold 0 as a filler.
Gathered gather(const std::vector<OwnedCountRow>& counts) {
    std::map<std::string, uint32_t> identities, shops;
    for (const OwnedCountRow& row : counts) {
        identities.emplace(networkIdentity(row.shop, row.network), 0);
        shops.emplace(row.shop, 0);
    }
    Gathered gathered;
    // Sized but left blank: the identity is a matching key, and the name to show comes from the
    // first row that carries it.
    gathered.names.resize(numberInOrder(&identities).size());
    gathered.shops = numberInOrder(&shops);
    std::vector<bool> named(gathered.names.size(), false);
    for (const OwnedCountRow& row : counts) {
        const uint32_t network = identities.at(networkIdentity(row.shop, row.network));
        if (!named[network]) gathered.names[network] = row.network.name;
        named[network] = true;
        // Rows that differ only in machine or status class meet in the same tally, which starts at
        // zero.
        gathered.tallies[{network, shops.at(row.shop), row.day}].add(row.statusClass, row.records);
    }
    return gathered;
}

// The same shop and network over the rule's days before day.
ClassTally baselineOf(const Gathered& gathered, const ShopNetworkDay& at, const JumpRule& rule) {
    ClassTally baseline;
    const auto& [network, shop, day] = at;
    // Keys sort by network, shop and day, so one shop's days on a network lie side by side and the
    // walk starts at the oldest one wanted. With 30 baseline days, day 100 reads days 70 to 99.
    auto it = gathered.tallies.lower_bound({network, shop, day - rule.baselineDays});
    for (; it != gathered.tallies.end(); ++it) {
        const auto& [otherNetwork, otherShop, otherDay] = it->first;
        if (otherNetwork != network || otherShop != shop || otherDay >= day) break;
        baseline.records += it->second.records;
        baseline.failed += it->second.failed;
        baseline.pending += it->second.pending;
    }
    return baseline;
}

using NetworkDayKey = std::pair<uint32_t, int64_t>;

// Runs once for each shop on a network's day, since the map's keys are unique, so ++shops counts
// distinct shops. day->network must be set beforehand, because a jump copies it.
void addShopDay(const Gathered& gathered, const ShopNetworkDay& at, const ClassTally& tally,
                const JumpRule& rule, NetworkDay* day, NetworkView* view) {
    day->tally.records += tally.records;
    day->tally.failed += tally.failed;
    day->tally.pending += tally.pending;
    ++day->shops;
    if (tally.failed > 0) ++day->failingShops;
    const ClassTally baseline = baselineOf(gathered, at, rule);
    // Returns after the sums, so a shop that did not jump still counts towards the day's records
    // and active shops.
    if (!jumpsAboveBaseline(tally, baseline, rule)) return;
    ++day->jumpingShops;
    view->jumps.push_back(
        {gathered.shops[std::get<1>(at)], day->network, std::get<2>(at), tally, baseline});
}

}  // namespace

void ClassTally::add(int statusClass, uint64_t count) {
    records += count;
    if (statusClass == failedClass) failed += count;
    if (statusClass == pendingClass) pending += count;
}

bool jumpsAboveBaseline(const ClassTally& day, const ClassTally& baseline, const JumpRule& rule) {
    // The test for zero matters when the rule's minimum is 0: an empty day would make both sides
    // below 0, and 0 >= 0 would pass as a jump. The baseline needs the same guard.
    if (day.records == 0 || day.records < static_cast<uint64_t>(rule.leastRecords)) return false;
    if (baseline.records == 0 ||
        baseline.records < static_cast<uint64_t>(rule.baselineLeastRecords))
        return false;
    // In whole numbers, both rates over the product of their records: a
    // rate exactly at the edge is judged exactly.
    const uint64_t dayShare = day.failed * baseline.records;
    const uint64_t baseShare = baseline.failed * day.records;
    const uint64_t points = static_cast<uint64_t>(rule.leastPoints);
    // With 10 points and 2 times, 4 of 20 against 10 of 100 gives shares of 400 and 200: 40000 >=
    // 20000 + 20000 holds, and so does 400 >= 400. For 9 of 20 against 30 of 100 the points hold,
    // but 900 >= 1200 does not.
    const bool farAbove =
        dayShare * 100 >= baseShare * 100 + points * day.records * baseline.records;
    // A baseline without failures makes this second test true for any day, so the points alone
    // decide.
    return farAbove && dayShare >= baseShare * static_cast<uint64_t>(rule.leastTimes);
}

// The share is compared by multiplying out, with no rounding: at 20 percent, 3 of 15 gives 300
// against 300 and passes, while 3 of 16 gives 300 against 320. The test for zero keeps a day
// without jumps from alerting under a minimum of 0.
bool networkAlerted(uint32_t jumpingShops, uint32_t activeShops, const JumpRule& rule) {
    return jumpingShops > 0 && jumpingShops >= rule.leastShops &&
           static_cast<int64_t>(jumpingShops) * 100 >=
               rule.leastSharePercent * static_cast<int64_t>(activeShops);
}

std::string networkIdentity(const std::string& shop, const CatalogueNetwork& network) {
    if (network.scope == NetworkScope::shared) return network.key;
    // The separator keeps key and shop from running together: "a" with "bc" and "ab" with "c"
    // would otherwise be the same identity.
    return network.key + '\x01' + shop;
}

uint64_t failedPercent(const ClassTally& tally) {
    return tally.records ? tally.failed * 100 / tally.records : 0;
}

NetworkView networkView(const std::vector<OwnedCountRow>& counts, int64_t firstDay, int64_t lastDay,
                        const JumpRule& rule) {
    NetworkView view{firstDay, lastDay, rule, {}, {}, {}};
    const Gathered gathered = gather(counts);
    std::map<NetworkDayKey, NetworkDay> days;
    for (const auto& [at, tally] : gathered.tallies) {
        const auto& [network, shop, day] = at;
        // Skipped here and not in gather, so that the earlier days are still in the tallies when
        // baselineOf looks for them.
        if (day < firstDay || day > lastDay) continue;
        NetworkDay& networkDay = days[{network, day}];
        networkDay.network = gathered.names[network];
        networkDay.day = day;
        addShopDay(gathered, at, tally, rule, &networkDay, &view);
    }
    // A separate pass, because the alert depends on the final numbers of active and jumping shops.
    // The mark is set before the copies into days and alerts are made.
    for (auto& [key, day] : days) {
        day.alerted = networkAlerted(day.jumpingShops, day.shops, rule);
        view.days.push_back(day);
        if (day.alerted) view.alerts.push_back(day);
    }
    // The map runs in the order of identities, not of the names shown. The stable sort leaves
    // networks with the same name and day in identity order.
    std::stable_sort(view.days.begin(), view.days.end(),
                     [](const NetworkDay& a, const NetworkDay& b) {
                         return std::tie(a.network, a.day) < std::tie(b.network, b.day);
                     });
    std::stable_sort(view.alerts.begin(), view.alerts.end(),
                     [](const NetworkDay& a, const NetworkDay& b) { return a.day > b.day; });
    std::sort(view.jumps.begin(), view.jumps.end(), [](const ShopJump& a, const ShopJump& b) {
        return std::tie(a.day, a.network, a.shop) < std::tie(b.day, b.network, b.shop);
    });
    return view;
}
