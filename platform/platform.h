// The only door to the operating system.
//
// Everything here speaks Windows: paths are Windows texts ("C:\Zelvo\Log\x.log"),
// failures leave a Windows last-error number (lastError), and access, share,
// disposition and flag values are the Windows ones. The win32/ sources make the
// real calls; the posix/ sources give the same answers on Linux by reading a Wine
// prefix as the machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace platform {

// ---- Windows numbers -------------------------------------------------------

enum : uint32_t {
    errorSuccess = 0,
    errorFileNotFound = 2,
    errorPathNotFound = 3,
    errorTooManyOpenFiles = 4,
    errorAccessDenied = 5,
    errorInvalidHandle = 6,
    errorNotEnoughMemory = 8,
    errorInvalidData = 13,
    errorNotSameDevice = 17,
    errorNoMoreFiles = 18,
    errorWriteProtect = 19,
    // ERROR_GEN_FAILURE: what a system failure without a Windows counterpart reads as.
    errorGenFailure = 31,
    errorSharingViolation = 32,
    errorLockViolation = 33,
    errorHandleEof = 38,
    errorNotSupported = 50,
    errorFileExists = 80,
    errorInvalidParameter = 87,
    errorDiskFull = 112,
    errorInsufficientBuffer = 122,
    errorInvalidName = 123,
    errorNegativeSeek = 131,
    errorDirNotRoot = 144,
    errorDirNotEmpty = 145,
    errorBadPathname = 161,
    errorAlreadyExists = 183,
    errorBadExeFormat = 193,
    errorFilenameTooLong = 206,
    errorFileTooLarge = 223,
    errorMoreData = 234,
    errorDirectory = 267,
    errorIoDevice = 1117,
    errorCantResolveFilename = 1921,
};

enum : uint32_t {
    genericRead = 0x80000000u,
    genericWrite = 0x40000000u,
};

enum : uint32_t {
    shareNone = 0,
    shareRead = 1,
    shareWrite = 2,
    shareDelete = 4,
};

enum : uint32_t {
    createNew = 1,
    createAlways = 2,
    openExisting = 3,
    openAlways = 4,
    truncateExisting = 5,
};

enum : uint32_t {
    fileAttributeReadOnly = 0x01,
    fileAttributeHidden = 0x02,
    fileAttributeDirectory = 0x10,
    fileAttributeArchive = 0x20,
    fileAttributeDevice = 0x40,
    fileAttributeNormal = 0x80,
    // A junction or symbolic link: the entry itself, not what it points to.
    fileAttributeReparsePoint = 0x400,
    fileFlagWriteThrough = 0x80000000u,
    fileFlagDeleteOnClose = 0x04000000u,
    invalidFileAttributes = 0xFFFFFFFFu,
};

enum : uint32_t {
    fileBegin = 0,
    fileCurrent = 1,
    fileEnd = 2,
    invalidSetFilePointer = 0xFFFFFFFFu,
    invalidFileSize = 0xFFFFFFFFu,
};

enum : uint32_t {
    regSz = 1,
    regExpandSz = 2,
    regBinary = 3,
    regDword = 4,
    regMultiSz = 7,
};

// MAX_PATH: the longest path, terminator included, and every path buffer's size.
constexpr unsigned pathCapacity = 260;

// ---- Last error ------------------------------------------------------------

uint32_t lastError();
void setLastError(uint32_t code);

// ---- Registry (read only) --------------------------------------------------

enum class RegistryRoot { localMachine, currentUser };

// Reads one value of a key. Keys below HKEY_LOCAL_MACHINE are read in the view
// of 32-bit programs. On entry *size is the capacity of data in bytes; on
// success it is the byte count of the value (a text's terminator included when
// it was stored) and *type its registry type. Returns a Windows error number:
// 0, 2 (key or value missing), 234 (the value is larger than the capacity).
uint32_t readRegistryValue(RegistryRoot root, const char* keyPath, const char* valueName,
                           uint32_t* type, void* data, uint32_t* size);

// ---- Settings files and the Windows drive ---------------------------------

// GetPrivateProfileStringA for one key: the value, or the default, cut to
// size - 1 characters and terminated. Returns the number of characters copied.
uint32_t readProfileString(const char* section, const char* key, const char* defaultValue,
                           char* buffer, uint32_t size, const char* fileName);

