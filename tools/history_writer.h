// Building terminal history files for tests, fixtures and benchmarks: record
// headers, tag-length-value elements, records chained the way the packer's
// walk follows them, and the damage a real file may carry.
//
// Not shipped. Files come back as byte strings; the caller writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace historywriter {

// The tag's bytes: one byte up to 0xFF, else two (high byte first). A two-byte
// tag is only read back as one when its first byte has the low five bits set.
std::string tagBytes(uint16_t tag);

// The length's bytes: one byte below 0x80; else 0x80 + k and k bytes, most
// significant first. longFormBytes >= 0 forces the long form with that k
// (leading zero bytes included; k = 0 encodes length 0).
std::string lengthBytes(uint32_t length, int longFormBytes = -1);

std::string element(uint16_t tag, const std::string& value, int longFormBytes = -1);
// A number in width bytes, most significant first (0: as few as needed, at
// least one).
std::string numberElement(uint16_t tag, uint32_t value, int width = 0);

struct Record {
    uint8_t networkIndex = 0;
    uint8_t status = 1;
    std::string data;
    // The header's data-length field; data.size() when not given. Raw 16 bits,
    // so 0x8000 and above can be written.
    std::optional<uint16_t> dataLength;
    // The header's link; chained to the record before when not given.
    std::optional<uint32_t> link;
};

std::string recordHeader(uint8_t networkIndex, uint8_t status, uint32_t link, uint16_t dataLength);
std::string fileHeader(uint32_t link);

// The file header, then the records in the given order. The file header links
// to the last record, each record to the one before it and the first record to
// itself, so the walk meets them last to first and ends after the first.
// offsets, when given, receives each record header's offset.
std::string historyFile(const std::vector<Record>& records,
                        std::vector<uint32_t>* offsets = nullptr);

// Damage to a laid-out file: a header's link or data-length field, by the
// header's offset (0 is the file header).
void setLink(std::string* file, uint32_t headerOffset, uint32_t link);
void setDataLength(std::string* file, uint32_t headerOffset, uint16_t dataLength);

// A transaction record as a server keeps it: 30 to 40 elements (the fields the
// export reads, a few of them left out, and some tags it does not read), the
// same for the same seed.
Record realisticRecord(uint32_t seed);
// The same record with its date and time (tag 69, "YYMMDDhhmmss") given
// rather than drawn.
Record realisticRecord(uint32_t seed, const std::string& dateTime);

}  // namespace historywriter
