// A zip file's central directory as stored (zip64 included), and the data of
// one entry, inflated by zlib and checked against its CRC-32. Read by the kit
// itself, not by the archiver that wrote the zip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

struct ZipStoredEntry {
    std::string name;  // the bytes stored; a folder's name ends in "/"
    // UTF-8 when the archiver set bit 11 of the general purpose flags, the
    // OEM code page otherwise (7-Zip on Windows stores a name the OEM code
    // page holds so).
    platform::CodePage page = platform::CodePage::oem;
    uint16_t flags = 0;
    uint16_t method = 0;  // 0 stored, 8 deflated
    uint32_t crc32 = 0;
    uint64_t size = 0;  // uncompressed
    uint64_t compressedSize = 0;
    uint64_t localHeaderOffset = 0;
};

// The entries of a zip file. False when it is no readable zip.
bool readZipStoredEntries(const char* archivePath, std::vector<ZipStoredEntry>* entries);

// Why an entry's data could not be read.
enum class ZipDataError { none, unreadable, encrypted, unknownMethod, damaged, tooLong };

// Gives the entry's data to sink in pieces, never more than its directory
// size; sink returns false to stop (the read then fails with unreadable).
// Memory stays bounded whatever the entry claims.
using ZipDataSink = bool (*)(void* context, const char* data, size_t size);
ZipDataError readZipEntryData(platform::FileHandle archive, const ZipStoredEntry& entry,
                              ZipDataSink sink, void* context);
