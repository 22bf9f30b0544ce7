#include "packer/run_lock.h"

#include "common/paths.h"
#include "packer/discovery.h"

const char* const runLockName = "ZVZipLog.lock";

RunLockOutcome RunLock::acquire(char* path, uint32_t* error) {
    release();
    char desktop[pathCapacity];
    *error = 0;
    path[0] = '\0';
    if (!readDesktopPath(desktop)) return RunLockOutcome::noDesktop;
    // The Desktop's own path fitted, so the lock's name still fits the
    // packer's longest names; one that does not is a Desktop nothing fits in.
    if (!formatPath(path, "%s\\%s", desktop, runLockName)) return RunLockOutcome::noDesktop;
    // Nothing can be made there, and nothing there is to be deleted.
    const char root[] = {desktop[0], ':', '\\', '\0'};
    if (desktop[1] == ':' && platform::fileAttributes(root) == platform::invalidFileAttributes) {
        *error = platform::lastError();
        return RunLockOutcome::noDrive;
    }
    file_ = platform::UniqueFile(platform::createFile(
        path, platform::genericRead | platform::genericWrite, platform::shareNone,
        platform::openAlways, platform::fileFlagDeleteOnClose | platform::fileAttributeHidden));
    if (file_) return RunLockOutcome::taken;
    *error = platform::lastError();
    if (*error == platform::errorSharingViolation) return RunLockOutcome::busy;
    if (*error == platform::errorPathNotFound || *error == platform::errorFileNotFound)
        return RunLockOutcome::noDesktop;
    return RunLockOutcome::blocked;
}
