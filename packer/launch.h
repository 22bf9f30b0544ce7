// Starting BenchMark before the packing, so the archive carries a fresh
// measurement of the machine.
#pragma once

#include <cstddef>

#include "packer/run.h"

// Starts the right build of BenchMark with the argument "ZVZipLog" in a
// console of its own and waits for it, then says whether it left its dated
// result. It is looked for where the system's program search looks (the
// packer's folder, the current folder, the search path); where it was looked
// for is said when it is not found. When the current folder refuses writing,
// BenchMark works in the user's temporary folder (results->benchmarkFolder).
// A BenchMark that cannot start is said, and the packing goes on without it.
void launchBenchmark(BenchmarkResultNames* results);

// The path of BenchMark's result in the folder it worked in (the current
// folder unless results name another), today's or the next day's, when it is
// there as an ordinary file.
bool findBenchmarkResult(const BenchmarkResultNames& results, char* path);

// The module's file version as "major.minor.build.revision", "0.0.0.0" when it
// has none that can be read.
void fileVersionText(const char* module, char* output, size_t capacity);

// Judged by kernel32.dll's version: 6.x and later, or 10.x, is newer than XP.
bool isNewerThanXp();
bool versionIsNewerThanXp(const char* versionText);
