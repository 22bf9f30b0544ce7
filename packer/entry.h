// The entry of ZVZipLog: command line, collection period and the whole run.
#pragma once

extern char benchmarkResultName[260];
// The result name of the day after: BenchMark names its file after its own
// start, which may fall after midnight.
extern char benchmarkNextDayResultName[260];
extern char failureMessage[260];

// Runs the packer once and gives the process's exit status.
int runZvZipLog(int argc, char** argv);

// Deletes the leftover temporary archives (Log.zip.tmp, Data.zip.tmp, then
// the numbered pairs while a pair still had a file) on the Desktop.
void cleanTemporaryArchives();
