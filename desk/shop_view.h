// loja: one shop's timeline (or one of its machines'): its bundles, its days
// and which bundle owns each, the owned records by status class and the
// owned logs per day, flags and grades over time, and its newest period's
// figures against the days before it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "desk/catalogue_store.h"
#include "reader/summary.h"

struct ShopRows {
    std::vector<CatalogueBundle> bundles;                         // newest start first
    std::map<std::string, std::vector<SummaryFlag>> flags;        // drawn, by SHA-256
    std::vector<DayOwnerRow> owners;                              // by machine, component, day
    std::vector<OwnedCountRow> counts;                            // owned
    std::map<std::string, std::vector<CatalogueLogDay>> logDays;  // each owner's, by SHA-256
};

struct ShopDay {
    int64_t day = 0;
    uint64_t byClass[4] = {};  // owned records per status class (history_export.h's)
    uint64_t logFiles = 0, logBytes = 0;
    std::vector<std::string> owners;  // "<machine> <component>: <SHA-256's first 12>"
};

// Records and log bytes over a span of days.
struct SpanFigures {
    int64_t firstDay = 0, lastDay = 0;
    uint32_t ownedDays = 0;  // the days of the span that some bundle owns: what averages count
    uint64_t records = 0, failed = 0, pending = 0, logBytes = 0;
};

struct ShopBundle {
    CatalogueBundle bundle;
    uint32_t failures = 0, warnings = 0, flags = 0;
};

struct ShopView {
    std::string shop, machine;        // machine empty: the whole shop
    std::string label;                // the desk's name for the shop, or empty
    std::vector<ShopBundle> bundles;  // oldest first: the timeline
    std::vector<ShopDay> days;        // owned days, in order
    bool compared = false;            // whether a newest period is known
    SpanFigures recent, previous;     // the newest period, and the days before it
};

constexpr int64_t shopPreviousDays = 30;

ShopView shopView(const ShopRows& rows, const std::string& shop, const std::string& machine);

// Reads what shopView needs; filter.shop (and machine) given.
CatalogueAnswer readShopRows(CatalogueStore& store, const CatalogueFilter& filter,
                             const DeskLimits& limits, ShopRows* rows);
