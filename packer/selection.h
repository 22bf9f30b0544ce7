// Which files of a component go into its package: the logs of each day of the
// period, a few files that do not depend on the day, the history files, and
// the tunnel's logs. Files are only copied, never overwritten.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "packer/calendar.h"

enum class ComponentKind { server, client };

// Copies every entry that pattern matches from sourcePrefix (a folder path
// ending in a backslash) into destinationFolder. 1 when the pattern matched
// anything, 0 when it matched nothing.
int copyMatchingFiles(const char* sourcePrefix, const char* destinationFolder, const char* pattern);

// The logs of every day of the period, newest first, then the PPfnc_ logs.
int selectPeriodLogs(const char* sourceFolder, ComponentKind kind, const char* destinationFolder,
                     const CollectionPeriod& period);
int copyHistoryFiles(const char* sourceFolder, const char* destinationFolder);

// What a selection would copy, added up before anything is copied: the
// ordinary files its patterns match, each counted once.
struct CopyTotal {
    uint32_t files = 0;
    uint64_t bytes = 0;
    std::unordered_set<std::string> counted;
};
void countPeriodLogs(const char* sourceFolder, ComponentKind kind, const CollectionPeriod& period,
                     CopyTotal* total);
void countHistoryFiles(const char* sourceFolder, CopyTotal* total);
void countTubrixLogs(const char* sourceFolder, CopyTotal* total);

// Every copy is entered in the manifest, taken or not. A progress line per
// component (label such as "Servidor") is rewritten in place while it copies.
void startCopyProgress(const char* label);
void endCopyProgress();
// Whether a copy failed because the disk is full (error 112); copying then stops.
bool copiesHitFullDisk();
void resetCopyState();
int copyTubrixLogs(const char* sourceFolder, const char* destinationFolder);
