/*
 * Gives entries of a zip bundle a life as real files in a private directory. make claims the
 * directory, extract then copies one entry into the next numbered file, and the destructor deletes
 * by counting the same numbers again. path_ and files_ are the shared state: an empty path_ means
 * there is nothing to extract into and nothing to remove.
 */
#include "reader/work_folder.h"

#include <string>

#include "common/paths.h"

namespace {

struct Extraction {
    platform::FileHandle file;
    uint64_t written = 0;
    uint64_t mostBytes = 0;
    bool tooLong = false;
};

// Receives an entry's data piece by piece. The limit is checked before the write, so a piece that
// would pass it never reaches the disk; reaching mostBytes exactly is allowed. A refused piece and
// a failed write both return false, and tooLong tells extract which it was.
bool writeOut(void* context, const char* data, size_t size) {
    Extraction& out = *static_cast<Extraction*>(context);
    if (out.written + size > out.mostBytes) {
        out.tooLong = true;
        return false;
    }
    uint32_t done = 0;
    if (!platform::writeFile(out.file, data, static_cast<uint32_t>(size), &done) || done != size)
        return false;
    out.written += size;
    return true;
}

}  // namespace

bool ReaderWorkFolder::make() {
    char scratch[pathCapacity];
    const uint32_t length = platform::scratchFolder(scratch, sizeof scratch);
    if (length == 0 || length >= sizeof scratch) return false;
    char stem[pathCapacity];
    char candidate[pathCapacity];
    if (!formatPath(stem, "%s\\ZVLeitor", scratch) || !formatPath(candidate, "%s.tmp", stem))
        return false;
    // Creating the directory is both the test and the claim, so a directory that already exists is
    // never shared. Each pass tries the name built by the pass before: ZVLeitor.tmp, then .tmp2,
    // up to .tmp999. Any error other than "already exists" ends the search.
    for (int number = 2; number <= 1000; ++number) {
        if (platform::createDirectory(candidate)) {
            path_ = candidate;
            return true;
        }
        if (platform::lastError() != platform::errorAlreadyExists ||
            !formatPath(candidate, "%s.tmp%d", stem, number))
            return false;
    }
    return false;
}

bool ReaderWorkFolder::makeOrSay() {
    if (make()) return true;
    platform::consoleWriteError(
        ("ZVLeitor: n\xE3o foi poss\xEDvel criar a pasta de trabalho (erro " +
         std::to_string(platform::lastError()) + ").\n")
            .c_str());
    return false;
}

ReaderWorkFolder::~ReaderWorkFolder() {
    if (path_.empty()) return;
    char file[pathCapacity];
    // Numbers whose extraction failed are tried too. The files go first because a directory must
    // be empty to be removed.
    for (uint32_t number = 1; number <= files_; ++number)
        if (formatPath(file, "%s\\entrada%u.tmp", path_.c_str(), number))
            platform::deleteFile(file);
    platform::removeDirectory(path_.c_str());
}

ZipDataError ReaderWorkFolder::extract(const Bundle& bundle, size_t index, uint64_t mostBytes,
                                       std::string* filePath) {
    char file[pathCapacity];
    if (path_.empty() || !formatPath(file, "%s\\entrada%u.tmp", path_.c_str(), files_ + 1))
        return ZipDataError::unreadable;
    platform::UniqueFile out(platform::createFile(file, platform::genericWrite, platform::shareNone,
                                                  platform::createNew, 0));
    if (!out) return ZipDataError::unreadable;
    // Counted only once the file was created, so the destructor deletes nothing this object did
    // not make. A failed extraction keeps its number, which is not used again.
    ++files_;
    Extraction extraction{out.get(), 0, mostBytes, false};
    ZipDataError error =
        readZipEntryData(bundle.file.get(), bundle.entries[index], writeOut, &extraction);
    // Replaces whatever error the reader gave for the stopped copy, so the caller can tell an
    // oversized entry from an unreadable one.
    if (extraction.tooLong) error = ZipDataError::tooLong;
    // Closed before the deletion below, since the file is open without sharing. A failed close
    // counts as a failed extraction.
    if (!out.close() && error == ZipDataError::none) error = ZipDataError::unreadable;
    if (error != ZipDataError::none) {
        platform::deleteFile(file);
        return error;
    }
    *filePath = file;
    return ZipDataError::none;
}
