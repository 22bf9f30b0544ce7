// comparar: two bundles of one shop compared by meaning, not file by file:
// grades, kit and system, files newly left out, networks, the failure rate
// and log volume on their common days, flags that appeared or went. The one
// with the earlier start is the older; bundles of different shops are said first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "desk/catalogue_record.h"
#include "desk/network_view.h"
#include "reader/summary.h"

// A bundle as the comparison reads it: its record (from the catalogue or
// from the bundle itself) and its flags as drawn now.
struct ComparedBundle {
    CatalogueRecord record;
    std::vector<SummaryFlag> flags;
};

struct ComparedChange {
    std::string what, older, newer;  // Windows-1252
};

struct ComparedDay {
    int64_t day = 0;
    ClassTally older, newer;
    uint64_t olderLogBytes = 0, newerLogBytes = 0;
};

struct BundleComparison {
    bool sameShop = true;
    CatalogueBundle older, newer;
    std::vector<ComparedChange> changes;  // only what differs
    std::vector<std::string> newlyOmitted, noLongerOmitted;
    std::vector<std::string> networksAppeared, networksGone;
    std::vector<ComparedDay> days;  // the days both periods hold
    std::vector<std::string> flagsAppeared, flagsGone;
};

BundleComparison compareBundles(const ComparedBundle& first, const ComparedBundle& second);
