// frota: the whole fleet, worst first, from the catalogue's rows and the
// desk's date. Each machine is judged by its newest bundle; a shop is silent
// when its newest period ends more than the days asked before the desk's date.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "desk/catalogue_store.h"
#include "desk/network_view.h"
#include "desk/shop_labels.h"
#include "reader/summary.h"

// The rows the fleet is computed from.
struct FleetRows {
    std::vector<CatalogueBundle> bundles;  // every bundle, newest start first
    // The drawn flags of each machine's newest bundle, by its SHA-256.
    std::map<std::string, std::vector<SummaryFlag>> flags;
    NetworkView networks;  // over the same days
};

// Each (shop, machine)'s newest bundle that has a shop, in the order of bundles.
std::vector<const CatalogueBundle*> newestPerMachine(const std::vector<CatalogueBundle>& bundles);

struct ShopReason {
    FlagWeight weight = FlagWeight::flag;
    std::string text;  // Windows-1252, with its weight's label
};

struct ShopTrouble {
    std::string shop;
    int64_t newestEnd = -1;  // the day its newest period ends; -1 when none is known
    bool silent = false;
    uint32_t failures = 0, warnings = 0, flags = 0;
    std::vector<ShopReason> reasons;  // the worst first
};

struct WrongClock {
    std::string shop, machine, clock;
};

struct FleetView {
    int64_t today = 0, days = 0;
    uint32_t bundles = 0, shops = 0, sent = 0, silent = 0, troubled = 0, machines = 0;
    std::vector<ShopTrouble> worst;  // shops silent or with failures or flags, worst first
    std::vector<NetworkDay> alerts;  // networks flagged as a fault's source, newest first
    std::vector<NamedCount> kitVersions, systems;  // machines per each, most first
    uint32_t grades[3][11] = {};                   // machines per grade 1-10 (0: none read)
    std::vector<WrongClock> clocks;
    std::vector<std::string> unowned;  // failed bundles that name no shop: "<name>: <verdict>"
    uint32_t cardBearing = 0;          // bundles kept as their SHA-256 alone
    ShopLabels labels;                 // the desk's names for its shops, where it has them
};

FleetView fleetView(const FleetRows& rows, int64_t today, int64_t days);
