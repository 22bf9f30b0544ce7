/*
 * Gives SQLite its file access through the platform layer. The CatalogueVfs constructor fills a
 * sqlite3_vfs with the functions here and registers it; SQLite then calls openFile, which puts a
 * platform handle in the memory SQLite set aside and hands over the shared method table through
 * which later reads, writes and closes arrive. State that outlives one call sits in the
 * CatalogueVfs, reached through pAppData: the temporary folder, the name counter, the waiting time
 * and the last open error. Construct it before opening a database by its name(), and keep it until
 * those connections are closed.
 */
#include "desk/sqlite_vfs.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/paths.h"
#include "platform/platform.h"

namespace {

struct OpenCatalogueFile {
    sqlite3_file base;  // first: SQLite sees this struct as its sqlite3_file
    platform::FileHandle handle;
};

// Holds for files that openFile opened: before that the handle has not been set.
platform::FileHandle handleOf(sqlite3_file* file) {
    return reinterpret_cast<OpenCatalogueFile*>(file)->handle;
}

// pAppData is the CatalogueVfs itself, set in its constructor. That is why the object must stay at
// one address while registered.
CatalogueVfs& layerOf(sqlite3_vfs* vfs) {
    return *static_cast<CatalogueVfs*>(vfs->pAppData);
}

// Moves the handle's own position, so reads and writes seek first and rely on nothing left by an
// earlier call.
bool seekTo(platform::FileHandle handle, sqlite3_int64 offset) {
    return platform::setFilePointerEx(handle, offset, platform::fileBegin, nullptr);
}

// For a file opened with SQLITE_OPEN_DELETEONCLOSE this is also the moment it disappears, through
// the flag given to createFile.
int closeFile(sqlite3_file* file) {
    return platform::closeFile(handleOf(file)) ? SQLITE_OK : SQLITE_IOERR_CLOSE;
}

int readAt(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    platform::FileHandle handle = handleOf(file);
    if (!seekTo(handle, offset)) return SQLITE_IOERR_READ;
    uint8_t* at = static_cast<uint8_t*>(buffer);
    uint32_t left = static_cast<uint32_t>(amount);
    // One platform read may bring less than was asked, so the loop goes on until the buffer is
    // full or a read brings nothing, which means the end of the file.
    while (left > 0) {
        uint32_t done = 0;
        if (!platform::readFile(handle, at, left, &done)) return SQLITE_IOERR_READ;
        if (done == 0) break;
        at += done;
        left -= done;
    }
    // With amount 4096 and 1000 bytes left in the file, the first read leaves left at 3096, the
    // next gives 0, and the last 3096 bytes are zeroed. SQLite tells this short read apart from a
    // real read error.
    if (left == 0) return SQLITE_OK;
    // SQLite counts on the missing part being zeros.
    std::memset(at, 0, left);
    return SQLITE_IOERR_SHORT_READ;
}

int writeAt(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    platform::FileHandle handle = handleOf(file);
    if (!seekTo(handle, offset)) return SQLITE_IOERR_WRITE;
    const uint8_t* at = static_cast<const uint8_t*>(buffer);
    uint32_t left = static_cast<uint32_t>(amount);
    // A partial write is carried on from where it stopped. A full disk gets its own code, since
    // SQLite reports SQLITE_FULL differently from an I/O error.
    while (left > 0) {
        uint32_t done = 0;
        if (!platform::writeFile(handle, at, left, &done) || done == 0)
            return platform::lastError() == platform::errorDiskFull ? SQLITE_FULL
                                                                    : SQLITE_IOERR_WRITE;
        at += done;
        left -= done;
    }
    return SQLITE_OK;
}

int truncateTo(sqlite3_file* file, sqlite3_int64 size) {
    platform::FileHandle handle = handleOf(file);
    // setEndOfFile cuts the file at the current position, so the seek has to come first; if it
    // fails, the size is left alone.
    return seekTo(handle, size) && platform::setEndOfFile(handle) ? SQLITE_OK
                                                                  : SQLITE_IOERR_TRUNCATE;
}

// The flags that ask for a normal or a full sync are ignored: both get the same flush.
int syncFile(sqlite3_file* file, int) {
    return platform::flushFile(handleOf(file)) ? SQLITE_OK : SQLITE_IOERR_FSYNC;
}

int sizeOf(sqlite3_file* file, sqlite3_int64* size) {
    // Read into a local first, so *size stays untouched when the call fails.
    uint64_t bytes = 0;
    if (!platform::fileSizeEx(handleOf(file), &bytes)) return SQLITE_IOERR_FSTAT;
    *size = static_cast<sqlite3_int64>(bytes);
    return SQLITE_OK;
}

// The share mode already keeps every other program out: each lock holds.
int lockFile(sqlite3_file*, int) {
    return SQLITE_OK;
}
int checkReservedLock(sqlite3_file*, int* reserved) {
    *reserved = 0;
    return SQLITE_OK;
}
int fileControl(sqlite3_file*, int, void*) {
    // The code SQLite expects for a control that a layer does not handle; it then goes on with its
    // own default.
    return SQLITE_NOTFOUND;
}
int sectorSize(sqlite3_file*) {
    return 512;
}
int deviceCharacteristics(sqlite3_file*) {
    // Promises nothing about atomic or ordered writes, so SQLite keeps its full journalling
    // precautions.
    return 0;
}

// Version 1: no shared memory (the locking mode is exclusive), no memory mapping.
sqlite3_io_methods methodsOfFiles() {
    sqlite3_io_methods methods{};
    methods.iVersion = 1;
    methods.xClose = closeFile;
    methods.xRead = readAt;
    methods.xWrite = writeAt;
    methods.xTruncate = truncateTo;
    methods.xSync = syncFile;
    methods.xFileSize = sizeOf;
    // Locking and unlocking share one function, as neither has anything to do.
    methods.xLock = lockFile;
    methods.xUnlock = lockFile;
    methods.xCheckReservedLock = checkReservedLock;
    methods.xFileControl = fileControl;
    methods.xSectorSize = sectorSize;
    methods.xDeviceCharacteristics = deviceCharacteristics;
    return methods;
}

// One table for the open files of each CatalogueVfs. SQLite keeps the pointer in pMethods, so it
// must live as long as any file is open.
const sqlite3_io_methods fileMethods = methodsOfFiles();

uint32_t dispositionOf(int flags) {
    // Tested before SQLITE_OPEN_CREATE, because SQLite passes the two together: createNew fails on
    // a file that exists, where openAlways would open it.
    if (flags & SQLITE_OPEN_EXCLUSIVE) return platform::createNew;
    return (flags & SQLITE_OPEN_CREATE) ? platform::openAlways : platform::openExisting;
}

// The catalogue itself waits for another program to let it go.
platform::FileHandle openWaiting(CatalogueVfs& layer, const char* path, int flags) {
    const uint32_t access = (flags & SQLITE_OPEN_READWRITE)
                                ? platform::genericRead | platform::genericWrite
                                : platform::genericRead;
    const uint32_t attributes = (flags & SQLITE_OPEN_DELETEONCLOSE)
                                    ? platform::fileFlagDeleteOnClose
                                    : platform::fileAttributeNormal;
    // Waiting is measured from the first try. With busyMilliseconds 250 the tries come at about 0,
    // 100, 200 and 300 ms, and the last one gives up; with 0 there is a single try.
    const uint32_t start = platform::tickCount();
    for (;;) {
        platform::FileHandle handle = platform::createFile(path, access, platform::shareNone,
                                                           dispositionOf(flags), attributes);
        if (handle != platform::invalidFile) return handle;
        // Read at once, before another platform call can replace it. Errors other than a sharing
        // violation, and files other than the main database, end the loop without waiting.
        const uint32_t error = platform::lastError();
        if (error != platform::errorSharingViolation || !(flags & SQLITE_OPEN_MAIN_DB) ||
            platform::tickCount() - start >= layer.busyMilliseconds()) {
            // SQLite itself learns just SQLITE_CANTOPEN; the platform's reason is kept here for
            // lastOpenError().
            layer.noteOpenError(error);
            return platform::invalidFile;
        }
        platform::sleepMilliseconds(100);
    }
}

int openFile(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    CatalogueVfs& layer = layerOf(vfs);
    auto* open = reinterpret_cast<OpenCatalogueFile*>(file);
    // SQLite calls xClose after a failed open if pMethods is set. Null until the handle is good
    // keeps closeFile from being run on a handle that was never opened.
    open->base.pMethods = nullptr;
    char temporary[pathCapacity];
    if (!name) {
        // A null name is SQLite asking for a temporary file. The counter parts names made within
        // one tick: the first at tick 5000 is sqlite-1-5000.tmp, the next sqlite-2-5000.tmp.
        if (!formatPath(temporary, "%s\\sqlite-%u-%u.tmp", layer.temporaryFolder().c_str(),
                        layer.nextTemporary(), platform::tickCount()))
            return SQLITE_CANTOPEN;
        name = temporary;
        // EXCLUSIVE makes a name already taken fail instead of reusing a foreign file, and
        // DELETEONCLOSE removes the file without a call to deleteFile.
        flags |= SQLITE_OPEN_DELETEONCLOSE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE;
    }
    open->handle = openWaiting(layer, name, flags);
    if (open->handle == platform::invalidFile) return SQLITE_CANTOPEN;
    open->base.pMethods = &fileMethods;
    if (outFlags) *outFlags = flags;
    return SQLITE_OK;
}

int deleteFile(sqlite3_vfs*, const char* name, int) {
    if (platform::deleteFile(platform::FilePlace(name))) return SQLITE_OK;
    // A file that was not there gets its own code, so SQLite can tell it from one that could not
    // be removed.
    const uint32_t error = platform::lastError();
    return error == platform::errorFileNotFound || error == platform::errorPathNotFound
               ? SQLITE_IOERR_DELETE_NOENT
               : SQLITE_IOERR_DELETE;
}

int access(sqlite3_vfs*, const char* name, int flags, int* result) {
    const uint32_t attributes = platform::fileAttributes(name);
    // Existence and read access are answered alike; just the read-write question also looks at the
    // read-only attribute. A file that is absent is a result of 0, not an error.
    const bool exists = attributes != platform::invalidFileAttributes;
    *result = exists &&
              (flags != SQLITE_ACCESS_READWRITE || !(attributes & platform::fileAttributeReadOnly));
    return SQLITE_OK;
}

// Paths are the platform's already: the name as given.
int fullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    const size_t length = std::strlen(name);
    // The terminating NUL counts: a name of 260 bytes needs size 261. A longer name is refused,
    // not cut, since a cut path could name another file.
    if (length + 1 > static_cast<size_t>(size)) return SQLITE_CANTOPEN;
    std::memcpy(out, name, length + 1);
    return SQLITE_OK;
}

