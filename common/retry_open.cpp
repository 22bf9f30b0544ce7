// Opening with retry. Only "in use" is worth waiting for: another process
// holding the file lets go within seconds, while any other failure (missing
// file, bad path, no rights) stays as it is, so those return at once.
#include "common/retry_open.h"

#include <cerrno>
#include <cstdio>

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

void sleepWhileHeld(uint32_t milliseconds) {
    char line[128];
    std::snprintf(line, sizeof line,
                  "  Aguardando: outro programa mantem aberto um arquivo do pacote (%u ms)\n",
                  milliseconds);
    platform::consoleWrite(line);
    platform::sleepMilliseconds(milliseconds);
}

bool isHeldError(uint32_t error) {
    return error == platform::errorSharingViolation || error == platform::errorLockViolation ||
           error == platform::errorAccessDenied;
}

uint32_t heldFileWait(uint32_t attempt) {
    constexpr uint32_t longestWait = 6400;
    constexpr uint32_t allWaits = 30000;
    uint32_t waited = 0;
    uint32_t wait = firstWait;
    for (uint32_t done = 0; done < attempt && waited < allWaits; ++done) {
        waited += wait < allWaits - waited ? wait : allWaits - waited;
        wait = wait * 2 < longestWait ? wait * 2 : longestWait;
    }
    return wait < allWaits - waited ? wait : allWaits - waited;
}
