#include "history/history_tags.h"

namespace {

// The tags whose values stay whole; every other tag is scanned.
constexpr uint16_t keptTags[] = {
    // identifiers: local and host references, authorization, cancelled
    // reference, logical number, merchant code
    66,
    67,
    68,
    75,
    76,
    79,
    80,
    // the fiscal document, which holds NF-e access keys
    6,
    // crypto-head serial and hash
    50,
    59,
    // numbers, dates and amounts
    1,
    3,
    4,
    5,
    8,
    10,
    11,
    18,
    69,
    70,
    71,
    72,
    73,
    77,
    81,
    82,
    83,
};

// Asked for every element of every record a copy or an export masks: a
// table of the one-byte tags, where all the kept ones are.
struct KeptTable {
    bool kept[256] = {};
    constexpr KeptTable() {
        for (uint16_t tag : keptTags) kept[tag] = true;
    }
};
static_assert([] {
    for (uint16_t tag : keptTags)
        if (tag > 255) return false;
    return true;
}());
constexpr KeptTable keptTable;

}  // namespace

TagPolicy historyTagPolicy(uint16_t tag) {
    return tag < 256 && keptTable.kept[tag] ? TagPolicy::keep : TagPolicy::scan;
}