// Salts for the WAL and names of temporary files: unpredictable enough, not secret.
int randomness(sqlite3_vfs*, int size, char* out) {
    uint64_t state = static_cast<uint64_t>(std::time(nullptr)) * 0x9E3779B97F4A7C15ull ^
                     platform::tickCount() ^ reinterpret_cast<uintptr_t>(out);
    // The state runs on from byte to byte, so any size can be filled; each byte is taken from bits
    // 24 to 31.
    for (int at = 0; at < size; ++at) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        out[at] = static_cast<char>(state >> 24);
    }
    return size;
}

int sleepFor(sqlite3_vfs*, int microseconds) {
    // Rounded up, so a short wait does not become none: 1 microsecond sleeps 1 ms, 1500 sleep 2
    // ms.
    platform::sleepMilliseconds(static_cast<uint32_t>((microseconds + 999) / 1000));
    return microseconds;
}

// Julian day number, as SQLite's date functions count.
int currentTime(sqlite3_vfs*, double* now) {
    *now = static_cast<double>(std::time(nullptr)) / 86400.0 + 2440587.5;
    return SQLITE_OK;
}

int lastErrorText(sqlite3_vfs*, int, char*) {
    // Writes no text; the error of a failed open is found through lastOpenError().
    return 0;
}

}  // namespace

