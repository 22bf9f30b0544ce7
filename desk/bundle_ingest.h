// Bundles into the catalogue: each opened, verified and summed up by the
// reader's own functions, then stored in one step (several in one exchange
// where the engine does better so); one line says what came of each. A
// bundle that changed or vanished while it was read stores nothing.
#pragma once

#include <string>
#include <vector>

#include "desk/catalogue_store.h"

// A bundle read and summed up: its record waits to be stored (ready), or its
// line was said already (known, unreadable...) with its status.
struct PreparedBundle {
    std::string name;  // as the console shows it
    bool ready = false;
    int status = 0;  // a ReaderStatus, when not ready
    CatalogueRecord record;
};

PreparedBundle prepareBundle(CatalogueStore& store, const std::string& path);

// Stores the ready bundles of prepared in as few exchanges as the engine
// allows and says each one's line; a ReaderStatus for them all: 0 every one
// stored or already known, 1 one stored with its failures only, as
// card-bearing, or not stored at all.
int storePrepared(CatalogueStore& store, const std::vector<PreparedBundle>& prepared);
