// Files, folders and directory search: the Win32 calls themselves.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/copy_through.h"
#include "platform/fault_points.h"
#include "platform/platform.h"
#include "platform/win32/api.h"

using win32::BOOL;
using win32::DWORD;
using win32::HANDLE;
using win32::LARGE_INTEGER;
using win32::LONG;

namespace {

// The two 32-bit halves of a FILETIME, low half first as the system lays them out; unixSeconds
// joins them.
struct FileTime {
    DWORD low, high;
};

// The system fills this record directly, so the order and width of the fields are fixed. That
// includes cFileName: pathCapacity has to stay equal to Windows' MAX_PATH, 260, or the fields
// after it shift.
struct Win32FindDataA {
    DWORD dwFileAttributes;
    FileTime ftCreationTime, ftLastAccessTime, ftLastWriteTime;
    DWORD nFileSizeHigh, nFileSizeLow, dwReserved0, dwReserved1;
    char cFileName[platform::pathCapacity];
    char cAlternateFileName[14];
};

// WIN32_FILE_ATTRIBUTE_DATA, GetFileAttributesExA's GetFileExInfoStandard.
struct Win32FileAttributeData {
    DWORD dwFileAttributes;
    FileTime ftCreationTime, ftLastAccessTime, ftLastWriteTime;
    DWORD nFileSizeHigh, nFileSizeLow;
};
constexpr int getFileExInfoStandard = 0;

// BY_HANDLE_FILE_INFORMATION.
struct Win32FileInformation {
    DWORD dwFileAttributes;
    FileTime ftCreationTime, ftLastAccessTime, ftLastWriteTime;
    DWORD dwVolumeSerialNumber, nFileSizeHigh, nFileSizeLow, nNumberOfLinks;
    DWORD nFileIndexHigh, nFileIndexLow;
};
// FILE_FLAG_BACKUP_SEMANTICS: lets a folder be opened for its information.
constexpr DWORD flagBackupSemantics = 0x02000000u;

}  // namespace

// These declarations are written out by hand, so a wrong width or order of parameters would show
// only when the program runs.
ZV_IMPORT DWORD ZV_WINAPI GetLastError();
ZV_IMPORT void ZV_WINAPI SetLastError(DWORD code);
ZV_IMPORT HANDLE ZV_WINAPI CreateFileA(const char* name, DWORD access, DWORD share, void* security,
                                       DWORD disposition, DWORD flags, HANDLE templateFile);
ZV_IMPORT BOOL ZV_WINAPI ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done,
                                  void* overlapped);
ZV_IMPORT BOOL ZV_WINAPI WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done,
                                   void* overlapped);
ZV_IMPORT DWORD ZV_WINAPI SetFilePointer(HANDLE file, LONG distance, LONG* high, DWORD method);
ZV_IMPORT DWORD ZV_WINAPI GetFileSize(HANDLE file, DWORD* high);
// LARGE_INTEGER is a plain 64-bit integer here, not the union of the system headers: callers below
// initialise it with 0 and cast it directly.
ZV_IMPORT BOOL ZV_WINAPI SetFilePointerEx(HANDLE file, LARGE_INTEGER distance,
                                          LARGE_INTEGER* position, DWORD method);
ZV_IMPORT BOOL ZV_WINAPI GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
ZV_IMPORT BOOL ZV_WINAPI FlushFileBuffers(HANDLE file);
ZV_IMPORT BOOL ZV_WINAPI SetEndOfFile(HANDLE file);
ZV_IMPORT BOOL ZV_WINAPI GetFileInformationByHandle(HANDLE file, Win32FileInformation* information);
ZV_IMPORT BOOL ZV_WINAPI CloseHandle(HANDLE handle);
ZV_IMPORT BOOL ZV_WINAPI GetFileTime(HANDLE file, FileTime* creation, FileTime* access,
                                     FileTime* write);
ZV_IMPORT BOOL ZV_WINAPI SetFileTime(HANDLE file, const FileTime* creation, const FileTime* access,
                                     const FileTime* write);
