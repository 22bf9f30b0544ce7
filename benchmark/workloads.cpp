/*
 * Does the disk and cipher work that a benchmark repeats, one unit per call, and creates and
 * removes the files this work needs. The work files must exist before readOperation, which opens
 * existing files only, whereas writeOperation creates a missing one itself. Both take their
 * position from the caller and move it, together with the count, only after the last checked step,
 * so a failed call can be repeated at the same place. Failures come back as small codes while the
 * detail stays in the platform's last error, which the cleanup on failing paths has to preserve.
 */
#include "benchmark/workloads.h"

#include <cstdio>
#include <cstring>

#include "common/retry_open.h"
#include "crypto/aes.h"

namespace {

// The generator of fillRandom: the classic linear congruential one of the C
// runtimes (15-bit values), the same on every build so counts compare.
inline uint32_t nextRandom(uint32_t& state) {
    // Unsigned overflow wraps modulo 2^32, which serves as the generator's modulus. State 0
    // becomes 2531011, and its upper half, 38, is the value returned.
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFFu;
}

// Closes a handle after a failed call without losing that call's last error,
// which the error message shows.
void closeKeepingError(platform::FileHandle file) {
    uint32_t error = platform::lastError();
    platform::closeFile(file);
    platform::setLastError(error);
}

}  // namespace

void workFileName(char* name, int index) {
    // Fits one-digit indexes only: index 10 would be cut to "BENCHMARK10.tx".
    std::snprintf(name, workFileNameCapacity, "BENCHMARK%d.txt", index);
}

void fillRandom(uint8_t* buffer, uint32_t length) {
    // Every fill reseeds, so the generator's state lives for one fill only.
    uint32_t state = platform::tickCount();
    // One generator step per byte, of which the low 8 bits are kept: bits 16 to 23 of the state.
    for (uint32_t i = 0; i < length; ++i)
        buffer[i] = static_cast<uint8_t>(nextRandom(state) & 0xFFu);
}

void cryptoOperation(int32_t* count) {
    AesContext context;
    uint8_t key[16];
    uint8_t plain[16];
    uint8_t output[16];
    fillRandom(key, sizeof key);
    fillRandom(plain, sizeof plain);
    aesSetKey(&context, key, 128);
    aesEncryptBlock(&context, plain, output);
    ++*count;
}

uint16_t writeOperation(int32_t* count, WriteCursor* cursor) {
    char name[workFileNameCapacity];
    workFileName(name, cursor->file);
    // openAlways creates a missing file but keeps an existing one's contents, so the blocks
    // written earlier survive.
    platform::FileHandle file =
        createFileWithRetry(name, platform::genericWrite, platform::shareNone, platform::openAlways,
                            platform::fileFlagWriteThrough);
    if (file == platform::invalidFile) return benchmarkCreateFailed;
    // Block 3 starts at byte 384. In cycle order a file's blocks are written from 0 upward, so a
    // write either extends the file by one block or replaces an old one.
    platform::setFilePointer(file, cursor->block * static_cast<int32_t>(workBlockSize),
                             platform::fileBegin);
    uint8_t block[workBlockSize];
    fillRandom(block, sizeof block);
    uint32_t written = 0;
    if (!platform::writeFile(file, block, sizeof block, &written)) {
        closeKeepingError(file);
        return benchmarkWriteFailed;
    }
    // The handle is given up here: flushAndClose closes it even when the flush fails, so it must
    // not be closed again afterwards.
    if (uint16_t code = flushAndClose(file); code != 0) return code;
    advanceWriteCursor(cursor);
    ++*count;
    return 0;
}

