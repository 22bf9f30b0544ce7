// Files and folders on the prefix's drives, with Windows sharing and errors.
//
// Sharing: a handle opened with share mode 0 holds an exclusive flock, every
// other handle of ours a shared one, so a second opener meets a conflict and
// gets error 32, as on Windows. Processes that take no locks are not stopped.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/copy_through.h"
#include "platform/fault_points.h"
#include "platform/platform.h"
#include "platform/posix/prefix.h"

namespace platform {

using posix::failWithErrno;
using posix::unixPath;
using posix::windowsError;

namespace {

struct OpenFile {
    int fd;
    bool writable;
    // Set for fileFlagDeleteOnClose: the file is removed before its lock goes.
    std::string deleteOnClose;
};

OpenFile* fromHandle(FileHandle handle) {
    if (handle == invalidFile || handle == nullptr) return nullptr;
    return static_cast<OpenFile*>(handle);
}

bool parentExists(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return true;
    struct stat info;
    return stat(slash == 0 ? "/" : path.substr(0, slash).c_str(), &info) == 0 &&
           S_ISDIR(info.st_mode);
}

// ENOENT reads as "path not found" (3) when the folder is missing, as on Windows.
bool failFor(const std::string& path, uint32_t existsCode = errorFileExists) {
    if (errno == ENOENT && !parentExists(path)) {
        setLastError(errorPathNotFound);
        return false;
    }
    return failWithErrno(existsCode);
}

// The read-only attribute is the owner's missing write permission, so the
// answer is the same for root, who may write anything.
bool isReadOnly(const struct stat& info) {
    return (info.st_mode & S_IWUSR) == 0;
}

bool lockShared(int fd, uint32_t shareMode) {
    int operation = (shareMode == shareNone ? LOCK_EX : LOCK_SH) | LOCK_NB;
    while (flock(fd, operation) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

FileHandle openFile(const char* name, uint32_t access, uint32_t shareMode, uint32_t disposition,
                    uint32_t flagsAndAttributes, int attemptsLeft) {
    std::string path = unixPath(name);
    if (path.empty()) {
        setLastError(errorBadPathname);
        return invalidFile;
    }
    bool reading = access & genericRead;
    bool writing = access & genericWrite;
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    flags |= reading && writing ? O_RDWR : writing ? O_WRONLY : O_RDONLY;
    switch (disposition) {
        case createNew:
            flags |= O_CREAT | O_EXCL;
            break;
        case createAlways:
            flags |= O_CREAT;
            break;
        case openExisting:
            break;
        case openAlways:
            flags |= O_CREAT;
            break;
        case truncateExisting:
            break;
        default:
            setLastError(errorInvalidParameter);
            return invalidFile;
    }
    if (flagsAndAttributes & fileFlagWriteThrough) flags |= O_DSYNC;

    struct stat before;
    bool existed = stat(path.c_str(), &before) == 0;
    if (existed && S_ISDIR(before.st_mode)) {
        setLastError(errorAccessDenied);
        return invalidFile;
    }
    // Creating a file whose read-only attribute is set fails on Windows too.
    if (existed && writing && isReadOnly(before)) {
        setLastError(errorAccessDenied);
        return invalidFile;
    }
    int fd = open(path.c_str(), flags, 0666);
    if (fd < 0) {
        failFor(path);
        return invalidFile;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        setLastError(errorAccessDenied);
        return invalidFile;
    }
    if (!lockShared(fd, shareMode)) {
        close(fd);
        setLastError(errorSharingViolation);
        if (!existed) unlink(path.c_str());
        return invalidFile;
    }
    bool deleteOnClose = flagsAndAttributes & fileFlagDeleteOnClose;
    if (deleteOnClose) {
        // The holder before us may have removed the file between our open and
        // our lock: a lock on a file that no longer has this name guards
        // nothing, so the open starts again on the name as it is now.
        struct stat named;
        if (stat(path.c_str(), &named) != 0 || named.st_dev != info.st_dev ||
            named.st_ino != info.st_ino) {
            close(fd);
            if (attemptsLeft <= 1) {
                setLastError(errorSharingViolation);
                return invalidFile;
            }
            return openFile(name, access, shareMode, disposition, flagsAndAttributes,
                            attemptsLeft - 1);
        }
    }
    // Truncate only once the lock is ours, so a refused opener changes nothing.
    if ((disposition == createAlways || disposition == truncateExisting) && ftruncate(fd, 0) != 0) {
        failWithErrno();
        close(fd);
        return invalidFile;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!existed) posix::noteEntryAdded(path);
    // CREATE_ALWAYS and OPEN_ALWAYS report an existing file this way.
    setLastError(existed && (disposition == createAlways || disposition == openAlways)
                     ? errorAlreadyExists
                     : errorSuccess);
    return new OpenFile{fd, writing, deleteOnClose ? path : std::string()};
}

}  // namespace

FileHandle createFile(const char* name, uint32_t access, uint32_t shareMode, uint32_t disposition,
                      uint32_t flagsAndAttributes) {
    return openFile(name, access, shareMode, disposition, flagsAndAttributes, 100);
}

bool readFile(FileHandle file, void* buffer, uint32_t count, uint32_t* done) {
    if (callFails(FailingCall::readFile)) {
        if (done) *done = 0;
        return false;
    }
    OpenFile* open = fromHandle(file);
    if (done) *done = 0;
    if (!open) {
        setLastError(errorInvalidHandle);
        return false;
    }
    uint32_t total = 0;
    while (total < count) {
        ssize_t got = read(open->fd, static_cast<char*>(buffer) + total, count - total);
        if (got < 0) {
            if (errno == EINTR) continue;
            return failWithErrno();
        }
        if (got == 0) break;
        total += static_cast<uint32_t>(got);
    }
    if (done) *done = total;
    return true;
}

bool writeFile(FileHandle file, const void* buffer, uint32_t count, uint32_t* done) {
    if (callFails(FailingCall::writeFile)) {
        if (done) *done = 0;
        return false;
    }
    OpenFile* open = fromHandle(file);
    if (done) *done = 0;
    if (!open) {
        setLastError(errorInvalidHandle);
        return false;
    }
    if (!open->writable) {
        setLastError(errorAccessDenied);
        return false;
    }
    uint32_t total = 0;
    while (total < count) {
        ssize_t put = write(open->fd, static_cast<const char*>(buffer) + total, count - total);
        if (put < 0) {
            if (errno == EINTR) continue;
            if (done) *done = total;
            return failWithErrno();
        }
        total += static_cast<uint32_t>(put);
    }
    if (done) *done = total;
    return true;
}

uint32_t setFilePointer(FileHandle file, int32_t distance, uint32_t method) {
    uint64_t position = 0;
    if (!setFilePointerEx(file, distance, method, &position)) return invalidSetFilePointer;
    setLastError(errorSuccess);
    return static_cast<uint32_t>(position);
}

uint32_t fileSize(FileHandle file) {
    uint64_t size = 0;
    if (!fileSizeEx(file, &size)) return invalidFileSize;
    setLastError(errorSuccess);
    return static_cast<uint32_t>(size);
}

static_assert(sizeof(off_t) == 8, "file positions past 2 GiB need a 64-bit off_t");

bool setFilePointerEx(FileHandle file, int64_t distance, uint32_t method, uint64_t* position) {
    OpenFile* open = fromHandle(file);
    if (!open) {
        setLastError(errorInvalidHandle);
        return false;
    }
    int whence = method == fileBegin ? SEEK_SET : method == fileCurrent ? SEEK_CUR : SEEK_END;
    off_t moved = lseek(open->fd, distance, whence);
    if (moved < 0) {
        setLastError(errno == EINVAL ? uint32_t{errorNegativeSeek} : windowsError(errno));
        return false;
    }
    if (position) *position = static_cast<uint64_t>(moved);
    return true;
}

bool fileSizeEx(FileHandle file, uint64_t* size) {
    OpenFile* open = fromHandle(file);
    struct stat info;
    if (!open) {
        setLastError(errorInvalidHandle);
        return false;
    }
    if (fstat(open->fd, &info) != 0) return failWithErrno();
    *size = static_cast<uint64_t>(info.st_size);
    return true;
}

namespace {

// A handle open for writing, as FlushFileBuffers and SetEndOfFile need; null
// with the last error set otherwise.
OpenFile* writableOpenFile(FileHandle file) {
    OpenFile* open = fromHandle(file);
    if (!open) {
        setLastError(errorInvalidHandle);
        return nullptr;
    }
    if (!open->writable) {
        setLastError(errorAccessDenied);
        return nullptr;
    }
    return open;
}

}  // namespace

bool flushFile(FileHandle file) {
    if (callFails(FailingCall::flushFile)) return false;
    OpenFile* open = writableOpenFile(file);
    return open && (fsync(open->fd) == 0 || failWithErrno());
}

bool setEndOfFile(FileHandle file) {
    OpenFile* open = writableOpenFile(file);
    if (!open) return false;
    const off_t at = lseek(open->fd, 0, SEEK_CUR);
    return (at >= 0 && ftruncate(open->fd, at) == 0) || failWithErrno();
}

bool closeFile(FileHandle file) {
    OpenFile* open = fromHandle(file);
    if (!open) {
        setLastError(errorInvalidHandle);
        return false;
    }
    // Removed while the lock is still held, so nobody locks the old file.
    if (!open->deleteOnClose.empty() && unlink(open->deleteOnClose.c_str()) == 0)
        posix::noteEntryRemoved(open->deleteOnClose);
    int result = close(open->fd);
    delete open;
    // The handle is released either way.
    if (callFails(FailingCall::closeFile)) return false;
    return result == 0 || failWithErrno();
}

// A folder held open: its descriptor, and its Linux path as worked out once.
// The entries made or removed through it are many (a package filled or
// emptied): the listing kept for lookups is dropped at the first, and read
// again when next needed, instead of being kept current entry by entry.
struct OpenFolder {
    int fd;
    std::string path;
    bool listingDropped = false;
};

namespace {

size_t passUnchanged(void*, char*, size_t size, CopyEnd) {
    return size;
}

// Where a call finds an entry: a name relative to a descriptor, an open
// folder's or the current folder's (then the whole Linux path). The whole
// path is only put together where it is needed: listings and failures.
struct LinuxPlace {
    int at = AT_FDCWD;
    std::string name;
    // The folder name is relative to, when it is an open folder's.
    const OpenFolder* in = nullptr;
    std::string whole() const { return in ? in->path + "/" + name : name; }
};

// An entry made or removed: through an open folder, or by its path.
void noteChange(const FilePlace& place, const LinuxPlace& where, bool added) {
    if (place.folder && where.at == place.folder->fd) {
        if (!place.folder->listingDropped) posix::forgetListing(place.folder->path);
        place.folder->listingDropped = true;
    } else if (added) {
        posix::noteEntryAdded(where.whole());
    } else {
        posix::noteEntryRemoved(where.whole());
    }
}

LinuxPlace byPath(const char* windowsPath) {
    return {AT_FDCWD, unixPath(windowsPath), nullptr};
}

// The entry as spelled in its open folder; byPath when the place names none.
LinuxPlace asSpelled(const FilePlace& place) {
    if (!place.folder) return byPath(place.path);
    return {place.folder->fd, posix::utf8FromAnsi(place.name), place.folder};
}

// An entry that must exist, by lstat: as spelled in its open folder, else by
// the whole path (which matches names without regard to case).
bool findEntry(const FilePlace& place, LinuxPlace* where, struct stat* info) {
    if (place.folder) {
        *where = asSpelled(place);
        if (fstatat(where->at, where->name.c_str(), info, AT_SYMLINK_NOFOLLOW) == 0) return true;
        if (errno != ENOENT) return failFor(where->whole());
    }
    *where = byPath(place.path);
    if (where->name.empty()) {
        setLastError(errorBadPathname);
        return false;
    }
    return lstat(where->name.c_str(), info) == 0 || failFor(where->whole());
}

// The source of a copy, open for reading. O_NONBLOCK: opening a FIFO must not
// wait for a writer; it is refused below.
int openSource(const FilePlace& from, LinuxPlace* where) {
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (from.folder) {
        *where = asSpelled(from);
        int in = openat(where->at, where->name.c_str(), flags);
        if (in >= 0) return in;
        if (errno != ENOENT) {
            failFor(where->whole());
            return -1;
        }
    }
    *where = byPath(from.path);
    if (where->name.empty()) {
        setLastError(errorBadPathname);
        return -1;
    }
    int in = open(where->name.c_str(), flags);
    if (in < 0) failFor(where->whole());
    return in;
}

// CopyFile on Linux, its bytes through filter.
bool copyFilePosix(const FilePlace& from, const FilePlace& to, bool failIfExists,
                   const CopyFilter& filter, uint64_t* written) {
    LinuxPlace source;
    const LinuxPlace target = asSpelled(to);
    if (target.name.empty()) {
        setLastError(errorBadPathname);
        return false;
    }
    int in = openSource(from, &source);
    if (in < 0) return false;
    struct stat info;
    if (fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(in);
        setLastError(errorAccessDenied);
        return false;
    }
    // The copy reads with others allowed to read, so an exclusive holder stops it.
    if (!lockShared(in, shareRead)) {
        close(in);
        setLastError(errorSharingViolation);
        return false;
    }
    if (!failIfExists) {
        struct stat existing;
        if (fstatat(target.at, target.name.c_str(), &existing, 0) == 0 &&
            (S_ISDIR(existing.st_mode) || isReadOnly(existing))) {
            close(in);
            setLastError(errorAccessDenied);
            return false;
        }
    }
    int outFlags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
    int out = openat(target.at, target.name.c_str(), outFlags, info.st_mode & 0777);
    if (out < 0) {
        close(in);
        return failFor(target.whole());
    }
    // Reads on a regular file never wait, whatever O_NONBLOCK says. A log the
    // product is still writing is copied up to where it ends now.
    auto readSome = [in](char* buffer, size_t count, size_t* got) {
        ssize_t done;
        while ((done = read(in, buffer, count)) < 0 && errno == EINTR) {
        }
        if (done < 0) return failWithErrno();
        *got = static_cast<size_t>(done);
        return true;
    };
    auto writeAll = [out](const char* buffer, size_t count) {
        for (size_t done = 0; done < count;) {
            ssize_t put = write(out, buffer + done, count - done);
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return failWithErrno();
            done += static_cast<size_t>(put);
        }
        return true;
    };
    // The size at the start is the fstat's above; the one at the end is asked anew.
    bool started = false;
    auto sizeNow = [in, &info, &started](uint64_t* bytes) {
        struct stat now;
        if (started && fstat(in, &now) != 0) return failWithErrno();
        *bytes = static_cast<uint64_t>(started ? now.st_size : info.st_size);
        started = true;
        return true;
    };
    bool ok = copyThroughFilter(readSome, writeAll, sizeNow, filter, written);
    uint32_t error = lastError();
    close(in);
    if (ok) {
        // CopyFile keeps the time of last write.
        struct timespec times[2] = {info.st_atim, info.st_mtim};
        futimens(out, times);
    }
    if (close(out) != 0 && ok) {
        ok = false;
        failWithErrno();
        error = lastError();
    }
    if (!ok) {
        unlinkat(target.at, target.name.c_str(), 0);
        setLastError(error);
        return false;
    }
    noteChange(to, target, true);
    setLastError(errorSuccess);
    return true;
}

}  // namespace

FolderHandle openFolder(const char* path) {
    std::string folder = unixPath(path);
    if (folder.empty()) {
        setLastError(errorBadPathname);
        return nullptr;
    }
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOTDIR)
            setLastError(errorDirectory);
        else if (errno == ENOENT)
            setLastError(errorPathNotFound);
        else
            failWithErrno();
        return nullptr;
    }
    return new OpenFolder{fd, folder};
}

void closeFolder(FolderHandle folder) {
    if (!folder) return;
    close(folder->fd);
    delete folder;
}

bool copyFile(const char* from, const char* to, bool failIfExists) {
    uint64_t written = 0;
    return copyFilePosix(from, to, failIfExists, {nullptr, passUnchanged, 0}, &written);
}

bool copyFileThrough(const FilePlace& from, const FilePlace& to, const CopyFilter& filter,
                     uint64_t* written) {
    return copyFilePosix(from, to, true, filter, written);
}

bool createDirectory(const char* path) {
    std::string target = unixPath(path);
    if (target.empty()) {
        setLastError(errorBadPathname);
        return false;
    }
    if (mkdir(target.c_str(), 0777) == 0) {
        posix::noteEntryAdded(target);
        return true;
    }
    return failFor(target, errorAlreadyExists);
}

bool removeDirectory(const char* path) {
    std::string target = unixPath(path);
    struct stat info;
    if (lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        // A link to a folder goes as a link, as a junction does on Windows;
        // what it points to is not touched.
        struct stat pointed;
        if (stat(target.c_str(), &pointed) == 0 && S_ISDIR(pointed.st_mode)) {
            if (unlink(target.c_str()) != 0) return failFor(target);
            posix::noteEntryRemoved(target);
            return true;
        }
    }
    if (lstat(target.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        setLastError(errorDirectory);  // not a folder
        return false;
    }
    if (rmdir(target.c_str()) != 0) return failFor(target);
    posix::noteEntryRemoved(target);
    return true;
}

bool moveFile(const char* from, const char* to) {
    if (callFails(FailingCall::moveFile)) return false;
    std::string source = unixPath(from);
    std::string target = unixPath(to);
    if (source.empty() || target.empty()) {
        setLastError(errorBadPathname);
        return false;
    }
    struct stat info;
    if (lstat(source.c_str(), &info) != 0) return failFor(source);
    if (lstat(target.c_str(), &info) == 0) {
        setLastError(errorAlreadyExists);
        return false;
    }
    if (rename(source.c_str(), target.c_str()) != 0) return failFor(target);
    posix::noteEntryRemoved(source);
    posix::noteEntryAdded(target);
    return true;
}

bool deleteFile(const FilePlace& file) {
    LinuxPlace target;
    if (file.folder && file.found) {
        // The search's answer stands for the entry's own.
        const uint32_t attributes = file.found->attributes;
        if (attributes & (fileAttributeDirectory | fileAttributeReadOnly)) {
            setLastError(errorAccessDenied);
            return false;
        }
        target = asSpelled(file);
    } else {
        struct stat info;
        if (!findEntry(file, &target, &info)) return false;
        if (S_ISDIR(info.st_mode) || isReadOnly(info)) {
            setLastError(errorAccessDenied);
            return false;
        }
    }
    if (unlinkat(target.at, target.name.c_str(), 0) != 0) return failFor(target.whole());
    noteChange(file, target, false);
    return true;
}

namespace {

// GetFileAttributesA's answer for an entry lstat described.
uint32_t attributesOf(const std::string& target, const struct stat& info) {
    if (S_ISLNK(info.st_mode)) {
        struct stat pointed;
        bool folder = stat(target.c_str(), &pointed) == 0 && S_ISDIR(pointed.st_mode);
        return fileAttributeReparsePoint | (folder ? fileAttributeDirectory : 0u);
    }
    uint32_t attributes = 0;
    if (S_ISDIR(info.st_mode)) attributes |= fileAttributeDirectory;
    if (isReadOnly(info)) attributes |= fileAttributeReadOnly;
    return attributes ? attributes : fileAttributeNormal;
}

// lstat of a Windows path, false with the last error set as Windows sets it.
bool entryStat(const char* path, std::string* target, struct stat* info) {
    *target = unixPath(path);
    if (target->empty()) {
        // No Linux place (a drive without its link): as a missing folder.
        setLastError(errorPathNotFound);
        return false;
    }
    return lstat(target->c_str(), info) == 0 || failFor(*target);
}

}  // namespace

uint32_t fileAttributes(const char* path) {
    std::string target;
    struct stat info;
    if (!entryStat(path, &target, &info)) return invalidFileAttributes;
    return attributesOf(target, info);
}

bool fileIdentity(const char* path, FileIdentity* identity) {
    const std::string target = unixPath(path);
    struct stat info;
    if (target.empty()) {
        setLastError(errorPathNotFound);
        return false;
    }
    if (stat(target.c_str(), &info) != 0) return failFor(target);
    identity->volume = static_cast<uint64_t>(info.st_dev);
    identity->index = static_cast<uint64_t>(info.st_ino);
    return true;
}

bool fileInfo(const char* path, FileInfo* info) {
    std::string target;
    struct stat entry;
    if (!entryStat(path, &target, &entry)) return false;
    info->attributes = attributesOf(target, entry);
    info->size = S_ISREG(entry.st_mode) ? static_cast<uint64_t>(entry.st_size) : 0;
    info->lastWriteTime = entry.st_mtim.tv_sec;
    return true;
}

bool setFileAttributes(const char* path, uint32_t attributes) {
    std::string target = unixPath(path);
    struct stat info;
    if (target.empty() || lstat(target.c_str(), &info) != 0) return failFor(target);
    // A Linux link has no permissions of its own; chmod would change its target.
    if (S_ISLNK(info.st_mode)) return true;
    mode_t mode = info.st_mode & 07777;
    mode = (attributes & fileAttributeReadOnly) ? mode & ~mode_t{S_IWUSR | S_IWGRP | S_IWOTH}
                                                : mode | S_IWUSR;
    return chmod(target.c_str(), mode) == 0 || failWithErrno();
}

bool canReadAndWrite(const char* path) {
    std::string target = unixPath(path);
    struct stat info;
    return !target.empty() && stat(target.c_str(), &info) == 0 && (info.st_mode & S_IRUSR) &&
           !isReadOnly(info);
}

namespace {

// Text-mode output as the Windows C library writes it: "\n" becomes "\r\n".
ssize_t writeText(void* cookie, const char* data, size_t size) {
    int fd = static_cast<int>(reinterpret_cast<intptr_t>(cookie));
    char buffer[65536];
    size_t used = 0;
    auto drain = [&]() {
        for (size_t done = 0; done < used;) {
            ssize_t put = write(fd, buffer + done, used - done);
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return false;
            done += static_cast<size_t>(put);
        }
        used = 0;
        return true;
    };
    // Runs between line feeds are copied whole; each line feed becomes CR LF.
    for (size_t i = 0; i < size;) {
        const char* lineFeed = static_cast<const char*>(std::memchr(data + i, '\n', size - i));
        size_t run = lineFeed ? static_cast<size_t>(lineFeed - (data + i)) : size - i;
        while (run > 0) {
            if (used == sizeof buffer && !drain()) return -1;
            size_t piece = std::min(run, sizeof buffer - used);
            std::memcpy(buffer + used, data + i, piece);
            used += piece, i += piece, run -= piece;
        }
        if (lineFeed) {
            if (used + 2 > sizeof buffer && !drain()) return -1;
            buffer[used++] = '\r';
            buffer[used++] = '\n';
            ++i;
        }
    }
    return drain() ? static_cast<ssize_t>(size) : -1;
}

int closeText(void* cookie) {
    return close(static_cast<int>(reinterpret_cast<intptr_t>(cookie)));
}

}  // namespace

namespace {

// What fopen needs of the layer: errno set as the C library sets it, and the
// last error set from it, so that a caller reads the open's own reason even
// after other calls changed errno.
std::FILE* failStream(int error, uint32_t windowsCode) {
    setLastError(windowsCode);
    errno = error;
    return nullptr;
}

std::FILE* failStream(int error) {
    return failStream(error, windowsError(error));
}

}  // namespace

std::FILE* openStream(const char* path, const char* mode) {
    std::string target = unixPath(path);
    if (target.empty()) return failStream(EINVAL, errorBadPathname);
    if (!mode || !*mode) return failStream(EINVAL);
    bool plus = std::strchr(mode, '+') != nullptr;
    bool binary = std::strchr(mode, 'b') != nullptr;
    int flags = O_CLOEXEC;
    switch (mode[0]) {
        case 'r':
            flags |= plus ? O_RDWR : O_RDONLY;
            break;
        case 'w':
            flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT;
            break;
        case 'a':
            flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
            break;
        default:
            return failStream(EINVAL);
    }
    bool existed = access(target.c_str(), F_OK) == 0;
    int fd = open(target.c_str(), flags, 0666);
    if (fd < 0) {
        const int error = errno;
        // As CreateFileA: a missing folder on the way is "path not found".
        failFor(target);
        return failStream(error, lastError());
    }
    if (!existed) posix::noteEntryAdded(target);
    // The C library shares files with everyone, so only an exclusive holder
    // stops it; it reports that as EACCES, the system as a sharing violation.
    if (!lockShared(fd, shareRead)) {
        close(fd);
        return failStream(EACCES, errorSharingViolation);
    }
    if (mode[0] == 'w' && ftruncate(fd, 0) != 0) {
        const int error = errno;
        close(fd);
        return failStream(error);
    }
    std::FILE* stream = nullptr;
    if (binary || mode[0] == 'r') {
        // Reading in text mode is not needed by the programs; it reads as binary.
        stream = fdopen(fd, mode);
    } else {
        cookie_io_functions_t functions{};
        functions.write = writeText;
        functions.close = closeText;
        stream = fopencookie(reinterpret_cast<void*>(static_cast<intptr_t>(fd)), mode, functions);
        // Large writes: the conversion and the system calls then come in few pieces.
        if (stream) setvbuf(stream, nullptr, _IOFBF, 65536);
    }
    if (!stream) {
        const int error = errno;
        close(fd);
        return failStream(error);
    }
    return stream;
}

bool nativePath(const char* windowsPath, char* buffer, uint32_t size) {
    std::string path = unixPath(windowsPath);
    if (path.empty() || path.size() + 1 > size) {
        setLastError(path.empty() ? errorBadPathname : errorInsufficientBuffer);
        return false;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

void ansiFromNative(const char* native, char* buffer, uint32_t size) {
    if (size == 0) return;
    std::string text = posix::ansiFromUtf8(native);
    size_t length = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

bool pathFromArgument(const char* argument, char* buffer, uint32_t size) {
    std::string path = argument;
    if (path.empty() || path[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return failWithErrno();
        path = std::string(cwd) + "/" + path;
    }
    const std::string windows = posix::windowsPath(path);
    if (windows.size() + 1 > size) {
        setLastError(errorFilenameTooLong);
        return false;
    }
    std::memcpy(buffer, windows.c_str(), windows.size() + 1);
    return true;
}

uint32_t currentDirectory(char* buffer, uint32_t size) {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) {
        failWithErrno();
        return 0;
    }
    std::string path = posix::windowsPath(cwd);
    if (path.size() + 1 > size) {
        setLastError(errorInsufficientBuffer);
        return static_cast<uint32_t>(path.size() + 1);
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<uint32_t>(path.size());
}

}  // namespace platform
