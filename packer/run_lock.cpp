#include "packer/run_lock.h"

#include "packer/discovery.h"
#include "common/paths.h"
#include "platform/platform.h"

const char* const runLockName = "ZVZipLog.lock";

namespace {

platform::FileHandle lockFile = platform::invalidFile;

}  // namespace

RunLock acquireRunLock() {
    char desktop[pathCapacity];
    char path[pathCapacity];
    if (!readDesktopPath(desktop) || !formatPath(path, "%s\\%s", desktop, runLockName))
        return RunLock::unavailable;
    lockFile = platform::createFile(
        path, platform::genericRead | platform::genericWrite, platform::shareNone,
        platform::openAlways, platform::fileFlagDeleteOnClose | platform::fileAttributeHidden);
    if (lockFile != platform::invalidFile) return RunLock::taken;
    return platform::lastError() == platform::errorSharingViolation ? RunLock::busy
                                                                    : RunLock::unavailable;
}

void releaseRunLock() {
    if (lockFile == platform::invalidFile) return;
    platform::closeFile(lockFile);
    lockFile = platform::invalidFile;
}
