// Which files of a component go into its package: the logs of each day of the
// period, a few files that do not depend on the day, the history files, and
// the tunnel's logs. Files are only copied, never overwritten.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "packer/calendar.h"
#include "packer/period_patterns.h"
#include "packer/progress_line.h"

class Manifest;

// A file the run wrote into a package folder, and the size it was written with.
struct WrittenFile {
    std::string path;
    uint64_t size;
};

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

    // A file copied into a package (where the copy lies, and its size), for
    // the progress line and for the check of the archive before the package
    // goes; exported, a file the run wrote there itself.
    void copied(const char* copyPath, uint64_t bytes);
    void exported(const char* path, uint64_t bytes) { written_.push_back({path, bytes}); }
    // Every file written into the packages so far, in the order written.
    const std::vector<WrittenFile>& written() const { return written_; }
    void fullDisk() { diskFull_ = true; }
    // The largest file the Desktop's file system holds (FAT32: 4 GiB less a
    // byte), and its name for the console; a larger file is left out before
    // it is copied, and said (leftOutAsTooLarge).
    void limitFileSize(const char* fileSystem, uint64_t largest);
    uint64_t largestFile() const { return largestFile_; }
    void leftOutAsTooLarge(const char* source, uint64_t size) const;
    // What the count before copying found, for "X de Y MB" in the progress line.
    void expect(uint64_t bytes) { expectedBytes_ = bytes; }

  private:
    struct Progress {
        const char* label = nullptr;
        uint32_t files = 0;
        uint64_t bytes = 0;
    };
    void show(bool last);
    Progress progress_;
    ProgressLine line_;
    uint64_t copiedBytes_ = 0;    // by every component so far
    uint64_t expectedBytes_ = 0;  // 0: not counted
    std::vector<WrittenFile> written_;
    bool diskFull_ = false;
    uint64_t largestFile_ = ~0ull;
    char fileSystem_[32] = "";
};

// Where a copying step records what it did: the run's manifest (every copy is
// entered, taken or not) and its copy session.
struct CopyRecords {
    Manifest& manifest;
    CopySession& session;
};

// Each copies what it selects from sourceFolder into destinationFolder; 1
// when its patterns matched anything, 0 when they matched nothing.
// The logs of every day of the period, newest first, then the PPfnc_ logs,
// found in one pass over the folder (period_patterns.h).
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
    // Larger files are not copied, so not counted.
    uint64_t largest = ~0ull;
    // The newest time of last write of what is counted, and the latest day
    // that a log's name in the folders looked at names (YYYYMMDD), each with
    // its file: what tells a clock that looks wrong.
    int64_t newestWrite = 0;
    std::string newestWritten;
    uint32_t latestNamed = 0;
    std::string latestNamedFile;
    std::unordered_set<std::string> counted;
    // The count's progress: names looked at, and what is counted so far.
    uint32_t looked = 0;
    ProgressLine line;
};
void countPeriodLogs(const char* sourceFolder, ComponentKind kind, const CollectionPeriod& period,
                     CopyTotal* total);
void countHistoryFiles(const char* sourceFolder, CopyTotal* total);
void countTubrixLogs(const char* sourceFolder, CopyTotal* total);
