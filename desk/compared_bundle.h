// The two sides of comparar: a catalogued bundle read through the store, or
// a bundle file read by the reader's own summary, as catalogar would keep it.
#pragma once

#include <string>

#include "desk/bundle_comparison.h"
#include "desk/catalogue_store.h"
#include "reader/desk_limits.h"

// *found is false when the catalogue does not hold sha256.
CatalogueAnswer readComparedBundle(CatalogueStore& store, const std::string& sha256,
                                   const DeskLimits& limits, ComparedBundle* bundle, bool* found);

// A ReaderStatus: 0 read (whatever its verification found), otherwise why
// not, said on the error stream.
int readComparedFile(const std::string& path, const DeskLimits& limits, ComparedBundle* bundle);
