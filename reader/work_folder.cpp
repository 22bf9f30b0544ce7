/*
 * Gives a run its own folder for unpacked entries and clears it away afterwards. make() takes the
 * first free name and keeps a lock file open in it; extract() writes entries there as numbered
 * files, and the destructor deletes the files, the lock and the folder. The open lock is what
 * tells a live folder from a leftover, so a later run can remove what an interrupted one left
 * behind.
 */
#include "reader/work_folder.h"

#include <string>

#include "common/paths.h"
#include "reader/shown_text.h"

const char* const workFolderLockName = "ZVLeitor.lock";

namespace {

// State passed through readZipEntryData to writeOut. The handle is borrowed: extract() owns the
// file and closes it.
struct Extraction {
    platform::FileHandle file;
    uint64_t written = 0;
    uint64_t mostBytes = 0;
    bool tooLong = false;
    ReadingProgress* progress = nullptr;
};

bool writeOut(void* context, const char* data, size_t size) {
    Extraction& out = *static_cast<Extraction*>(context);
    if (platform::stopRequested()) return false;
    // Checked before writing, so the file never passes the limit: with mostBytes 100 and 96
    // written, 4 more bytes fit and 5 are refused whole. tooLong is kept because a bare false
    // could also mean a stop request or a failed write.
    if (out.written + size > out.mostBytes) {
        out.tooLong = true;
        return false;
    }
    uint32_t done = 0;
    if (!platform::writeFile(out.file, data, static_cast<uint32_t>(size), &done) || done != size)
        return false;
    out.written += size;
    if (out.progress) out.progress->bytesRead(size);
    return true;
}

// The folder that holds the work folders, and their common stem.
bool workFolderStem(char* stem, size_t size) {
    char scratch[pathCapacity];
    const uint32_t length = platform::scratchFolder(scratch, sizeof scratch);
    // The size is tested here because the call to formatPath passes none.
    return length > 0 && length < sizeof scratch && size >= pathCapacity &&
           formatPath(stem, "%s\\ZVLeitor", scratch);
}

// Deletes every file of a work folder (it holds nothing else), then the folder.
bool removeWorkFolder(const std::string& folder) {
    // The inner block closes the search before the folder is removed, as an open search can keep
    // Windows from deleting it. A file that could not be deleted makes the removal fail.
    platform::FindData found;
    {
        platform::UniqueSearch search((folder + "\\*").c_str(), &found, nullptr,
                                      platform::SearchOrder::asStored);
        char file[pathCapacity];
        for (bool more = search.valid(); more; more = search.next(&found))
            if (!(found.attributes & platform::fileAttributeDirectory) &&
                formatPath(file, "%s\\%s", folder.c_str(), found.name))
                platform::deleteFile(file);
    }
    return platform::removeDirectory(folder.c_str());
}

// Whether the folder is a leftover: its lock file exists and nobody holds it.
bool isLeftover(const std::string& folder) {
    char lock[pathCapacity];
    if (!formatPath(lock, "%s\\%s", folder.c_str(), workFolderLockName)) return false;
    // Opening without sharing fails while another run holds the lock. It also fails if there is no
    // lock file, so a folder whose run has not yet made its lock is left alone. The handle closes
    // on return, before the folder's files are deleted.
    platform::UniqueFile held(platform::createFile(lock,
                                                   platform::genericRead | platform::genericWrite,
                                                   platform::shareNone, platform::openExisting, 0));
    return held.valid();
}

}  // namespace