// MultiByteToWideChar with MB_ERR_INVALID_CHARS: text (length bytes) of the
// code page as UTF-16 in wide, *count units. False when a byte sequence is no
// character there or the result passes capacity. POSIX knows no OEM code
// page: there only ASCII is read as OEM (the archiver stores other names in
// UTF-8 there).
enum class CodePage { ansi, oem, utf8 };
bool wideFromCodePage(CodePage page, const char* text, uint32_t length, char16_t* wide,
                      uint32_t capacity, uint32_t* count);
// WideCharToMultiByte into Windows-1252 without best fit: a character it
// cannot hold becomes '?'. Returns the length written, 0 when it passes capacity.
uint32_t ansiFromWide(const char16_t* wide, uint32_t count, char* text, uint32_t capacity);

// GetWindowsDirectoryA: returns the length of the path, 0 on failure.
uint32_t windowsDirectory(char* buffer, uint32_t size);

// GetVolumeInformationA for the serial number only. root is "C:\" and the like.
bool volumeSerialNumber(const char* root, uint32_t* serial);

// GetVolumeInformationA's file-system name ("NTFS", "FAT32") of the volume
// that holds folder (a drive, a folder or a UNC share's folder), found with
// GetVolumePathNameA. POSIX: Wine's answer for the folder's place in the
// prefix: "FAT32" on a FAT file system, "NTFS" on any other. False with the
// last error set.
bool volumeFileSystem(const char* folder, char* name, uint32_t size);

// ---- Directory search ------------------------------------------------------

struct FindData {
    uint32_t attributes;
    uint64_t size;
    // Time of last write, in seconds since 1 January 1970 (UTC).
    int64_t lastWriteTime;
    char name[pathCapacity];
};

using SearchHandle = void*;
inline SearchHandle const invalidSearch = nullptr;

// Which of the names a pattern matches a search returns: those takes says
// yes to, asked before anything else is read of an entry (on POSIX an entry
// is only described once taken, so a filter spares a large folder's others).
struct NameFilter {
    const void* context;
    bool (*takes)(const void* context, const char* name);
};

// FindFirstFileA / FindNextFileA / FindClose. The last path component of
// pattern may hold the wildcards * and ?. With a filter, only the names it
// takes are returned; none taken fails as none matched (error 2).
// The order of a search's names: by name, as Windows lists NTFS folders (and
// the POSIX search every folder, for repeatable runs), or as the folder
// stores them, for a caller to whom the order is nothing (a deletion): on
// POSIX that is a plain read of the folder.
enum class SearchOrder { byName, asStored };
SearchHandle findFirstFile(const char* pattern, FindData* found, const NameFilter* filter = nullptr,
                           SearchOrder order = SearchOrder::byName);
// Whether name matches a search pattern by the rules the searches go by: "*"
// any run of characters, "?" any one, letters without regard to case, and a
// pattern ending in ".*" or "." also takes a name without a dot by what comes
// before. The POSIX search goes by exactly this; the Windows one also takes
// the 8.3 short names of long ones.
bool nameMatchesPattern(const char* name, const char* pattern);
bool findNextFile(SearchHandle search, FindData* found);
void findClose(SearchHandle search);

// A search that ends itself: findFirstFile at construction, findClose at
// destruction. found holds the first entry when valid().
class UniqueSearch {
  public:
    UniqueSearch(const char* pattern, FindData* found, const NameFilter* filter = nullptr,
                 SearchOrder order = SearchOrder::byName)
        : search_(findFirstFile(pattern, found, filter, order)) {}
    ~UniqueSearch() { reset(); }
    UniqueSearch(UniqueSearch&& other) noexcept : search_(other.search_) {
        other.search_ = invalidSearch;
    }
    UniqueSearch& operator=(UniqueSearch&& other) noexcept {
        if (this != &other) {
            reset();
            search_ = other.search_;
            other.search_ = invalidSearch;
        }
        return *this;
    }
    UniqueSearch(const UniqueSearch&) = delete;
    UniqueSearch& operator=(const UniqueSearch&) = delete;

    bool valid() const { return search_ != invalidSearch; }
    explicit operator bool() const { return valid(); }
    // findNextFile: false at the end (error 18) or on failure.
    bool next(FindData* found) {
        if (!valid()) {
            setLastError(errorInvalidHandle);
            return false;
        }
        return findNextFile(search_, found);
    }

