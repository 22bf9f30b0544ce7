// Which files of a component go into its package: the logs of each day of the
// period, a few files that do not depend on the day, the history files, and
// the tunnel's logs. Files are only copied, never overwritten.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "packer/calendar.h"

class Manifest;

enum class ComponentKind { server, client };

// The copying of one run, owned by the run: the progress line of the
// component being filled, and whether a copy met a full disk.
class CopySession {
  public:
    // A progress line per component (label such as "Servidor"), rewritten in
    // place while it copies.
    void startProgress(const char* label);
    void endProgress();
    // Whether a copy failed because the disk is full (error 112); copying then stops.
    bool hitFullDisk() const { return diskFull_; }

    // A file copied, for the progress line.
    void copied(uint64_t bytes);
    void fullDisk() { diskFull_ = true; }

  private:
    struct Progress {
        const char* label = nullptr;
        uint32_t files = 0;
        uint64_t bytes = 0;
        uint32_t shownAt = 0;
        bool shown = false;
    };
    void show(bool last);
    Progress progress_;
    bool diskFull_ = false;
};

// Where a copying step records what it did: the run's manifest (every copy is
// entered, taken or not) and its copy session.
struct CopyRecords {
    Manifest& manifest;
    CopySession& session;
};

// Copies every entry that pattern matches from sourcePrefix (a folder path
// ending in a backslash) into destinationFolder. 1 when the pattern matched
// anything, 0 when it matched nothing.
int copyMatchingFiles(const CopyRecords& records, const char* sourcePrefix,
                      const char* destinationFolder, const char* pattern);

// The logs of every day of the period, newest first, then the PPfnc_ logs.
int selectPeriodLogs(const CopyRecords& records, const char* sourceFolder, ComponentKind kind,
                     const char* destinationFolder, const CollectionPeriod& period);
int copyHistoryFiles(const CopyRecords& records, const char* sourceFolder,
                     const char* destinationFolder);
int copyTubrixLogs(const CopyRecords& records, const char* sourceFolder,
                   const char* destinationFolder);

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
