// The three operations the timed phases repeat, and the ten work files the
// write and read operations use. Each operation does a fixed amount of work:
// the grades are scaled to exactly this cost, so nothing (handles, tables,
// buffers) is kept from one operation to the next.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Error codes of the workloads; printError shows their messages.
enum : uint16_t {
    benchmarkFlushFailed = 1,
    benchmarkCloseFailed = 2,
    benchmarkCreateFailed = 3,
    benchmarkWriteFailed = 4,
    benchmarkReadFailed = 5,
    benchmarkDeleteFailed = 6,
};

constexpr int workFileCount = 10;
constexpr uint32_t workBlockSize = 128;
// The longest work file: ten blocks.
constexpr uint32_t readBufferSize = workFileCount * workBlockSize;
// "BENCHMARK9.txt" and its terminator.
constexpr unsigned workFileNameCapacity = 15;

// Where the next write goes: block `block` (0 to file) of work file `file`.
struct WriteCursor {
    int32_t file;
    int32_t block;
};

// "BENCHMARK<index>.txt" into name (capacity workFileNameCapacity).
void workFileName(char* name, int index);

// Fills length bytes with pseudo-random values, reseeding from the tick count
// first: two fills within one tick give the same bytes.
void fillRandom(uint8_t* buffer, uint32_t length);

// A fresh 128-bit key and block, a full key setup (tables included) and one
// enciphered block. Adds 1 to *count.
void cryptoOperation(int32_t* count);

// One 128-byte block written through and flushed at the cursor. Returns 0 (the
// count and cursor moved on) or 1, 2, 3, 4 (neither changed).
uint16_t writeOperation(int32_t* count, WriteCursor* cursor);

// Opens work file *readIndex, reads it whole (up to (index + 1) blocks) and
// closes it. Returns 0 (count and index moved on), 3 or 5 (neither changed).
uint16_t readOperation(int32_t* count, int32_t* readIndex);

// The next block of the 55-write cycle (0,0), (1,0), (1,1), (2,0) ... (9,9).
void advanceWriteCursor(WriteCursor* cursor);

// FlushFileBuffers and CloseHandle: 0, 1 (flush failed) or 2 (close failed).
uint16_t flushAndClose(platform::FileHandle file);

// Creates (or opens as they are) the ten work files: 0 or 3.
uint16_t createWorkFiles();

// Overwrites the file with zero bytes to its whole length, then deletes it.
// Nonzero on success; a missing file counts as deleted.
int wipeAndDelete(const char* name);

// wipeAndDelete for the ten work files in order: 0, or 6 when any of them
// failed (those stay; the last error is that of the first failure).
uint16_t deleteWorkFiles();
