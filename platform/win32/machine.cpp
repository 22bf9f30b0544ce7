// Clock, sleep and the machine's description on Windows.
#include <cstring>
#include <string>

#include "platform/fault_points.h"
#include "platform/platform.h"
#include "platform/win32/api.h"

using win32::BOOL;
using win32::DWORD;

namespace {

// The system writes into this record and the next, so their fields must keep this order and width.
struct OsVersionInfoA {
    DWORD dwOSVersionInfoSize, dwMajorVersion, dwMinorVersion, dwBuildNumber, dwPlatformId;
    char szCSDVersion[128];
};

struct MemoryStatusEx {
    DWORD dwLength, dwMemoryLoad;
    unsigned long long ullTotalPhys, ullAvailPhys, ullTotalPageFile, ullAvailPageFile,
        ullTotalVirtual, ullAvailVirtual, ullAvailExtendedVirtual;
};

// Five numbers of 4 bytes and 128 characters make 148; below, two of 4 bytes and seven of 8 make
// 64. The system checks the size it is told.
static_assert(sizeof(OsVersionInfoA) == 148);
static_assert(sizeof(MemoryStatusEx) == 64);

}  // namespace

ZV_IMPORT DWORD ZV_WINAPI GetTickCount();
ZV_IMPORT void ZV_WINAPI Sleep(DWORD milliseconds);
ZV_IMPORT BOOL ZV_WINAPI GetComputerNameA(char* buffer, DWORD* size);
ZV_IMPORT BOOL ZV_WINAPI GetVersionExA(OsVersionInfoA* info);
ZV_IMPORT BOOL ZV_WINAPI GetDiskFreeSpaceA(const char* root, DWORD* sectorsPerCluster,
                                           DWORD* bytesPerSector, DWORD* freeClusters,
                                           DWORD* totalClusters);
ZV_IMPORT BOOL ZV_WINAPI GlobalMemoryStatusEx(MemoryStatusEx* status);

namespace platform {

// The count starts again from 0 after 2^32 milliseconds, about 49.7 days. Subtracting two readings
// as uint32_t stays right across that point: 5 - 4294967290 gives 11.
uint32_t tickCount() {
    return GetTickCount();
}
void sleepMilliseconds(uint32_t milliseconds) {
    Sleep(milliseconds);
}

std::tm localCalendar(std::time_t t) {
    // The C runtime reads the time zone once, at its first conversion.
    // Single-threaded programs: its static record is copied at once.
    std::tm record = *std::localtime(&t);
    return record;
}

// Windows has no prefix to give: the buffer is left untouched.
bool machinePrefix(char*, uint32_t) {
    return false;
}

// Size goes in as the buffer's capacity and comes out as the system left it, also when the system
// call fails. A simulated failure leaves it unchanged.
bool computerName(char* buffer, uint32_t* size) {
    if (callFails(FailingCall::computerName)) return false;
    DWORD length = *size;
    BOOL ok = GetComputerNameA(buffer, &length);
    *size = length;
    return ok != 0;
}

bool osVersion(OsVersion* version) {
    if (callFails(FailingCall::osVersion)) return false;
    OsVersionInfoA info{};
    // Must be set before the call, which recognises the record's form by its size.
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info)) return false;
    version->platformId = info.dwPlatformId;
    version->major = info.dwMajorVersion;
    version->minor = info.dwMinorVersion;
    version->build = info.dwBuildNumber;
    // Copies as many bytes as extra holds, so extra must not be longer than szCSDVersion.
    std::memcpy(version->extra, info.szCSDVersion, sizeof version->extra);
    version->extra[sizeof version->extra - 1] = '\0';
    return true;
}

bool diskFreeSpace(uint32_t* sectorsPerCluster, uint32_t* bytesPerSector, uint32_t* freeClusters,
                   uint32_t* totalClusters) {
    if (callFails(FailingCall::diskFreeSpace)) return false;
    DWORD sectors = 0, bytes = 0, free = 0, total = 0;
    // The null root means the current directory's disk. Free bytes are the product of the first
    // three results: 8 sectors of 512 bytes and 1000 clusters make 4096000. Larger disks need that
    // product in 64 bits.
    if (!GetDiskFreeSpaceA(nullptr, &sectors, &bytes, &free, &total)) return false;
    *sectorsPerCluster = sectors;
    *bytesPerSector = bytes;
    *freeClusters = free;
    *totalClusters = total;
    return true;
}

bool diskFreeBytes(const char* folder, uint64_t* freeBytes) {
    // A share's root needs its closing backslash; any folder takes one.
    std::string path = folder;
    // An empty folder becomes "\", the root of the current drive.
    if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
    unsigned long long available = 0, total = 0, free = 0;
    // The first number is what the calling user may still use, which a quota can make smaller than
    // the disk's free space; that is the one returned.
    if (!GetDiskFreeSpaceExA(path.c_str(), &available, &total, &free)) return false;
    *freeBytes = available;
    return true;
}

bool memoryStatus(uint64_t* totalPhysical, uint64_t* availablePhysical) {
    if (callFails(FailingCall::memoryStatus)) return false;
    MemoryStatusEx status{};
    // The call fails unless the record's size is filled in first.
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return false;
    *totalPhysical = status.ullTotalPhys;
    *availablePhysical = status.ullAvailPhys;
    return true;
}

}  // namespace platform