  private:
    // The caller reads the last error of its own failed call after this runs.
    void reset() {
        if (!valid()) return;
        const uint32_t error = lastError();
        findClose(search_);
        search_ = invalidSearch;
        setLastError(error);
    }
    SearchHandle search_;
};

// ---- Folders held open ----------------------------------------------------

// A folder held open for the many entries a copy or a deletion names in it.
// On POSIX its Linux path is worked out once and its entries are reached from
// the open folder instead of being walked to from the drive again; on Windows
// it only stands for the folder, and each call takes the whole path as ever.
struct OpenFolder;
using FolderHandle = OpenFolder*;
// nullptr with the last error set: 3 when the folder is missing, 267 when the
// path names a file.
FolderHandle openFolder(const char* path);
void closeFolder(FolderHandle folder);

class UniqueFolder {
  public:
    explicit UniqueFolder(const char* path) : folder_(openFolder(path)) {}
    ~UniqueFolder() {
        if (!folder_) return;
        const uint32_t error = lastError();
        closeFolder(folder_);
        setLastError(error);
    }
    UniqueFolder(const UniqueFolder&) = delete;
    UniqueFolder& operator=(const UniqueFolder&) = delete;

    FolderHandle get() const { return folder_; }
    explicit operator bool() const { return folder_ != nullptr; }

  private:
    FolderHandle folder_;
};

// Where a file is: its whole Windows path, and, when folder is given, the open
// folder that holds it under name (the path's last name, as a search of the
// folder gave it). A name that is not in the folder as spelled is looked for
// by the path, without regard to case, as every other call does; a file
// created under name is created as spelled. found, when given, is what that
// search said of the entry just before, so a call need not ask again.
struct FilePlace {
    FilePlace(const char* wholePath) : path(wholePath) {}
    FilePlace(const char* wholePath, FolderHandle in, const char* entryName)
        : path(wholePath), folder(in), name(entryName) {}
    FilePlace(const char* wholePath, FolderHandle in, const FindData& entry)
        : path(wholePath), folder(in), name(entry.name), found(&entry) {}
    const char* path;
    FolderHandle folder = nullptr;
    const char* name = nullptr;
    const FindData* found = nullptr;
};

// ---- Files and folders by name ---------------------------------------------

bool copyFile(const char* from, const char* to, bool failIfExists);

// A copy whose bytes pass through a filter on their way. pass gets the
// buffer's first size bytes and returns how many leading ones are final; the
// rest (at most mostHeld bytes) stays at the buffer's front, unchanged, and
// begins the next call's data. At the source's end all are final; lastGrown
// says that the source's size at the end differed from its size at the start
// (a log written while it was copied), so its last bytes may be cut short.
enum class CopyEnd { more, last, lastGrown };
struct CopyFilter {
    void* context;
    size_t (*pass)(void* context, char* data, size_t size, CopyEnd end);
    size_t mostHeld;
};
// copyFile with failIfExists, through filter: the source is read while others
// may read and write it (a holder that shares no reading stops it, error 32),
// the copy gets its time of last write, and a failed copy (a full disk: error
// 112) is deleted. *written is the copy's size.
bool copyFileThrough(const FilePlace& from, const FilePlace& to, const CopyFilter& filter,
                     uint64_t* written);
bool createDirectory(const char* path);
// RemoveDirectoryA: an empty folder, or a link to a folder (the link only).
bool removeDirectory(const char* path);
bool deleteFile(const FilePlace& file);
// MoveFileA: a file renamed within its volume, never over another (error 183).
bool moveFile(const char* from, const char* to);
// GetFileAttributesA: the attributes of the entry itself; a link is not
// followed (fileAttributeReparsePoint, with fileAttributeDirectory when it
// points to a folder).
uint32_t fileAttributes(const char* path);
// GetFileAttributesExA: one entry's attributes (as fileAttributes gives them),
// size (0 for a folder or link) and time of last write, in seconds since
// 1 January 1970 (UTC); a link is not followed. False with the last error
// set: 2 or 3 when the entry or a folder on the way is missing.
struct FileInfo {
    uint32_t attributes;
    uint64_t size;
    int64_t lastWriteTime;
};
bool fileInfo(const char* path, FileInfo* info);
// SetFileAttributesA; on POSIX only the read-only attribute means anything.
bool setFileAttributes(const char* path, uint32_t attributes);

