// Reading a terminal's transaction-history file: the chain of 24-byte record
// headers, and the tag-length-value elements of the record being processed.
//
// The walk reads each record's data into one fixed current-record buffer; the
// field readers look at that buffer only. Results are 0 or one of the negative
// codes below.
#pragma once

#include <cstddef>
#include <cstdint>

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

// The record being processed: its data and length. Overwritten by every
// record the walk reads; empty until the first.
const uint8_t* currentRecordData();
uint16_t currentRecordLength();
// Makes data the current record (cut to 16384 bytes), as the walk does.
void loadCurrentRecord(const uint8_t* data, size_t length);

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
HistoryWalkOutcome walkHistoryFile(platform::FileHandle file, unsigned terminal,
                                   HistoryRecordAction action, void* context);

// Reads the element at *cursor (after filler bytes 0x00 and 0xFF), with
// *remaining bytes left from there. Every output may be null. With skipValue
// set the cursor stops at the value instead of passing it, and value is not
// given.
int16_t nextElement(const uint8_t** cursor, uint32_t* remaining, bool skipValue, uint16_t* tag,
                    uint16_t* length, const uint8_t** value, const uint8_t** tagStart);

// Finds the given occurrence (0 is the first) of a tag in the current record.
int16_t findElement(uint16_t tag, unsigned occurrence, uint16_t* length, const uint8_t** value);

// The readers take the first element with the tag.
int16_t readNumber(uint16_t tag, uint32_t* number);
int16_t readText(uint16_t tag, char* buffer, int capacity);

struct HistoryDateTime {
    uint8_t years;  // since 1900
    uint8_t month;  // 1..12
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
};
int16_t readDateTime(uint16_t tag, HistoryDateTime* dateTime);
// The value without terminator; *length is its byte count.
int16_t readBytes(uint16_t tag, uint8_t* buffer, uint16_t capacity, uint16_t* length);

// The first-occurrence lookups use an index of the current record's one-byte
// tags, built by one pass on the first lookup after the record changes. The
// answers are those of the scan from the record's start; switching the index
// off gives that scan, for comparison.
void setElementIndexing(bool enabled);
