// The rows each view is computed from, read through the store interface
// alone: the same rows, and so the same figures, from every engine.
#pragma once

#include <cstdint>

#include "desk/catalogue_store.h"
#include "desk/fleet_view.h"
#include "desk/network_view.h"
#include "reader/desk_limits.h"

// The desk's date: the machine's local calendar day, as a reader day number.
int64_t deskToday();

// The networks over the days days up to lastDay, with their baseline's days before.
CatalogueAnswer readNetworkView(CatalogueStore& store, const JumpRule& rule, int64_t lastDay,
                                int64_t days, NetworkView* view);

// Every bundle, the drawn flags of each machine's newest, and the networks.
CatalogueAnswer readFleetRows(CatalogueStore& store, const DeskSettings& settings, int64_t today,
                              int64_t days, FleetRows* rows);
