// The manifest held against the archive: every file it says was taken is
// there with the size and CRC-32 it gives, every entry is one it names, and
// each history export holds as many records as the history file it was made
// from.
#pragma once

#include <vector>

#include "reader/bundle.h"
#include "reader/entry_check.h"
#include "reader/verification.h"

// Adds its lines to verification; checks are checkEntries' of the same bundle.
void checkManifest(const Bundle& bundle, const std::vector<EntryCheck>& checks,
                   Verification* verification);