// Which file a path names, a link followed: two paths name the same file
// exactly when their identities are equal, whatever their spellings (case,
// "..", links). POSIX: the device and inode of the file the prefix's path
// reaches; Windows: the volume serial number and file index
// (GetFileInformationByHandle). False with the last error set (2 or 3 when
// the file or a folder on the way is missing).
struct FileIdentity {
    uint64_t volume;
    uint64_t index;
    bool operator==(const FileIdentity&) const = default;
};
bool fileIdentity(const char* path, FileIdentity* identity);

// Whether a file that holds a secret is kept from every other user. POSIX:
// it is owned by the user running the program and its mode gives the group
// and others nothing. Windows: the file is only asked to exist as a file; its
// access list is not read, so it is trusted to the folder it lies in (a
// user's profile folder is open only to that user and the administrators).
// False with the last error set when the file cannot be looked at.
enum class FilePrivacy { userOnly, openToOthers };
bool filePrivacy(const char* path, FilePrivacy* privacy);

// _access(path, 6): the file exists and its permissions allow reading and writing.
bool canReadAndWrite(const char* path);

// GetCurrentDirectoryA: returns the length, 0 on failure (or when it does not fit).
uint32_t currentDirectory(char* buffer, uint32_t size);

// ---- Open files ------------------------------------------------------------

using FileHandle = void*;
// INVALID_HANDLE_VALUE
inline FileHandle const invalidFile = reinterpret_cast<FileHandle>(static_cast<intptr_t>(-1));

// CreateFileA without security attributes or template. Share mode 0 keeps every
// other opener out while the handle is open (error 32 for them).
// fileFlagDeleteOnClose removes the file when the handle is closed (on POSIX
// only by closeFile; a process that dies leaves it, unlocked).
FileHandle createFile(const char* name, uint32_t access, uint32_t shareMode, uint32_t disposition,
                      uint32_t flagsAndAttributes);
bool readFile(FileHandle file, void* buffer, uint32_t count, uint32_t* done);
bool writeFile(FileHandle file, const void* buffer, uint32_t count, uint32_t* done);
// SetFilePointer with a 32-bit distance: the new position or invalidSetFilePointer.
uint32_t setFilePointer(FileHandle file, int32_t distance, uint32_t method);
uint32_t fileSize(FileHandle file);
// SetFilePointerEx and GetFileSizeEx: positions and sizes past 4 GiB. False
// with the last error set; position may be null.
bool setFilePointerEx(FileHandle file, int64_t distance, uint32_t method, uint64_t* position);
bool fileSizeEx(FileHandle file, uint64_t* size);
bool flushFile(FileHandle file);
// SetEndOfFile: the file ends at the handle's position (shorter or longer).
bool setEndOfFile(FileHandle file);
bool closeFile(FileHandle file);

// An open file that closes itself. The destructor keeps the last error as it
// was, so a failure's number survives the handle's going out of scope; a
// caller that must know whether the close itself succeeded (a file written)
// calls close().
class UniqueFile {
  public:
    UniqueFile() = default;
    explicit UniqueFile(FileHandle file) : file_(file) {}
    ~UniqueFile() {
        if (!valid()) return;
        const uint32_t error = lastError();
        closeFile(file_);
        setLastError(error);
    }
    UniqueFile(UniqueFile&& other) noexcept : file_(other.release()) {}
    UniqueFile& operator=(UniqueFile&& other) noexcept {
        if (this != &other) {
            UniqueFile old(file_);
            file_ = other.release();
        }
        return *this;
    }
    UniqueFile(const UniqueFile&) = delete;
    UniqueFile& operator=(const UniqueFile&) = delete;

    FileHandle get() const { return file_; }
    bool valid() const { return file_ != invalidFile && file_ != nullptr; }
    explicit operator bool() const { return valid(); }
    // Gives the handle up without closing it.
    FileHandle release() {
        FileHandle file = file_;
        file_ = invalidFile;
        return file;
    }
    // closeFile's answer; the handle is given up either way.
    bool close() {
        if (!valid()) {
            setLastError(errorInvalidHandle);
            return false;
        }
        return closeFile(release());
    }

  private:
    FileHandle file_ = invalidFile;
};

// fopen of the C library on a Windows path. On failure errno is the C
// library's reason and the last error the system's, as for the other calls.
std::FILE* openStream(const char* path, const char* mode);

