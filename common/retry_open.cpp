// Opening with retry. Only "in use" is worth waiting for: another process
// holding the file lets go within seconds, while any other failure (missing
// file, bad path, no rights) stays as it is, so those return at once.
#include "common/retry_open.h"

#include <cerrno>

namespace {

constexpr int maximumAttempts = 6;
constexpr uint32_t firstWait = 100;

}  // namespace

platform::FileHandle createFileWithRetry(const char* name, uint32_t access, uint32_t shareMode,
                                         uint32_t disposition, uint32_t flagsAndAttributes,
                                         RetrySleep sleep) {
    uint32_t wait = firstWait;
    for (int attempts = 0;;) {
        platform::FileHandle file =
            platform::createFile(name, access, shareMode, disposition, flagsAndAttributes);
        if (file != platform::invalidFile) return file;
        const uint32_t error = platform::lastError();
        if (error != platform::errorSharingViolation) return platform::invalidFile;
        sleep(wait);
        wait *= 2;
        // The caller reads the reason of the last attempt, whatever the sleep did.
        platform::setLastError(error);
        if (++attempts == maximumAttempts) return platform::invalidFile;
    }
}

std::FILE* openStreamWithRetry(const char* path, const char* mode, RetrySleep sleep) {
    uint32_t wait = firstWait;
    for (int attempts = 0;;) {
        std::FILE* stream = platform::openStream(path, mode);
        if (stream != nullptr) return stream;
        if (errno != EACCES) return nullptr;
        const uint32_t error = platform::lastError();
        sleep(wait);
        wait *= 2;
        errno = EACCES;
        platform::setLastError(error);
        if (++attempts == maximumAttempts) return nullptr;
    }
}