uint16_t readOperation(int32_t* count, int32_t* readIndex) {
    // Static so that clearing it stays part of the work and is not optimised away.
    static uint8_t buffer[readBufferSize];
    char name[workFileNameCapacity];
    workFileName(name, *readIndex);
    platform::FileHandle file =
        createFileWithRetry(name, platform::genericRead, platform::shareNone,
                            platform::openExisting, platform::fileAttributeNormal);
    if (file == platform::invalidFile) return benchmarkCreateFailed;
    platform::setFilePointer(file, 0, platform::fileBegin);
    // The request grows with the index: 128 bytes for file 0 and 1280 for file 9, exactly the
    // buffer's size. A larger index would overrun the buffer.
    uint32_t got = 0;
    // A file shorter than asked (not filled by the write phase yet) is no failure.
    if (!platform::readFile(file, buffer, (*readIndex + 1) * workBlockSize, &got)) {
        closeKeepingError(file);
        return benchmarkReadFailed;
    }
    // Clears all 1280 bytes however few were read, so this step costs the same for every file.
    std::memset(buffer, 0, sizeof buffer);
    platform::closeFile(file);
    if (++*readIndex >= workFileCount) *readIndex = 0;
    ++*count;
    return 0;
}

void advanceWriteCursor(WriteCursor* cursor) {
    // The last block of file n is block n, so this holds once the file is complete. (1,1) becomes
    // (2,-1), and the shared increment at the end makes it (2,0).
    if (cursor->file <= cursor->block) {
        cursor->file += 1;
        cursor->block = -1;
    }
    // After (9,9) the file is 10 and the block -1, which ends as (0,0).
    if (cursor->file >= workFileCount) cursor->file = 0;
    cursor->block += 1;
}

uint16_t flushAndClose(platform::FileHandle file) {
    if (!platform::flushFile(file)) {
        closeKeepingError(file);
        return benchmarkFlushFailed;
    }
    if (!platform::closeFile(file)) return benchmarkCloseFailed;
    return 0;
}

uint16_t createWorkFiles() {
    for (int index = 0; index < workFileCount; ++index) {
        char name[workFileNameCapacity];
        workFileName(name, index);
        platform::FileHandle file = createFileWithRetry(
            name, platform::genericRead | platform::genericWrite, platform::shareNone,
            platform::openAlways, platform::fileFlagWriteThrough);
        // Stops at once and leaves the files already created in place.
        if (file == platform::invalidFile) return benchmarkCreateFailed;
        platform::closeFile(file);
    }
    return 0;
}

int wipeAndDelete(const char* name) {
    platform::FileHandle file = createFileWithRetry(
        name, platform::genericWrite, platform::shareNone, platform::openExisting,
        platform::fileFlagWriteThrough | platform::fileAttributeNormal);
    // Gives 1 for a missing file and 0 for any other failure, with the open's last error still in
    // place for the caller.
    if (file == platform::invalidFile) return platform::lastError() == platform::errorFileNotFound;

    uint32_t size = platform::fileSize(file);
    if (size == platform::invalidFileSize) {
        closeKeepingError(file);
        return 0;
    }
    // The call returns the new position, so anything but 0 means that the move to the start
    // failed.
    if (platform::setFilePointer(file, 0, platform::fileBegin) != 0) {
        closeKeepingError(file);
        return 0;
    }
    static const uint8_t zeros[workBlockSize] = {};
    // Whole blocks first, then the rest: 3000 bytes take 23 writes of 128 and one of 56. An empty
    // file skips the loop.
    for (uint32_t remaining = size; remaining > 0;) {
        uint32_t part = remaining < workBlockSize ? remaining : workBlockSize;
        uint32_t written = 0;
        if (!platform::writeFile(file, zeros, part, &written) || written != part) {
            closeKeepingError(file);
            return 0;
        }
        remaining -= part;
    }
    platform::flushFile(file);
    // The handle shares nothing, so it has to be closed before the file can be deleted by name.
    platform::closeFile(file);
    return platform::deleteFile(name) ? 1 : 0;
}

uint16_t deleteWorkFiles() {
    // One file that cannot go does not keep the others; the first failure's
    // error is the one reported.
    uint16_t code = 0;
    uint32_t error = 0;
    for (int index = 0; index < workFileCount; ++index) {
        char name[workFileNameCapacity];
        workFileName(name, index);
        // wipeAndDelete must stay the left operand: with the code tested first, the files after a
        // failure would be skipped.
        if (!wipeAndDelete(name) && code == 0) {
            code = benchmarkDeleteFailed;
            error = platform::lastError();
        }
    }
    // Calls for later files may have replaced the last error, so the saved one is put back.
    if (code != 0) platform::setLastError(error);
    return code;
}
