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