// The path as the system's own programs take it on their command line: the
// same text on Windows, the Linux path on POSIX. False when it does not fit.
bool nativePath(const char* windowsPath, char* buffer, uint32_t size);
// The other way for any text of the system's own (a native path, a command
// line's argument): as Windows-1252, a character it cannot hold as '?'. The
// same text on Windows. It is never longer than native; cut to size - 1.
void ansiFromNative(const char* native, char* buffer, uint32_t size);
// A path a user typed on the command line, as a Windows path: the same text
// on Windows; on POSIX a Linux path (absolute, or relative to the current
// folder) as the prefix's drives see it (Z: for the rest of the file system),
// in Windows-1252. False when it does not fit (error 206).
bool pathFromArgument(const char* argument, char* buffer, uint32_t size);

// ---- Processes ---------------------------------------------------------------

// Starts program (a path; on POSIX a program without a folder is looked for in
// the current directory, then on the search path) with the arguments, never
// through a shell, waits for it and gives its exit code. newConsole gives it a
// console window of its own where the system has such a thing. Returns false,
// with the last error set, when it could not be started.
bool runProgram(const char* program, const char* const* arguments, int argumentCount,
                bool newConsole, uint32_t* exitCode);

// A program run with a time limit, its output kept off the console, or no input.
enum class ProgramConsole { shared, newWindow };
enum class ProgramInput { inherited, empty };
constexpr uint32_t noTimeLimit = 0xFFFFFFFFu;

struct ProgramRun {
    const char* program = nullptr;
    const char* const* arguments = nullptr;
    int argumentCount = 0;
    ProgramConsole console = ProgramConsole::shared;
    // empty: standard input reads end of file at once, so a program that
    // prompts gives up instead of waiting for an answer nobody gives.
    ProgramInput input = ProgramInput::inherited;
    // When set, standard output and error both go to this file (created, or
    // emptied when it exists) instead of the console.
    const char* outputFile = nullptr;
    // The program's current folder (a Windows path); the caller's own when null.
    const char* workingFolder = nullptr;
    // Called at each look at the watched files (about every quarter second)
    // while the program runs with a stall limit, for a progress line.
    void* progressContext = nullptr;
    void (*progress)(void* context) = nullptr;
    // After this many milliseconds the program is ended: on POSIX with every
    // process of its own process group (its children too, unless they left
    // it); on Windows with its job object, or the program itself
    // (TerminateProcess) where the caller already runs in a job before Windows 8.
    uint32_t timeLimit = noTimeLimit;
    // Files whose change of size shows that the program is still at work
    // (appearing, growing, shrinking or going); the output file counts too.
    // With a stall limit the program is ended as at its time limit once none
    // of them has changed for that many milliseconds. Sizes are looked at
    // about every quarter second, through a handle that shares everything.
    const char* const* watchedFiles = nullptr;
    int watchedFileCount = 0;
    uint32_t stallLimit = noTimeLimit;
};

enum class RunOutcome { finished, notStarted, timedOut, stalled, lostTrack };

// As runProgram above. finished: *exitCode is the program's. notStarted: the
// last error says why (the program, the output file, or the start's set-up).
// timedOut, stalled: the program was ended at its time or stall limit, and
// *exitCode is left as it was. lostTrack: the program was started but waiting
// for it failed, so how it ended is unknown; *exitCode is left as it was and
// the last error says why (on POSIX the child was reaped by no one of ours:
// SIGCHLD ignored, see prepareProcess).
RunOutcome runProgram(const ProgramRun& run, uint32_t* exitCode);

// The first call of every program's main that starts others. POSIX: SIGCHLD
// back to its default, as a program started with it ignored would get no exit
// code of its children. Windows: nothing.
void prepareProcess();

// How the system names programs: ".exe" on Windows, nothing on POSIX.
extern const char* const programSuffix;

enum class CommandOutcome { finished, notStarted, noBatchFile, timedOut };

// Runs "program argument" in a console window of its own, with workingFolder
// (null: the caller's current folder) as its current folder, and waits for it
// to end, at most timeLimit milliseconds; its exit code is not looked at. The
// caller's own current folder never changes. timedOut: it was ended (on
// Windows the command interpreter that runs it). Windows: through a batch
// file in the working folder and the command interpreter, started there (the
// batch file never changes folder: the interpreter refuses a network
// folder as its current one); the batch file gets a name that is not taken
// yet (temp.bat, temp1.bat, temp2.bat, ...), so a file of the user's is never
// touched, and only that file is deleted afterwards. noBatchFile when it could
// not be created. POSIX: started directly.
CommandOutcome runCommandInNewConsole(const char* program, const char* argument,
                                      uint32_t timeLimit = noTimeLimit,
                                      const char* workingFolder = nullptr);

