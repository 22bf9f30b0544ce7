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
    // What the row says of the system that made it: the high byte of
    // "version made by" says how externalAttributes reads (3: a Unix mode in
    // its high 16 bits; 0, 10, 14: DOS attributes in its low byte).
    uint16_t madeBy = 0;
    uint32_t externalAttributes = 0;
    std::string comment;
    // The UTF-8 name of an Info-ZIP Unicode path extra field, which an
    // unpacker may use in place of name; empty when there is none.
    std::string unicodeName;
};

// The most bytes of a central directory that are read: nothing the kit
// writes comes near (a 100,000-file bundle's is about 10 MB).
constexpr uint64_t zipDirectoryMostBytes = 64ull << 20;

// A zip's directory and where its parts lie: the rows from directoryOffset
// for directorySize bytes, then the end records from endOffset (the zip64
// record when there is one) to the end record at endRecordOffset, whose 22
// bytes and the zip comment should end the file.
struct ZipDirectory {
    std::vector<ZipStoredEntry> entries;
    std::string comment;
    uint64_t fileSize = 0;
    uint64_t directoryOffset = 0, directorySize = 0;
    uint64_t endOffset = 0, endRecordOffset = 0;
};

enum class ZipDirectoryReading { read, notZip, tooLarge };
ZipDirectoryReading readZipDirectory(platform::FileHandle file, ZipDirectory* directory);

// The entries of a zip file. False when it is no readable zip.
bool readZipStoredEntries(const char* archivePath, std::vector<ZipStoredEntry>* entries);

// An entry's local header as stored; zip64 when it holds a zip64 extra field
// (its sizes are then taken from it), which also sets the descriptor's form.
struct ZipLocalHeader {
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc32 = 0;
    uint64_t size = 0, compressedSize = 0;
    std::string name;
    std::string unicodeName;
    uint64_t dataOffset = 0;  // where the entry's data begins
    bool zip64 = false;
};
// False when no local header begins at offset.
bool readZipLocalHeader(platform::FileHandle archive, uint64_t offset, ZipLocalHeader* header);

// The data descriptor that follows an entry's data when bit 3 of its flags is
// set: its values and its length (with or without its signature).
struct ZipDescriptor {
    uint32_t crc32 = 0;
    uint64_t size = 0, compressedSize = 0;
    uint64_t length = 0;
};
bool readZipDescriptor(platform::FileHandle archive, uint64_t offset, bool zip64,
                       ZipDescriptor* descriptor);

// Why an entry's data could not be read.
enum class ZipDataError { none, unreadable, encrypted, unknownMethod, damaged, tooLong };

// Gives the entry's data to sink in pieces, never more than its directory
// size; sink returns false to stop (the read then fails with unreadable).
// Memory stays bounded whatever the entry claims.
using ZipDataSink = bool (*)(void* context, const char* data, size_t size);
ZipDataError readZipEntryData(platform::FileHandle archive, const ZipStoredEntry& entry,
                              ZipDataSink sink, void* context);