ZV_IMPORT BOOL ZV_WINAPI CopyFileA(const char* from, const char* to, BOOL failIfExists);
ZV_IMPORT BOOL ZV_WINAPI CreateDirectoryA(const char* path, void* security);
ZV_IMPORT BOOL ZV_WINAPI RemoveDirectoryA(const char* path);
ZV_IMPORT BOOL ZV_WINAPI DeleteFileA(const char* path);
ZV_IMPORT BOOL ZV_WINAPI MoveFileA(const char* from, const char* to);
ZV_IMPORT DWORD ZV_WINAPI GetFileAttributesA(const char* path);
ZV_IMPORT BOOL ZV_WINAPI GetFileAttributesExA(const char* path, int level,
                                              Win32FileAttributeData* data);
ZV_IMPORT BOOL ZV_WINAPI SetFileAttributesA(const char* path, DWORD attributes);
ZV_IMPORT DWORD ZV_WINAPI GetCurrentDirectoryA(DWORD size, char* buffer);
ZV_IMPORT HANDLE ZV_WINAPI FindFirstFileA(const char* pattern, Win32FindDataA* found);
ZV_IMPORT BOOL ZV_WINAPI FindNextFileA(HANDLE search, Win32FindDataA* found);
ZV_IMPORT BOOL ZV_WINAPI FindClose(HANDLE search);

extern "C" int _access(const char* path, int mode);

namespace platform {

namespace {

// 100-nanosecond steps since 1601 to seconds since 1970.
int64_t unixSeconds(const FileTime& time) {
    // The division comes before the subtraction and is unsigned, so fractions of a second are
    // dropped downwards, also for times before 1970. For example, 116444736010000000 ticks give
    // 11644473601 seconds and the result 1; a time of zero gives -11644473600.
    uint64_t ticks = (uint64_t{time.high} << 32) | time.low;
    return static_cast<int64_t>(ticks / 10000000u) - 11644473600LL;
}

void copyFound(const Win32FindDataA& from, FindData* to) {
    to->attributes = from.dwFileAttributes;
    // The high half counts units of 4 GiB: high 1 and low 5 give 4294967301 bytes. Widening before
    // the shift keeps those bits.
    to->size = (uint64_t{from.nFileSizeHigh} << 32) | from.nFileSizeLow;
    to->lastWriteTime = unixSeconds(from.ftLastWriteTime);
    // The copy takes as many bytes as to->name holds, so that array must not be longer than
    // cFileName. The zero put in the last byte ends the name even if the copy cut it.
    std::memcpy(to->name, from.cFileName, sizeof to->name);
    to->name[sizeof to->name - 1] = '\0';
}

}  // namespace

uint32_t lastError() {
    return GetLastError();
}
void setLastError(uint32_t code) {
    SetLastError(code);
}

// Failure comes back as invalidFile, not as null. The null security argument also means that child
// processes do not inherit the handle.
FileHandle createFile(const char* name, uint32_t access, uint32_t shareMode, uint32_t disposition,
                      uint32_t flagsAndAttributes) {
    return CreateFileA(name, access, shareMode, nullptr, disposition, flagsAndAttributes, nullptr);
}

// The fault point is asked before the system call, so a simulated failure leaves the file position
// where it was. At the end of the file the result is true with a count of 0, so callers must look
// at the count as well.
bool readFile(FileHandle file, void* buffer, uint32_t count, uint32_t* done) {
    if (callFails(FailingCall::readFile)) {
        if (done) *done = 0;
        return false;
    }
    // The system needs a place for the count when there is no overlapped record; the local one
    // lets callers pass null for done.
    DWORD got = 0;
    BOOL ok = ReadFile(file, buffer, count, &got, nullptr);
    if (done) *done = got;
    return ok != 0;
}

bool writeFile(FileHandle file, const void* buffer, uint32_t count, uint32_t* done) {
    if (callFails(FailingCall::writeFile)) {
        if (done) *done = 0;
        return false;
    }
    DWORD put = 0;
    BOOL ok = WriteFile(file, buffer, count, &put, nullptr);
    // The count is handed over on failure too, so a caller can tell how much was written before
    // the error.
    if (done) *done = put;
    return ok != 0;
}

// With no high half, the distance reaches at most 2 GiB either way. The return value is the new
// position, or 0xFFFFFFFF on failure.
uint32_t setFilePointer(FileHandle file, int32_t distance, uint32_t method) {
    return SetFilePointer(file, distance, nullptr, method);
}

// Gives only the low 32 bits of the size: a file of 4294967301 bytes reads as 5. fileSizeEx gives
// the whole number.
uint32_t fileSize(FileHandle file) {
    return GetFileSize(file, nullptr);
}

// Position may be null, and it is written only when the move succeeded.
bool setFilePointerEx(FileHandle file, int64_t distance, uint32_t method, uint64_t* position) {
    LARGE_INTEGER moved = 0;
    if (!SetFilePointerEx(file, distance, &moved, method)) return false;
    if (position) *position = static_cast<uint64_t>(moved);
    return true;
}

bool fileSizeEx(FileHandle file, uint64_t* size) {
    LARGE_INTEGER bytes = 0;
    if (!GetFileSizeEx(file, &bytes)) return false;
    *size = static_cast<uint64_t>(bytes);
    return true;
}
bool flushFile(FileHandle file) {
    if (callFails(FailingCall::flushFile)) return false;
    return FlushFileBuffers(file) != 0;
}
bool setEndOfFile(FileHandle file) {
    return SetEndOfFile(file) != 0;
}
bool closeFile(FileHandle file) {
    // The handle is released either way.
    bool closed = CloseHandle(file) != 0;
    if (callFails(FailingCall::closeFile)) return false;
    return closed;
}

std::FILE* openStream(const char* path, const char* mode) {
    // Clears any code left by earlier calls. Without this, the test below could take an old error
    // for the reason fopen failed and would skip the translation from errno.
    SetLastError(errorSuccess);
    std::FILE* stream = std::fopen(path, mode);
    // The C runtime's own refusals (a bad mode, no free stream) reach no
    // system call: their reason is only in errno.
    if (!stream && GetLastError() == errorSuccess) {
        // errno is read before any other call can change it. A value without a row of its own
        // becomes errorGenFailure, so a failed open does not end with errorSuccess as its reason.
        const int error = errno;
        SetLastError(error == EMFILE   ? errorTooManyOpenFiles
                     : error == EINVAL ? errorInvalidParameter
                     : error == ENOENT ? errorFileNotFound
                     : error == EACCES ? errorAccessDenied
                                       : errorGenFailure);
    }
    return stream;
}

bool copyFile(const char* from, const char* to, bool failIfExists) {
    return CopyFileA(from, to, failIfExists) != 0;
}

// Windows reaches a folder's entries by their paths as fast as by anything
// else: an open folder only stands for the folder.
struct OpenFolder {};

// Only checks that the path names a folder at this moment. No system handle is held, so the folder
// can still be renamed or removed while it counts as open. The result belongs to the caller until
// closeFolder.
FolderHandle openFolder(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == invalidFileAttributes) {
        // A missing last component is reported as a missing file; since a folder was asked for, it
        // is turned into a missing path. Other codes pass unchanged.
        if (GetLastError() == errorFileNotFound) SetLastError(errorPathNotFound);
        return nullptr;
    }
    if (!(attributes & fileAttributeDirectory)) {
        SetLastError(errorDirectory);
        return nullptr;
    }
    return new OpenFolder;
}

