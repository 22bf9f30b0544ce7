// A stored bundle's flags as a view draws them: those stored with it, then
// those that a limit of ZVLeitor.ini decides, drawn now with the limits as
// they are now, so that a limit changed after ingest changes every view.
#pragma once

#include <vector>

#include "desk/catalogue_store.h"
#include "reader/desk_limits.h"
#include "reader/summary.h"

// From a bundle's stored flags and its own day counts.
std::vector<SummaryFlag> drawnFlags(const CatalogueRecord& record, const DeskLimits& limits);
CatalogueAnswer drawnFlagsOf(CatalogueStore& store, const CatalogueBundle& bundle,
                             const DeskLimits& limits, std::vector<SummaryFlag>* flags);

// How many of flags weigh weight.
uint32_t flagsWeighing(const std::vector<SummaryFlag>& flags, FlagWeight weight);
