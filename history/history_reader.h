// Reading a terminal's transaction-history file: the chain of 24-byte record
// headers, and the tag-length-value elements of the record being processed.
//
// The walk reads each record's data into one fixed current-record buffer; the
// field readers look at that buffer only. Results are 0 or one of the negative
// codes below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

enum : int16_t {
    historyOk = 0,
    historyNotFound = -2,    // no further element, or the tag is not there
    historyTruncated = -3,   // an element runs past the data; a bad date-time
    historyTooLong = -4,     // a length above 32767; a value longer than the buffer
    historyNoCapacity = -8,  // readText given a capacity below 1
    historyTextCut = -12,    // readText: the text did not fit and was cut
};

constexpr size_t historyHeaderSize = 24;
constexpr uint16_t historyRecordCapacity = 16384;

// Fields of a 24-byte record header (little-endian). The file header uses the
// same place for its link to the first record to read.
inline uint8_t historyNetworkIndex(const uint8_t* header) {
    return header[0];
}
inline uint8_t historyStatusCode(const uint8_t* header) {
    return header[2];
}
inline uint32_t historyLink(const uint8_t* header) {
    return static_cast<uint32_t>(header[16]) | static_cast<uint32_t>(header[17]) << 8 |
           static_cast<uint32_t>(header[18]) << 16 | static_cast<uint32_t>(header[19]) << 24;
}
inline int16_t historyDataLength(const uint8_t* header) {
    return static_cast<int16_t>(static_cast<uint16_t>(header[20] | header[21] << 8));
}

// Whether the first-occurrence lookups use an index of the current record's
// one-byte tags, built by one pass on the first lookup after the record
// changes. The answers are those of the scan from the record's start; off
// gives that scan, for comparison.
enum class ElementIndexing { on, off };

// One reader's state: the record being processed, the tag index over it and
// the read-ahead window over the file being walked. Whoever reads a file or a
// record owns one; the functions below only work on what they are given. The
// members are the reader functions' own.
struct HistoryReader {
    explicit HistoryReader(ElementIndexing indexing = ElementIndexing::on);
    HistoryReader(const HistoryReader&) = delete;
    HistoryReader& operator=(const HistoryReader&) = delete;

    // A slot of the index is valid when its stamp equals indexStamp; the
    // stamps spare clearing 256 slots per record.
    struct IndexSlot {
        uint32_t stamp;
        uint16_t offset;
        uint16_t length;
    };

    uint8_t recordData[historyRecordCapacity];
    uint16_t recordLength = 0;
    // Changes with every record loaded, so the tag index knows when it is stale.
    uint32_t recordGeneration = 1;
    ElementIndexing indexing;
    IndexSlot indexSlots[256] = {};
    uint32_t indexStamp = 0;
    uint32_t indexedGeneration = 0;
    // What the index pass ran into after the last element: the answer for
    // every tag that the index does not hold.
    int16_t indexEnd = historyNotFound;
    // The read-ahead window of the walk: a stretch of the file from start.
    platform::FileHandle windowFile = platform::invalidFile;
    uint32_t windowStart = 0;
    uint32_t windowSize = 0;
    std::vector<uint8_t> windowBytes;
};

// The record being processed: its data and length. Overwritten by every
// record the walk reads; empty until the first.
const uint8_t* currentRecordData(const HistoryReader& reader);
uint16_t currentRecordLength(const HistoryReader& reader);
// Makes data the current record (cut to 16384 bytes), as the walk does.
void loadCurrentRecord(HistoryReader& reader, const uint8_t* data, size_t length);

// Called once per record in the order of the walk; context is the caller's.
using HistoryRecordAction = void (*)(void* context, const uint8_t* header, unsigned terminal);

// How a walk ended: at the end of the chain (a link that does not fall), or
// at damage, with the offset of the header or data that could not be read and
// why (a Windows-1252 text).
struct HistoryWalkOutcome {
    uint32_t records;
    bool damaged;
    uint32_t damagedOffset;
    const char* why;
};

// Walks the chain from the file header's link through records at strictly
// falling offsets, loading each into the current record. Ends quietly at the
// first damage, which the outcome tells. The caller closes the file.
HistoryWalkOutcome walkHistoryFile(HistoryReader& reader, platform::FileHandle file,
                                   unsigned terminal, HistoryRecordAction action, void* context);

// Reads the element at *cursor (after filler bytes 0x00 and 0xFF), with
// *remaining bytes left from there. Every output may be null. With skipValue
// set the cursor stops at the value instead of passing it, and value is not
// given.
int16_t nextElement(const uint8_t** cursor, uint32_t* remaining, bool skipValue, uint16_t* tag,
                    uint16_t* length, const uint8_t** value, const uint8_t** tagStart);

// findElement's way when the current index cannot answer: the scan, or the
// index built for the current record first.
int16_t findElementOutOfIndex(HistoryReader& reader, uint16_t tag, unsigned occurrence,
                              uint16_t* length, const uint8_t** value);

// Finds the given occurrence (0 is the first) of a tag in the current record.
// An export asks some 45 times a record: the index's answer is taken here.
inline int16_t findElement(HistoryReader& reader, uint16_t tag, unsigned occurrence,
                           uint16_t* length, const uint8_t** value) {
    if (reader.indexing == ElementIndexing::off || occurrence != 0 || tag >= 256 ||
        reader.indexedGeneration != reader.recordGeneration)
        return findElementOutOfIndex(reader, tag, occurrence, length, value);
    const HistoryReader::IndexSlot& slot = reader.indexSlots[tag];
    if (slot.stamp != reader.indexStamp) return reader.indexEnd;
    if (length) *length = slot.length;
    if (value) *value = reader.recordData + slot.offset;
    return historyOk;
}

// The readers take the first element with the tag. A number is the value's
// bytes, most significant first; of a longer value only the last four remain.
inline int16_t readNumber(HistoryReader& reader, uint16_t tag, uint32_t* number) {
    uint16_t length = 0;
    const uint8_t* value = nullptr;
    const int16_t result = findElement(reader, tag, 0, &length, &value);
    if (result != historyOk) return result;
    uint32_t n = 0;
    for (uint16_t i = 0; i < length; ++i) n = n << 8 | value[i];
    *number = n;
    return historyOk;
}
int16_t readText(HistoryReader& reader, uint16_t tag, char* buffer, int capacity);

struct HistoryDateTime {
    uint8_t years;  // since 1900
    uint8_t month;  // 1..12
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
};
int16_t readDateTime(HistoryReader& reader, uint16_t tag, HistoryDateTime* dateTime);
// The value without terminator; *length is its byte count.
int16_t readBytes(HistoryReader& reader, uint16_t tag, uint8_t* buffer, uint16_t capacity,
                  uint16_t* length);
