// Clock, sleep and the machine's description on Linux.
#include <errno.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/fault_points.h"
#include "platform/platform.h"
#include "platform/posix/prefix.h"

namespace platform {

uint32_t tickCount() {
    // The boot clock: monotonic, and counting from the system's start as
    // GetTickCount does, so the uptime can be taken from it.
    timespec now;
    clock_gettime(CLOCK_BOOTTIME, &now);
    uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

void sleepMilliseconds(uint32_t milliseconds) {
    timespec wait{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

std::tm localCalendar(std::time_t t) {
    // localtime_r reads the zone at its first call only; localtime reads it
    // again every time (a system call per file for a folder of logs).
    std::tm record{};
    localtime_r(&t, &record);
    return record;
}

bool machinePrefix(char* buffer, uint32_t size) {
    std::string prefix = posix::prefixRoot();
    if (prefix.size() + 1 > size) return false;
    std::memcpy(buffer, prefix.c_str(), prefix.size() + 1);
    return true;
}

bool computerName(char* buffer, uint32_t* size) {
    if (callFails(FailingCall::computerName)) return false;
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) return posix::failWithErrno();
    // Windows gives the NetBIOS name: upper case, without the domain.
    std::string name = host;
    if (size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name.size() + 1 > *size) {
        *size = static_cast<uint32_t>(name.size() + 1);
        setLastError(errorMoreData);
        return false;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<uint32_t>(name.size());
    return true;
}

bool osVersion(OsVersion* version) {
    if (callFails(FailingCall::osVersion)) return false;
    utsname names;
    if (uname(&names) != 0) return posix::failWithErrno();
    *version = OsVersion{};
    version->platformId = 2;  // the NT family, as the Windows builds the kit supports report
    unsigned major = 0, minor = 0, build = 0;
    std::sscanf(names.release, "%u.%u.%u", &major, &minor, &build);
    version->major = major;
    version->minor = minor;
    version->build = build;

    std::string distribution;
    if (std::FILE* release = std::fopen("/etc/os-release", "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, release)) {
            if (std::strncmp(line, "PRETTY_NAME=", 12) != 0) continue;
            distribution = line + 12;
            while (!distribution.empty() &&
                   (distribution.back() == '\n' || distribution.back() == '"'))
                distribution.pop_back();
            if (!distribution.empty() && distribution.front() == '"') distribution.erase(0, 1);
        }
        std::fclose(release);
    }
    std::string extra = std::string(names.sysname) + " " + names.release;
    if (!distribution.empty()) extra += " " + distribution;
    extra = posix::ansiFromUtf8(extra);
    std::snprintf(version->extra, sizeof version->extra, "%s", extra.c_str());
    return true;
}

bool diskFreeSpace(uint32_t* sectorsPerCluster, uint32_t* bytesPerSector, uint32_t* freeClusters,
                   uint32_t* totalClusters) {
    if (callFails(FailingCall::diskFreeSpace)) return false;
    struct statvfs disk;
    if (statvfs(".", &disk) != 0) return posix::failWithErrno();
    // Cluster counts are 32-bit as in GetDiskFreeSpaceA: large disks are
    // described with larger clusters rather than cut.
    uint64_t unit = disk.f_frsize ? disk.f_frsize : disk.f_bsize;
    uint64_t total = disk.f_blocks, available = disk.f_bavail;
    uint64_t sectorSize = unit >= 512 && unit % 512 == 0 ? 512 : unit;
    uint64_t sectors = unit / sectorSize;
    while (total > 0xFFFFFFFFull) {
        total /= 2;
        available /= 2;
        sectors *= 2;
    }
    *bytesPerSector = static_cast<uint32_t>(sectorSize);
    *sectorsPerCluster = static_cast<uint32_t>(sectors);
    *freeClusters = static_cast<uint32_t>(available);
    *totalClusters = static_cast<uint32_t>(total);
    return true;
}

bool diskFreeBytes(const char* folder, uint64_t* freeBytes) {
    std::string path = posix::unixPath(folder);
    struct statvfs disk;
    if (path.empty()) {
        setLastError(errorPathNotFound);
        return false;
    }
    if (statvfs(path.c_str(), &disk) != 0) {
        // A folder that is not there is a path not found, as on Windows.
        if (errno == ENOENT) errno = ENOTDIR;
        return posix::failWithErrno();
    }
    // What this user may still write, as GetDiskFreeSpaceExA's first figure.
    uint64_t unit = disk.f_frsize ? disk.f_frsize : disk.f_bsize;
    *freeBytes = static_cast<uint64_t>(disk.f_bavail) * unit;
    return true;
}

bool memoryStatus(uint64_t* totalPhysical, uint64_t* availablePhysical) {
    if (callFails(FailingCall::memoryStatus)) return false;
    struct sysinfo info;
    if (sysinfo(&info) != 0) return posix::failWithErrno();
    *totalPhysical = static_cast<uint64_t>(info.totalram) * info.mem_unit;
    // Available memory as the kernel estimates it, as close to Windows' figure
    // as Linux gives.
    uint64_t available = static_cast<uint64_t>(info.freeram) * info.mem_unit;
    if (std::FILE* meminfo = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, meminfo)) {
            unsigned long long kb;
            if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) available = kb * 1024ull;
        }
        std::fclose(meminfo);
    }
    *availablePhysical = available;
    return true;
}

}  // namespace platform
