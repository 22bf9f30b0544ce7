// An archive of the run's name already on the Desktop, from an earlier run.
// It is kept exactly as it was until this run's archive is known good: a copy
// of it waits in the run's work folder (a copy, not a link: an archiver that
// writes in place would ruin both), and a run that fails puts it back. An
// older archive that holds a card number the kit would mask never joins the
// bundle: it is renamed on the Desktop, unchanged, and the run makes a new one;
// why says when its own manifest names a kit of older masking rules.
#pragma once

#include <cstdint>

#include "packer/run.h"

// What this run does with the older archive.
enum class EarlierUse { added, replaced };

// The bytes the older archive needs on the Desktop's disk while the run
// lasts: its copy and room to read its largest entry twice. 0 without one.
uint64_t earlierArchiveRoom(const ArchiveNames& names);

// Copies the older archive aside and reads each entry through the masker of
// its kind; sets it aside when any holds a card number or cannot be read.
// True when there is none too. False, with failureMessage set, when the copy
// cannot be made (nothing has been changed then).
bool saveEarlierArchive(PackerRun* run, EarlierUse use);

// Whether the archive of the run's name is the older one, to be added to.
bool addingToEarlierArchive(const PackerRun& run);

// A run that failed: the older archive goes back where it was, as it was,
// and failureMessage says so.
void restoreEarlierArchive(PackerRun* run);
