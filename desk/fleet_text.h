// frota on the console (Windows-1252) and as TSV, one row per shop.
#pragma once

#include <string>

#include "desk/fleet_view.h"

std::string fleetConsoleText(const FleetView& view);
std::string fleetTsv(const FleetView& view);
