// The run's own folder on the Desktop: the manifest that goes into the archive
// and the archiver's report are written there, never over a file of the user's.
#pragma once

#include "packer/run.h"

// Makes workFolder on the Desktop under a name nobody uses (ZVZipLog.tmp,
// ZVZipLog.tmp1, ... ZVZipLog.tmp99). False, with workFolder empty, when none
// could be made.
bool makeWorkFolder(ArchiveNames* archive, const char* desktop);
// Deletes workFolder and all it holds, when one was made.
void removeWorkFolder(ArchiveNames* archive);
