// The entry of ZVZipLog: command line, collection period and the whole run.
#pragma once

#include <cstdio>

#include "packer/run.h"

// Runs the packer once and gives the process's exit status; run holds what
// the run found and made, for a caller that looks afterwards. "Now" is read
// from now (the program gives systemTime).
int runZvZipLog(int argc, char** argv, TimeSource now, PackerRun* run);

// The day count as the command line gives it and as the prompt reads its
// typed line (the whole line is consumed): the same reading of both, atoi's,
// with values beyond int held at its limits.
int readDayCountArgument(const char* argument);
int readTypedDayCount(std::FILE* input);

// Deletes the leftover temporary archives (Log.zip.tmp, Data.zip.tmp, then
// the numbered pairs while a pair still had a file) on the Desktop.
void cleanTemporaryArchives();
