// frota -o: the fleet as one offline page, with relatorio's rules: one
// self-contained file, no request of any kind, never written over the
// catalogue it was read from, an existing file replaced only when asked.
#pragma once

#include <string>

#include "desk/fleet_view.h"
#include "reader/commands.h"

// UTF-8 HTML.
std::string fleetPageHtml(const FleetView& view);

// Said before any work: false (and the error stream says why) when the page
// would be the catalogue, or exists and replacing it was not asked for.
// catalogue: as typed on the command line.
bool fleetPageMayBeWritten(const char* page, const char* catalogue, ReplaceExisting replace);
// Asks again, writes the page and says so; a ReaderStatus.
int writeFleetPage(const char* page, const char* catalogue, const FleetView& view,
                   ReplaceExisting replace);