// SQLite is built without an operating-system layer: nothing to set up.
extern "C" int sqlite3_os_init(void) {
    return SQLITE_OK;
}
extern "C" int sqlite3_os_end(void) {
    return SQLITE_OK;
}

CatalogueVfs::CatalogueVfs(const std::string& temporaryFolder, uint32_t busyMilliseconds)
    : temporaryFolder_(temporaryFolder), busyMilliseconds_(busyMilliseconds) {
    char name[32];
    // The object's address makes the name unique among living layers, so several can be registered
    // at once.
    std::snprintf(name, sizeof name, "zv-%p", static_cast<void*>(this));
    name_ = name;
    vfs_.iVersion = 1;
    vfs_.szOsFile = sizeof(OpenCatalogueFile);
    vfs_.mxPathname = pathCapacity;
    // SQLite keeps this pointer, so name_ must be set before it and not change afterwards.
    vfs_.zName = name_.c_str();
    vfs_.pAppData = this;
    vfs_.xOpen = openFile;
    vfs_.xDelete = deleteFile;
    vfs_.xAccess = access;
    vfs_.xFullPathname = fullPathname;
    vfs_.xRandomness = randomness;
    vfs_.xSleep = sleepFor;
    vfs_.xCurrentTime = currentTime;
    vfs_.xGetLastError = lastErrorText;
    // The 0 does not ask for this layer to be the default; a connection picks it by passing
    // name().
    sqlite3_vfs_register(&vfs_, 0);
}

CatalogueVfs::~CatalogueVfs() {
    // Must run before the members go, as SQLite's list still points into vfs_ and name_.
    sqlite3_vfs_unregister(&vfs_);
}
