// CRC-32 as zip archives carry it (zlib's), for the manifest's record of each
// file it names: the archive's own CRC of an entry then proves the file end
// to end.
#pragma once

#include <cstddef>
#include <cstdint>

// The CRC-32 of data that follows the bytes crc was taken over (0 to begin).
uint32_t crc32Continued(uint32_t crc, const void* data, size_t size);

// A file's CRC-32 and size as read once, from its start to its end, opened
// while others may read and write it. False with the last error set when it
// cannot be opened or read.
bool fileCrc32(const char* path, uint32_t* crc, uint64_t* size);
