// The reader's own scratch folder: entries it must read as files (a history
// file is walked through a file handle) are written there, under names of
// its own, never an entry's. It goes, with all it holds, when its owner does.
// A lock file, held without sharing for the folder's whole life, tells a run
// that is still at work from the leftover of one that was killed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "reader/bundle.h"
#include "reader/reading_progress.h"

class ReaderWorkFolder {
  public:
    ReaderWorkFolder() = default;
    ~ReaderWorkFolder();
    ReaderWorkFolder(const ReaderWorkFolder&) = delete;
    ReaderWorkFolder& operator=(const ReaderWorkFolder&) = delete;

    // Makes ZVLeitor.tmp, ZVLeitor.tmp2, ... in the computer's scratch folder.
    // False with the last error set when none can be made.
    bool make();
    // removeLeftoverWorkFolders, then make(); on failure the error stream says why.
    bool makeOrSay();
    const std::string& path() const { return path_; }

    // Writes the bundle's entry at index into a new file of the folder and
    // gives its path. Only the bytes the entry really holds are written, and
    // never more than mostBytes: an entry that inflates past it is refused
    // (ZipDataError::tooLong) and nothing of it is left. A stop asked for
    // ends it (ZipDataError::unreadable), leaving nothing.
    // progress, when given, is told of the bytes written.
    ZipDataError extract(const Bundle& bundle, size_t index, uint64_t mostBytes,
                         std::string* filePath, ReadingProgress* progress = nullptr);

  private:
    std::string path_;
    platform::UniqueFile lock_;
    uint32_t files_ = 0;
};

// The name of the lock file in a work folder.
extern const char* const workFolderLockName;

// Removes the work folders of earlier runs that ended without removing
// theirs (killed, or the machine turned off): those whose lock file this run
// can open. A folder whose run still holds its lock, or that has no lock
// file, is left alone. Each removal is said on the error stream. Returns how
// many were removed.
uint32_t removeLeftoverWorkFolders();
