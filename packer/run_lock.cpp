#include "packer/run_lock.h"

#include "packer/discovery.h"
#include "common/paths.h"
#include "platform/platform.h"

const char* const runLockName = "ZVZipLog.lock";

namespace {

platform::FileHandle lockFile = platform::invalidFile;

}  // namespace

RunLock acquireRunLock(char* path, uint32_t* error) {
    char desktop[pathCapacity];
    *error = 0;
    path[0] = '\0';
    if (!readDesktopPath(desktop)) return RunLock::noDesktop;
    // The Desktop's own path fitted, so the lock's name still fits the
    // packer's longest names; one that does not is a Desktop nothing fits in.
    if (!formatPath(path, "%s\\%s", desktop, runLockName)) return RunLock::noDesktop;
    lockFile = platform::createFile(
        path, platform::genericRead | platform::genericWrite, platform::shareNone,
        platform::openAlways, platform::fileFlagDeleteOnClose | platform::fileAttributeHidden);
    if (lockFile != platform::invalidFile) return RunLock::taken;
    *error = platform::lastError();
    if (*error == platform::errorSharingViolation) return RunLock::busy;
    if (*error == platform::errorPathNotFound || *error == platform::errorFileNotFound)
        return RunLock::noDesktop;
    return RunLock::blocked;
}

void releaseRunLock() {
    if (lockFile == platform::invalidFile) return;
    platform::closeFile(lockFile);
    lockFile = platform::invalidFile;
}
