/*
 * Computes zlib's CRC-32 over bytes in memory or over a whole file. The file is read in 64 KiB
 * pieces, each continuing the CRC of those before it, so memory use does not grow with file size.
 */
#include "common/file_crc.h"

#include <zlib.h>

#include <memory>

#include "platform/platform.h"

// With size 0 the loop is skipped and crc comes back unchanged.
uint32_t crc32Continued(uint32_t crc, const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    uLong value = crc;
    // zlib takes a 32-bit count; a larger piece goes in parts.
    while (size > 0) {
        const uInt part = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
        value = crc32(value, bytes, part);
        bytes += part;
        size -= part;
    }
    return static_cast<uint32_t>(value);
}

// The outputs are written only after the last read succeeds; on failure they keep their old
// values.
bool fileCrc32(const char* path, uint32_t* crc, uint64_t* size) {
    platform::UniqueFile file(platform::createFile(path, platform::genericRead,
                                                   platform::shareRead | platform::shareWrite,
                                                   platform::openExisting, 0));
    if (!file) return false;
    constexpr uint32_t pieceSize = 65536;
    std::unique_ptr<char[]> piece(new char[pieceSize]);
    uint32_t value = 0;
    uint64_t total = 0;
    for (;;) {
        uint32_t got = 0;
        if (!platform::readFile(file.get(), piece.get(), pieceSize, &got)) return false;
        // A successful read of no bytes is the end; an empty file gives CRC 0 and size 0.
        if (got == 0) break;
        value = crc32Continued(value, piece.get(), got);
        total += got;
    }
    *crc = value;
    *size = total;
    return true;
}
