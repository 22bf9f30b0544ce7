// Whether a file of secrets is the user's alone. Only its being a file is
// looked at here: its access list is not read (platform.h says why that is
// enough).
#include "platform/platform.h"

namespace platform {

bool filePrivacy(const char* path, FilePrivacy* privacy) {
    const uint32_t attributes = fileAttributes(path);
    if (attributes == invalidFileAttributes) return false;
    if (attributes & (fileAttributeDirectory | fileAttributeDevice)) {
        setLastError(errorAccessDenied);
        return false;
    }
    *privacy = FilePrivacy::userOnly;
    return true;
}

}  // namespace platform