// The four parts of a module's file version (major, minor, build, revision).
// Windows: the module's version resource. POSIX: kernel32.dll answers as the
// Windows that Wine presents (10.0); other modules have no version.
bool moduleFileVersion(const char* module, uint16_t parts[4]);

// ---- Environment and the program's own places ------------------------------

// ExpandEnvironmentStringsA: each %NAME% replaced by the variable's value
// (names compared without regard to case); a name the environment lacks stays
// as written, percent signs and all. Returns the size the result needs, its
// terminator included: the buffer holds the result only when that is at most
// size. 0 on failure. POSIX: the variables Wine sets for a 32-bit program,
// read from the prefix: SystemDrive, SystemRoot, windir, ProgramFiles (the
// x86 one), ProgramData, ALLUSERSPROFILE, PUBLIC, the machine's and the
// user's Environment keys and the user's profile folders.
uint32_t expandEnvironmentText(const char* text, char* buffer, uint32_t size);

// The folder the running program's file lies in, without a trailing
// separator. Returns its length, 0 on failure (or when it does not fit).
uint32_t programFolder(char* buffer, uint32_t size);

// GetTempPathA without its trailing backslash: TMP, TEMP, USERPROFILE or the
// Windows directory, the first that is set. The same length rule.
uint32_t temporaryFolder(char* buffer, uint32_t size);
// The folder for a program's own scratch files on this computer, which needs
// no Zelvo installation: GetTempPathA on Windows; on POSIX $TMPDIR, or /tmp,
// as a Windows path (not the Wine prefix's temporary folder, which a desk
// without Wine lacks). The same length rule.
uint32_t scratchFolder(char* buffer, uint32_t size);

// SetCurrentDirectoryA.
bool setCurrentDirectory(const char* path);

// The first folder of the process's search path (PATH) that holds a file of
// that name, and the file's path there (a Windows path). POSIX: the search
// path of the system's own programs.
bool findOnSearchPath(const char* name, char* path, uint32_t size);

// A program's path as runCommandInNewConsole's command takes it: in quotes,
// with '%' doubled, on Windows (a batch file's line); the path itself on
// POSIX. False when it does not fit.
bool commandProgramText(const char* path, char* buffer, uint32_t size);

// ---- Console and user --------------------------------------------------------

// Whether standard output is a console (a terminal), where a progress line
// may be rewritten in place; not when it goes to a file or a pipe.
bool consoleIsTerminal();

// Texts are Windows-1252; POSIX converts them for the terminal.
void consoleWrite(const char* text);
void consoleWriteError(const char* text);
void consoleFlush();

enum class MessageKind { error, information };
// A modal box with one OK button. information boxes are system-modal.
void messageBox(const char* text, const char* title, MessageKind kind);

// Waits for one key press without echo. Returns at once when the console input
// is not a terminal or has ended.
void waitForKey();

// The command interpreter's "pause": asks for a key and waits for it.
void pauseForKey();

// Whether the stream goes to a console a person reads (not a file or a pipe).
enum class ConsoleStream { output, error };
bool isConsole(ConsoleStream stream);

// ---- Being stopped -----------------------------------------------------------

// From this call on, what would end the program at once only asks it to stop:
// Ctrl+C, Ctrl+Break, the console closed, logoff and shutdown on Windows;
// SIGINT, SIGTERM and SIGHUP on POSIX. The handler only notes the request;
// the main thread, which looks at stopRequested, ends its work and tidies up.
// Windows ends a process whose console closed once the handler returns, so
// there it waits a few seconds for the main thread to end the process.
void watchForStop();
bool stopRequested();

// ---- Time and machine --------------------------------------------------------

// GetTickCount: milliseconds since the system started, wrapping at 2^32.
uint32_t tickCount();
void sleepMilliseconds(uint32_t milliseconds);

// localtime's record of t. POSIX: the time zone is the one read at the first
// call (tzset reads it again), where localtime would look at the zone's file
// again for every conversion.
std::tm localCalendar(std::time_t t);

// The folder that stands for the machine: the Wine prefix on POSIX. False on
// Windows, where the machine is itself.
bool machinePrefix(char* buffer, uint32_t size);

