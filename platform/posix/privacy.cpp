// Whether a file of secrets is the user's alone: its owner and mode.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/platform.h"
#include "platform/posix/prefix.h"

namespace platform {

// Judges the file a path leads to, links followed; on failure it sets the last error and leaves
// *privacy unwritten.
bool filePrivacy(const char* path, FilePrivacy* privacy) {
    const std::string native = posix::unixPath(path);
    struct stat status;
    if (native.empty() || stat(native.c_str(), &status) != 0) {
        setLastError(native.empty() ? errorBadPathname : posix::windowsError(errno));
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        setLastError(errorAccessDenied);
        return false;
    }
    const bool mine = status.st_uid == geteuid();
    // One permission bit for group or others is enough to fail this: 0600 leaves 0, while 0640
    // leaves 0040.
    const bool closed = (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    *privacy = mine && closed ? FilePrivacy::userOnly : FilePrivacy::openToOthers;
    return true;
}

}  // namespace platform
