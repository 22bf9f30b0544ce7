// Starting BenchMark before the packing, so the archive carries a fresh
// measurement of the machine.
#pragma once

#include <cstddef>

#include "packer/run.h"

// Starts the right build of BenchMark with the argument "ZVZipLog" in a
// console of its own and waits for it, then says whether it left its dated
// result. False only when the batch file it needs could not be created.
bool launchBenchmark(const BenchmarkResultNames& results);

// The path of BenchMark's result in the current folder, today's or the next
// day's, when it is there as an ordinary file.
bool findBenchmarkResult(const BenchmarkResultNames& results, char* path);

// Runs "program argument" in a new console and waits. False when the batch
// file could not be created.
bool runCommandAndWait(const char* program, const char* argument);

// The module's file version as "major.minor.build.revision", "0.0.0.0" when it
// has none that can be read.
void fileVersionText(const char* module, char* output, size_t capacity);

// Judged by kernel32.dll's version: 6.x and later, or 10.x, is newer than XP.
bool isNewerThanXp();
bool versionIsNewerThanXp(const char* versionText);