// A null handle, as openFolder returns on failure, is accepted: deleting null does nothing.
void closeFolder(FolderHandle folder) {
    delete folder;
}

bool copyFileThrough(const FilePlace& fromPlace, const FilePlace& toPlace, const CopyFilter& filter,
                     uint64_t* written) {
    const char* from = fromPlace.path;
    const char* to = toPlace.path;
    // Sharing for writing lets the copy start while another program has the source open for
    // writing. The source can therefore grow or shrink during the copy, which is why sizeNow asks
    // the system afresh at each call.
    UniqueFile in(createFile(from, genericRead, shareRead | shareWrite, openExisting, 0));
    if (!in) return false;
    // createNew refuses an existing target, and the return below then leaves that file alone. Past
    // this point the target is one this call made, so the failure path at the end may delete it.
    UniqueFile out(createFile(to, genericWrite, shareNone, createNew, fileAttributeNormal));
    if (!out) return false;
    // Success with a count of 0 means the end of the source. The count is narrowed to 32 bits, so
    // the buffer asked for must be smaller than 4 GiB.
    auto readSome = [&in](char* buffer, size_t count, size_t* got) {
        DWORD done = 0;
        if (!ReadFile(in.get(), buffer, static_cast<DWORD>(count), &done, nullptr)) return false;
        *got = done;
        return true;
    };
    // Repeats until the whole piece is out. With a count of 10 and a first write of 6, the second
    // pass writes 4 bytes from buffer + 6. An empty piece succeeds without a system call.
    auto writeAll = [&out](const char* buffer, size_t count) {
        for (size_t done = 0; done < count;) {
            DWORD put = 0;
            if (!WriteFile(out.get(), buffer + done, static_cast<DWORD>(count - done), &put,
                           nullptr))
                return false;
            // A write that succeeds with nothing written would keep this loop going for ever, so
            // it is taken as a full disk.
            if (put == 0) {
                SetLastError(errorDiskFull);
                return false;
            }
            done += put;
        }
        return true;
    };
    // As CopyFile: the copy gets the source's time of last write.
    FileTime lastWrite = {0, 0};
    auto sizeNow = [&in](uint64_t* bytes) {
        LARGE_INTEGER now = 0;
        if (!GetFileSizeEx(in.get(), &now)) return false;
        *bytes = static_cast<uint64_t>(now);
        return true;
    };
    // The time is set after the last write, because writing would change it again. The chain stops
    // at the first step that fails, so the last error still belongs to that step.
    bool ok = copyThroughFilter(readSome, writeAll, sizeNow, filter, written) &&
              GetFileTime(in.get(), nullptr, nullptr, &lastWrite) &&
              SetFileTime(out.get(), nullptr, nullptr, &lastWrite);
    // Saved before the close, which may replace the last error.
    DWORD error = GetLastError();
    // The copy is whole only once its handle closed without failure.
    const bool closed = out.close();
    if (ok && closed) return true;
    // If the steps before went well, the failure is the close's own and its code is the one to
    // report; otherwise the earlier code stands.
    if (ok) error = GetLastError();
    // Must follow the close: the target was opened with shareNone, so it could not be deleted
    // while that handle was open. The deletion can change the last error too, hence the saved code
    // is put back afterwards.
    DeleteFileA(to);
    SetLastError(error);
    return false;
}
bool createDirectory(const char* path) {
    return CreateDirectoryA(path, nullptr) != 0;
}
bool removeDirectory(const char* path) {
    return RemoveDirectoryA(path) != 0;
}
bool deleteFile(const FilePlace& file) {
    return DeleteFileA(file.path) != 0;
}
// MoveFileA does not replace an existing target; the move fails instead.
bool moveFile(const char* from, const char* to) {
    if (callFails(FailingCall::moveFile)) return false;
    return MoveFileA(from, to) != 0;
}
// Returns invalidFileAttributes on failure. That value has all bits set, so callers must compare
// with it before testing single bits such as the directory one.
uint32_t fileAttributes(const char* path) {
    return GetFileAttributesA(path);
}
// Two paths lead to the same file when both volume and index agree; the index alone is unique only
// within its volume. On failure the identity is left untouched.
bool fileIdentity(const char* path, FileIdentity* identity) {
    // No access asked: the information needs none, and a file others hold
    // without sharing is still told apart.
    HANDLE file = CreateFileA(path, 0, shareRead | shareWrite | shareDelete, nullptr, openExisting,
                              flagBackupSemantics, nullptr);
    if (file == invalidFile) return false;
    Win32FileInformation information;
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    // Keeps the query's error across CloseHandle, so the caller learns why the information was
    // refused.
    const DWORD error = GetLastError();
    CloseHandle(file);
    SetLastError(error);
    if (!known) return false;
    identity->volume = information.dwVolumeSerialNumber;
    identity->index = (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    return true;
}
bool fileInfo(const char* path, FileInfo* info) {
    Win32FileAttributeData data;
    if (!GetFileAttributesExA(path, getFileExInfoStandard, &data)) return false;
    // Folders and reparse points, such as symbolic links, get size 0. For a link the record
    // describes the link itself, not the file it leads to.
    const bool file =
        (data.dwFileAttributes & (fileAttributeDirectory | fileAttributeReparsePoint)) == 0;
    info->attributes = data.dwFileAttributes;
    info->size = file ? (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow : 0;
    info->lastWriteTime = unixSeconds(data.ftLastWriteTime);
    return true;
}
bool setFileAttributes(const char* path, uint32_t attributes) {
    return SetFileAttributesA(path, attributes) != 0;
}
// Mode 6 is 4 for reading plus 2 for writing. On Windows _access looks at the read-only attribute
// and not at permissions, so an open may still be refused after true.
bool canReadAndWrite(const char* path) {
    return _access(path, 6) == 0;
}

uint32_t currentDirectory(char* buffer, uint32_t size) {
    // On success the length excludes the closing zero; if the buffer is too small, it is the size
    // needed, including the zero. For "C:\work", size 8 gives 7, while size 7 makes the system
    // answer 8, which becomes 0 here.
    DWORD length = GetCurrentDirectoryA(size, buffer);
    return length < size ? length : 0;
}

// Windows paths are already native here, so the text is copied unchanged. The closing zero counts:
// a path of 6 characters needs a size of 7. A path that does not fit is refused whole and the
// buffer stays untouched.
bool nativePath(const char* windowsPath, char* buffer, uint32_t size) {
    size_t length = std::strlen(windowsPath);
    if (length + 1 > size) {
        SetLastError(errorInsufficientBuffer);
        return false;
    }
    std::memcpy(buffer, windowsPath, length + 1);
    return true;
}

bool pathFromArgument(const char* argument, char* buffer, uint32_t size) {
    const size_t length = std::strlen(argument);
    if (length + 1 > size) {
        // Differs from nativePath only in the code: the argument is reported as too long, not the
        // buffer as too small.
        SetLastError(errorFilenameTooLong);
        return false;
    }
    std::memcpy(buffer, argument, length + 1);
    return true;
}

void ansiFromNative(const char* native, char* buffer, uint32_t size) {
    // Without this return, size - 1 would wrap round to the largest 32-bit value and the copy
    // would overrun the buffer.
    if (size == 0) return;
    size_t length = std::strlen(native);
    // A long text is cut, not refused: "abcdef" with size 4 becomes "abc" and the closing zero.
    if (length > size - 1) length = size - 1;
    std::memcpy(buffer, native, length);
    buffer[length] = '\0';
}

namespace {

// A search's system handle and the filter its names pass.
struct Search {
    HANDLE handle;
    // A copy, so the caller's NameFilter may go away after findFirstFile. Only the context pointer
    // is copied, though: what it points to must last as long as the search is used.
    NameFilter filter;
};

// A filter without a function takes every name. The names "." and ".." reach the filter too when
// the pattern matches them.
bool filterTakes(const NameFilter& filter, const Win32FindDataA& data) {
    return !filter.takes || filter.takes(filter.context, data.cFileName);
}

}  // namespace

// Windows gives every folder's names in its own order: byName and asStored alike.
SearchHandle findFirstFile(const char* pattern, FindData* found, const NameFilter* filter,
                           SearchOrder) {
    Win32FindDataA data;
    HANDLE handle = FindFirstFileA(pattern, &data);
    // Nothing has been allocated yet, so a caller that gets invalidSearch has nothing to close.
    if (handle == invalidFile) return invalidSearch;
    auto* search = new Search{handle, filter ? *filter : NameFilter{nullptr, nullptr}};
    // Passes over refused names until one is taken, so the first result the caller sees has
    // already gone through the filter.
    while (!filterTakes(search->filter, data)) {
        if (FindNextFileA(handle, &data)) continue;
        // Nothing taken reads as nothing found, as for a pattern.
        const DWORD error = GetLastError();
        FindClose(handle);
        delete search;
        SetLastError(error == errorNoMoreFiles ? DWORD{errorFileNotFound} : error);
        return invalidSearch;
    }
    copyFound(data, found);
    return search;
}

// On false, found keeps its old content and the last error tells the end of the folder,
// errorNoMoreFiles, from a real failure. The search stays open either way and still needs
// findClose.
bool findNextFile(SearchHandle handle, FindData* found) {
    auto* search = static_cast<Search*>(handle);
    Win32FindDataA data;
    do {
        if (!FindNextFileA(search->handle, &data)) return false;
    } while (!filterTakes(search->filter, data));
    copyFound(data, found);
    return true;
}

// Takes only a handle from a successful findFirstFile, and only once: invalidSearch has no Search
// behind it, and the record is freed here.
void findClose(SearchHandle handle) {
    auto* search = static_cast<Search*>(handle);
    FindClose(search->handle);
    delete search;
}

}  // namespace platform
