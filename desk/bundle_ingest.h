// One bundle into the catalogue: opened, verified and summed up by the
// reader's own functions, then stored in one step; one line says what came
// of it. A bundle that changed or vanished while it was read stores nothing.
#pragma once

#include <string>

#include "desk/catalogue_store.h"

// A ReaderStatus: 0 stored or already known, 1 stored with its failures only,
// as card-bearing, or not stored at all.
int catalogueBundle(CatalogueStore& store, const std::string& path);
