// The flags a ZVLeitor.ini limit decides, drawn for a stored bundle from its
// stored figures and the limits as they are now, by the reader's own flag
// functions: a limit changed after ingest changes the flags without reading
// the bundle again.
#pragma once

#include <vector>

#include "desk/catalogue_record.h"
#include "reader/desk_limits.h"
#include "reader/limit_flags.h"

// counts: the bundle's own day counts (CatalogueStore::dayCounts of its SHA-256).
LimitFigures limitFiguresOf(const CatalogueBundle& bundle,
                            const std::vector<CatalogueDayCount>& counts);

// Empty for a bundle that is not whole: its failures are all it keeps.
std::vector<SummaryFlag> catalogueLimitFlags(const CatalogueBundle& bundle,
                                             const std::vector<CatalogueDayCount>& counts,
                                             const DeskLimits& limits);