uint32_t removeLeftoverWorkFolders() {
    char stem[pathCapacity];
    if (!workFolderStem(stem, sizeof stem)) return 0;
    const std::string stemText = stem;
    const std::string parent = stemText.substr(0, stemText.find_last_of('\\'));
    uint32_t removed = 0;
    platform::FindData found;
    platform::UniqueSearch search((stemText + ".tmp*").c_str(), &found);
    for (bool more = search.valid(); more; more = search.next(&found)) {
        const std::string folder = parent + "\\" + found.name;
        // The order matters: nothing is deleted until isLeftover has said yes. A folder that can't
        // be removed is neither counted nor announced.
        if (!(found.attributes & platform::fileAttributeDirectory) || !isLeftover(folder) ||
            !removeWorkFolder(folder))
            continue;
        ++removed;
        platform::consoleWriteError(
            ("ZVLeitor: removida a pasta de trabalho que uma execu\xE7\xE3o interrompida "
             "deixou: " +
             shownPath(folder.c_str()) + ".\n")
                .c_str());
    }
    return removed;
}

bool ReaderWorkFolder::make() {
    char stem[pathCapacity];
    char candidate[pathCapacity];
    char lock[pathCapacity];
    if (!workFolderStem(stem, sizeof stem) || !formatPath(candidate, "%s.tmp", stem)) return false;
    // Each pass tries the name formed by the one before: .tmp first, then .tmp2 and so on up to
    // .tmp999. Only a name already taken leads to the next; another error ends the search.
    for (int number = 2; number <= 1000; ++number) {
        if (platform::createDirectory(candidate)) {
            // Set before the lock is made, so the destructor removes the folder even if make()
            // fails from here on.
            path_ = candidate;
            // Held until the folder goes: a run beside this one never takes
            // it for a leftover.
            if (!formatPath(lock, "%s\\%s", candidate, workFolderLockName)) return false;
            lock_ = platform::UniqueFile(platform::createFile(
                lock, platform::genericWrite, platform::shareNone, platform::createNew, 0));
            return lock_.valid();
        }
        if (platform::lastError() != platform::errorAlreadyExists ||
            !formatPath(candidate, "%s.tmp%d", stem, number))
            return false;
    }
    return false;
}

bool ReaderWorkFolder::makeOrSay() {
    // Leftovers go first, which frees their names for make().
    removeLeftoverWorkFolders();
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
    // Files are deleted while the lock is still held, so no other run takes the half-emptied
    // folder for a leftover. The lock must then be closed before it can be deleted, and the folder
    // must be empty to go.
    for (uint32_t number = 1; number <= files_; ++number)
        if (formatPath(file, "%s\\entrada%u.tmp", path_.c_str(), number))
            platform::deleteFile(file);
    lock_.close();
    if (formatPath(file, "%s\\%s", path_.c_str(), workFolderLockName)) platform::deleteFile(file);
    platform::removeDirectory(path_.c_str());
}

// index must be within bundle.entries. On success the file stays until the work folder is
// destroyed; on failure it is deleted and filePath is left as it was.
ZipDataError ReaderWorkFolder::extract(const Bundle& bundle, size_t index, uint64_t mostBytes,
                                       std::string* filePath, ReadingProgress* progress) {
    char file[pathCapacity];
    if (path_.empty() || !formatPath(file, "%s\\entrada%u.tmp", path_.c_str(), files_ + 1))
        return ZipDataError::unreadable;
    platform::UniqueFile out(platform::createFile(file, platform::genericWrite, platform::shareNone,
                                                  platform::createNew, 0));
    if (!out) return ZipDataError::unreadable;
    // Counted once the file exists, and never taken back: if entrada3.tmp fails and is deleted,
    // the next is entrada4.tmp.
    ++files_;
    Extraction extraction{out.get(), 0, mostBytes, false, progress};
    ZipDataError error =
        readZipEntryData(bundle.file.get(), bundle.entries[index], writeOut, &extraction);
    if (extraction.tooLong) error = ZipDataError::tooLong;
    // A failed close can mean lost data, so it counts as an error, but it doesn't replace an
    // earlier one.
    if (!out.close() && error == ZipDataError::none) error = ZipDataError::unreadable;
    if (error != ZipDataError::none) {
        platform::deleteFile(file);
        return error;
    }
    *filePath = file;
    return ZipDataError::none;
}
