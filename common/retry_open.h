// Opening files that another process may hold for a moment: up to six
// attempts, waiting 100, 200, 400, 800, 1600 and 3200 ms after the failed ones.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/platform.h"

// The wait between attempts. The programs wait for real; tests pass their own
// to check the schedule without waiting.
using RetrySleep = void (*)(uint32_t milliseconds);

// CreateFileA, retried while it fails with a sharing violation. On failure the
// last error of the last attempt stays set.
platform::FileHandle createFileWithRetry(const char* name, uint32_t access, uint32_t shareMode,
                                         uint32_t disposition, uint32_t flagsAndAttributes,
                                         RetrySleep sleep = platform::sleepMilliseconds);

// fopen, retried while it fails with EACCES (a file in use). On failure errno
// and the last error of the last attempt stay set.
std::FILE* openStreamWithRetry(const char* path, const char* mode,
                               RetrySleep sleep = platform::sleepMilliseconds);

// The kit's own files (the archive, its temporary file, a package copy, the
// manifest) may be held for seconds by a program that looks at each new file,
// such as a virus scanner. Such a hold reads as a sharing or lock violation,
// or as access denied while a file it holds waits to be deleted.
bool isHeldError(uint32_t error);

// The wait while one of the kit's own files is held, said on the console
// first, so that a technician knows why nothing moves.
void sleepWhileHeld(uint32_t milliseconds);

// The waits while one of the kit's own files is held: 100 ms, doubling up to
// 6.4 s a wait, 30 s in all. The wait after the attempt-th failed attempt
// (from 0); 0 once the 30 s are spent.
uint32_t heldFileWait(uint32_t attempt);

// Calls attempt (which returns true on success, false with the last error
// set) until it succeeds, fails for a reason other than a hold, or the waits
// of heldFileWait are spent. On failure the last error of the last attempt
// stays set.
template <typename Attempt>
bool retryWhileHeld(Attempt attempt, RetrySleep sleep) {
    for (uint32_t tries = 0;; ++tries) {
        if (attempt()) return true;
        const uint32_t error = platform::lastError();
        const uint32_t wait = heldFileWait(tries);
        if (!isHeldError(error) || wait == 0) return false;
        sleep(wait);
        platform::setLastError(error);
    }
}
