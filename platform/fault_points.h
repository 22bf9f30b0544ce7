// The points where tests make platform calls fail on purpose, to reach
// failure paths no real machine gives on demand (a disk that fails a flush, a
// name that cannot be read). Only the platform build for tests has them
// (ZV_FAULT_POINTS, with failures.cpp): in the shipped build callFails is a
// constant false and the failure paths it guards are compiled away.
// platform/failures.h arms them.
#pragma once

#include <cstdint>

namespace platform {

enum class FailingCall {
    readFile,
    writeFile,
    flushFile,
    closeFile,
    computerName,
    osVersion,
    diskFreeSpace,
    memoryStatus,
    // A rename another program's hold refuses, which Linux locks cannot show.
    moveFile,
    // POSIX: one of the posix_spawn_* calls that set up a program's start.
    spawnSetup,
};

#ifdef ZV_FAULT_POINTS
// Whether this call of `call` is to fail; sets the last error when it is.
bool callFails(FailingCall call);
// The file-system name a test has every volume report (a FAT32 Desktop on a
// machine that has none); null when it set none.
const char* fakedFileSystem();
#else
// consteval: answered while compiling, so not even an unoptimised build keeps
// a function of that name.
consteval bool callFails(FailingCall) {
    return false;
}
consteval const char* fakedFileSystem() {
    return nullptr;
}
#endif

}  // namespace platform