// Wine, when the program runs under it: its version ("8.0") and the prefix
// that is the machine, as the system's own text. POSIX: always, as the
// machine is a prefix; the version is what the wine on the search path says
// (empty when none answers). Windows: when ntdll exports wine_get_version
// (looked up at run time, as Windows itself has no such export); the prefix
// is WINEPREFIX as Wine passes it on, empty when it does not. False on
// Windows itself.
struct WineHost {
    char version[64];
    char prefix[1024];
};
bool wineHost(WineHost* host);

// GetComputerNameA: on entry *size is the capacity; on success the length.
bool computerName(char* buffer, uint32_t* size);

// What GetVersionExA reports. POSIX: the kernel's release numbers, and the
// kernel's name and release and the distribution's name as the extra text.
struct OsVersion {
    uint32_t platformId;
    uint32_t major;
    uint32_t minor;
    uint32_t build;
    char extra[128];
};
bool osVersion(OsVersion* version);

// GetDiskFreeSpaceA for the drive of the current directory.
bool diskFreeSpace(uint32_t* sectorsPerCluster, uint32_t* bytesPerSector, uint32_t* freeClusters,
                   uint32_t* totalClusters);

// GetDiskFreeSpaceExA: the bytes free to this user on the disk that holds the
// folder (a drive, a folder or a UNC share's folder). POSIX: statvfs of the
// folder's place in the prefix (f_bavail * f_frsize).
bool diskFreeBytes(const char* folder, uint64_t* freeBytes);

// GlobalMemoryStatusEx: total and available physical memory in bytes.
bool memoryStatus(uint64_t* totalPhysical, uint64_t* availablePhysical);

// ---- HTTP --------------------------------------------------------------------

// What an exchange that failed leaves as the last error: WinHTTP's numbers,
// which the POSIX layer gives for libcurl's reasons too.
enum : uint32_t {
    errorHttpTimeout = 12002,
    errorHttpNameNotResolved = 12007,
    // The sink asked to stop.
    errorHttpCancelled = 12017,
    errorHttpCannotConnect = 12029,
    // The connection broke or was reset while the exchange went on.
    errorHttpConnectionError = 12030,
    errorHttpInvalidServerResponse = 12152,
    errorHttpSecureFailure = 12175,
};

enum class HttpScheme { http, https };

struct HttpHeader {
    const char* name;
    const char* value;
};

// A piece of the request's body. The body is the pieces one after the other,
// sent with their summed length as Content-Length, never chunked.
struct HttpBodyPiece {
    const char* data;
    size_t size;
};

// An answer header the caller wants to see: name is given, and when the
// answer has it, present is set and value holds it (cut to fit, terminated).
struct HttpAnswerHeader {
    const char* name;
    bool present;
    char value[128];
};

// The answer's body as it arrives, piece by piece; returning false stops the
// exchange (errorHttpCancelled).
struct HttpSink {
    void* context;
    bool (*take)(void* context, const char* data, size_t size);
};

struct HttpRequest {
    const char* method = "POST";
    HttpScheme scheme = HttpScheme::http;
    const char* host = nullptr;
    uint16_t port = 0;
    // The path and query, already percent-encoded: "/?query=SELECT%201".
    const char* target = "/";
    const HttpHeader* headers = nullptr;
    size_t headerCount = 0;
    const HttpBodyPiece* body = nullptr;
    size_t bodyPieceCount = 0;
    // For connecting, and for each wait for the server to send or take more.
    uint32_t timeoutMilliseconds = 30000;
    HttpSink sink = {nullptr, nullptr};
    HttpAnswerHeader* answerHeaders = nullptr;
    size_t answerHeaderCount = 0;
};

// One request and its whole answer, over https with the server's certificate
// and name checked. True when an answer came whole, whatever its status,
// which *status holds; false with the last error set to one of the numbers
// above (or errorNotEnoughMemory) when none did, or it broke off.
bool httpExchange(const HttpRequest& request, uint32_t* status);

// ---- Checksums ---------------------------------------------------------------

// The SHA-256 of a file's bytes as 64 lowercase hexadecimal digits and a
// terminator, computed by the system's crypto library (CryptoAPI on Windows,
// libcrypto on POSIX). False with the last error set when the file cannot be
// read or the library fails.
constexpr unsigned sha256TextSize = 65;
// NTE_FAIL: the crypto library failed for a reason of its own.
constexpr uint32_t errorCryptFailure = 0x80090020u;
bool fileSha256(const char* path, char text[sha256TextSize]);

}  // namespace platform
