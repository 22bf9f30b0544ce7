// The reader's own scratch folder: entries it must read as files (a history
// file is walked through a file handle) are written there, under names of
// its own, never an entry's. It goes, with all it holds, when its owner does.
#pragma once

#include <cstdint>
#include <string>

#include "reader/bundle.h"

class ReaderWorkFolder {
  public:
    ReaderWorkFolder() = default;
    ~ReaderWorkFolder();
    ReaderWorkFolder(const ReaderWorkFolder&) = delete;
    ReaderWorkFolder& operator=(const ReaderWorkFolder&) = delete;

    // Makes ZVLeitor.tmp, ZVLeitor.tmp2, ... in the computer's scratch folder.
    // False with the last error set when none can be made.
    bool make();
    // make(), and on failure the error stream says why.
    bool makeOrSay();
    const std::string& path() const { return path_; }

    // Writes the bundle's entry at index into a new file of the folder and
    // gives its path. Only the bytes the entry really holds are written, and
    // never more than mostBytes: an entry that inflates past it is refused
    // (ZipDataError::tooLong) and nothing of it is left.
    ZipDataError extract(const Bundle& bundle, size_t index, uint64_t mostBytes,
                         std::string* filePath);

  private:
    std::string path_;
    uint32_t files_ = 0;
};
