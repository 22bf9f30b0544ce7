// redes: per network and day, the records, the failure rate and the shops
// touched, and the rule that tells a network's fault from a shop's. Computed
// from the owned counts alone, so that every engine gives the same figures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "desk/catalogue_store.h"
#include "reader/desk_limits.h"

// Records of one (shop, network, day) or of a span of days, by status class.
struct ClassTally {
    uint64_t records = 0, failed = 0, pending = 0;
    void add(int statusClass, uint64_t count);
};

// Whether a shop-network-day jumps above its baseline by the rule.
bool jumpsAboveBaseline(const ClassTally& day, const ClassTally& baseline, const JumpRule& rule);
// Whether a network's jumping shops on a day make it the fault's source.
bool networkAlerted(uint32_t jumpingShops, uint32_t activeShops, const JumpRule& rule);

// The key by which a network is the same across shops: a shared network's
// matched name, or an unnamed one's together with its shop.
std::string networkIdentity(const std::string& shop, const CatalogueNetwork& network);

struct NetworkDay {
    std::string network;  // as the first bundle met names it
    int64_t day = 0;
    ClassTally tally;
    uint32_t shops = 0;         // shops with records of it that day
    uint32_t failingShops = 0;  // of them, with any failed record
    uint32_t jumpingShops = 0;
    bool alerted = false;
};

struct ShopJump {
    std::string shop, network;
    int64_t day = 0;
    ClassTally tally, baseline;
};

struct NetworkView {
    int64_t firstDay = 0, lastDay = 0;
    JumpRule rule;
    std::vector<NetworkDay> days;    // by network name, then day
    std::vector<NetworkDay> alerts;  // the alerted days, newest first
    std::vector<ShopJump> jumps;     // by day, network, shop
};

// counts: the owned counts from rule.baselineDays before firstDay to lastDay,
// so that the first days have their baseline.
NetworkView networkView(const std::vector<OwnedCountRow>& counts, int64_t firstDay, int64_t lastDay,
                        const JumpRule& rule);

// The failure rate in whole percent, rounded down; 0 without records.
uint64_t failedPercent(const ClassTally& tally);
