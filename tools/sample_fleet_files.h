// A fleet machine's prefix as it stands on one of its packing days: the
// product's settings, logs of each day since its history began, and history
// files whose records fall in the shop's opening hours of those days, all
// dated by the true calendar (a wrong clock is the packer's, not the files').
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "tools/sample_fleet_plan.h"

namespace samplefleet {

struct MachineDays {
    std::map<int64_t, int> records;  // per day, what the history files hold
};

// The machine made anew in prefix, holding what it held on the day of its
// run-th packing (records and logs up to that day's closing).
MachineDays writeFleetMachine(const FleetPlan& plan, int shop, int machine, int run,
                              const std::filesystem::path& prefix, const std::string& user);

// The day a machine's history begins: the first period's first day.
int64_t historyStart(const FleetPlan& plan, const FleetMachine& machine);

}  // namespace samplefleet
