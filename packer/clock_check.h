// A clock that looks wrong: the product's files dated more than a day after
// the machine's own date, as a dead CMOS battery sets the clock back years
// and the period asked then finds none of the real days.
#pragma once

#include "packer/run.h"
#include "packer/selection.h"

// Looks at what the count of the copies saw (the latest day a log's name
// names, the newest time of last write). When it lies more than a day after
// "now", says so on the console, in the manifest ("execucao" "relogio") and
// in run->clockWarning for the final box; the period stays the one asked.
void checkClock(PackerRun* run, const CopyTotal& total);
