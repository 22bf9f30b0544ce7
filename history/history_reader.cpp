// The history file reader. Everything works on the reader's one record
// buffer: nothing is allocated per record, and a damaged file only ends the walk.
#include "history/history_reader.h"

#include <cstring>

namespace {

void recordChanged(HistoryReader& reader) {
    if (++reader.recordGeneration == 0) reader.recordGeneration = 1;
}

struct Element {
    uint16_t tag;
    uint16_t length;
    const uint8_t* value;
    const uint8_t* first;
};

// One element from at, with left bytes there; on success at and left are
// past it (or at its value with skipValue). Inline, since the index pass runs
// it for every element of every record.
inline int16_t parseElement(const uint8_t*& at, uint32_t& left, bool skipValue, Element& found) {
    while (left > 0 && (*at == 0x00 || *at == 0xFF)) {
        ++at;
        --left;
    }
    if (left == 0) return historyNotFound;

    found.first = at;
    found.tag = *at++;
    --left;
    if ((found.tag & 0x1F) == 0x1F) {
        if (left == 0) return historyTruncated;
        found.tag = static_cast<uint16_t>(found.tag << 8 | *at++);
        --left;
    }

    if (left == 0) return historyTruncated;
    const uint8_t lengthByte = *at++;
    --left;
    uint32_t length = lengthByte;
    if (lengthByte >= 0x80) {
        length = 0;
        for (int k = lengthByte & 0x7F; k > 0; --k) {
            // Checked before each shift, so the length never passes 32767.
            if (length > 127) return historyTooLong;
            if (left == 0) return historyTruncated;
            length = length << 8 | *at++;
            --left;
        }
    }
    found.length = static_cast<uint16_t>(length);
    found.value = nullptr;
    if (!skipValue) {
        if (left < length) return historyTruncated;
        found.value = at;
        at += length;
        left -= length;
    }
    return historyOk;
}

void buildIndex(HistoryReader& reader) {
    const uint8_t* const recordData = reader.recordData;
    HistoryReader::IndexSlot* const indexSlots = reader.indexSlots;
    if (++reader.indexStamp == 0) {
        // Stamps wrapped: old slots could look valid again.
        for (HistoryReader::IndexSlot& slot : reader.indexSlots) slot.stamp = 0;
        reader.indexStamp = 1;
    }
    const uint32_t indexStamp = reader.indexStamp;
    reader.indexedGeneration = reader.recordGeneration;
    const uint8_t* at = recordData;
    uint32_t left = reader.recordLength;
    for (;;) {
        Element found;
        // Most elements have a one-byte tag and a one-byte length; take those
        // here, the rest by the full rules.
        if (left >= 2 && *at != 0x00 && *at != 0xFF && (*at & 0x1F) != 0x1F && at[1] < 0x80 &&
            at[1] <= left - 2) {
            found.tag = at[0];
            found.length = at[1];
            found.value = at + 2;
            at += 2 + found.length;
            left -= 2u + found.length;
            if (indexSlots[found.tag].stamp != indexStamp) {
                indexSlots[found.tag] = {
                    indexStamp, static_cast<uint16_t>(found.value - recordData), found.length};
            }
            continue;
        }
        const int16_t result = parseElement(at, left, false, found);
        if (result != historyOk) {
            reader.indexEnd = result;
            return;
        }
        if (found.tag < 256 && indexSlots[found.tag].stamp != indexStamp) {
            indexSlots[found.tag] = {indexStamp, static_cast<uint16_t>(found.value - recordData),
                                     found.length};
        }
    }
}

int16_t scanElement(const HistoryReader& reader, uint16_t tag, unsigned occurrence,
                    uint16_t* length, const uint8_t** value) {
    const uint8_t* cursor = reader.recordData;
    uint32_t remaining = reader.recordLength;
    unsigned passed = 0;
    for (;;) {
        uint16_t foundTag = 0;
        uint16_t foundLength = 0;
        const uint8_t* foundValue = nullptr;
        const int16_t result =
            nextElement(&cursor, &remaining, false, &foundTag, &foundLength, &foundValue, nullptr);
        if (result != historyOk) return result;
        if (foundTag != tag) continue;
        if (passed++ < occurrence) continue;
        if (length) *length = foundLength;
        if (value) *value = foundValue;
        return historyOk;
    }
}

// Read-ahead over the history file. Record by record, the walk would cost a
// positioning and two reads each, which is most of an export's time; instead
// a window of the file is read at once. The walk goes from the newest record
// down, so a refill takes the bytes below the wanted place too, and a full
// record above it. The history file is held without sharing for the whole
// walk, so what the window holds cannot go stale.
constexpr uint32_t windowCapacity = 128 * 1024;
constexpr uint32_t largestRecord = historyHeaderSize + historyRecordCapacity;

void openWindow(HistoryReader& reader, platform::FileHandle file) {
    reader.windowFile = file;
    reader.windowStart = 0;
    reader.windowSize = 0;
}

// Reads count bytes at offset (count at most one record): false when
// positioning there fails or fewer bytes are there, as with a positioning and
// a read of the file itself.
bool readAt(HistoryReader& reader, uint32_t offset, void* buffer, uint32_t count) {
    // Offsets from 2^31 on are negative distances, which positioning refuses.
    if (offset > 0x7FFFFFFFu) return false;
    const uint32_t end = offset + count;
    if (offset < reader.windowStart || end > reader.windowStart + reader.windowSize) {
        const uint32_t wantedEnd = offset + (count > largestRecord ? count : largestRecord);
        const uint32_t start = wantedEnd > windowCapacity ? wantedEnd - windowCapacity : 0;
        reader.windowSize = 0;
        if (platform::setFilePointer(reader.windowFile, static_cast<int32_t>(start),
                                     platform::fileBegin) != start)
            return false;
        // Taken at the first walk, so a reader that only looks at records
        // never holds the window.
        reader.windowBytes.resize(windowCapacity);
        uint32_t done = 0;
        if (!platform::readFile(reader.windowFile, reader.windowBytes.data(), windowCapacity,
                                &done))
            return false;
        reader.windowStart = start;
        reader.windowSize = done;
        // What the file lacks stays lacking: the read stopped at its end.
        if (end > start + done) return false;
    }
    std::memcpy(buffer, reader.windowBytes.data() + (offset - reader.windowStart), count);
    return true;
}

// atoi on a two-character group: blanks, a sign, then the leading digits.
int groupNumber(const char* group) {
    int i = 0;
    while (i < 2 && (group[i] == ' ' || (group[i] >= '\t' && group[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < 2 && (group[i] == '+' || group[i] == '-')) negative = group[i++] == '-';
    int number = 0;
    for (; i < 2 && group[i] >= '0' && group[i] <= '9'; ++i) number = number * 10 + group[i] - '0';
    return negative ? -number : number;
}

}  // namespace

HistoryReader::HistoryReader(ElementIndexing chosen) : indexing(chosen) {}

const uint8_t* currentRecordData(const HistoryReader& reader) {
    return reader.recordData;
}

uint16_t currentRecordLength(const HistoryReader& reader) {
    return reader.recordLength;
}

void loadCurrentRecord(HistoryReader& reader, const uint8_t* data, size_t length) {
    if (length > historyRecordCapacity) length = historyRecordCapacity;
    for (size_t i = 0; i < length; ++i) reader.recordData[i] = data[i];
    reader.recordLength = static_cast<uint16_t>(length);
    recordChanged(reader);
}

HistoryWalkOutcome walkHistoryFile(HistoryReader& reader, platform::FileHandle file,
                                   unsigned terminal, HistoryRecordAction action, void* context) {
    HistoryWalkOutcome outcome{0, false, 0, "fim da cadeia"};
    auto damage = [&outcome](uint32_t offset, const char* why) {
        outcome.damaged = true;
        outcome.damagedOffset = offset;
        outcome.why = why;
        return outcome;
    };
    openWindow(reader, file);
    uint8_t header[historyHeaderSize];
    uint32_t previous = 0xFFFFFFFFu;
    if (!readAt(reader, 0, header, historyHeaderSize))
        return damage(0,
                      "cabe\xE7"
                      "alho do arquivo incompleto");
    uint32_t next = historyLink(header);
    for (;;) {
        // Strictly falling offsets: the walk cannot loop and always ends.
        if (next >= previous) return outcome;
        previous = next;
        if (!readAt(reader, next, header, historyHeaderSize))
            return damage(next,
                          "cabe\xE7"
                          "alho de registro fora do arquivo");
        int32_t length = historyDataLength(header);
        if (length <= 0) return damage(next, "tamanho de registro inv\xE1lido");
        if (length > historyRecordCapacity) length = historyRecordCapacity;
        reader.recordLength = 0;
        recordChanged(reader);
        if (!readAt(reader, next + historyHeaderSize, reader.recordData,
                    static_cast<uint32_t>(length)))
            return damage(next, "registro cortado");
        reader.recordLength = static_cast<uint16_t>(length);
        action(context, header, terminal);
        ++outcome.records;
        next = historyLink(header);
    }
}

int16_t nextElement(const uint8_t** cursor, uint32_t* remaining, bool skipValue, uint16_t* tag,
                    uint16_t* length, const uint8_t** value, const uint8_t** tagStart) {
    const uint8_t* at = *cursor;
    uint32_t left = *remaining;
    Element found;
    const int16_t result = parseElement(at, left, skipValue, found);
    if (result != historyOk) return result;
    if (tag) *tag = found.tag;
    if (length) *length = found.length;
    if (value && !skipValue) *value = found.value;
    if (tagStart) *tagStart = found.first;
    *cursor = at;
    *remaining = left;
    return historyOk;
}

int16_t findElementOutOfIndex(HistoryReader& reader, uint16_t tag, unsigned occurrence,
                              uint16_t* length, const uint8_t** value) {
    // The index holds first occurrences of one-byte tags only; the rest scan.
    if (reader.indexing == ElementIndexing::off || occurrence != 0 || tag >= 256)
        return scanElement(reader, tag, occurrence, length, value);
    if (reader.indexedGeneration != reader.recordGeneration) buildIndex(reader);
    return findElement(reader, tag, 0, length, value);
}

int16_t readText(HistoryReader& reader, uint16_t tag, char* buffer, int capacity) {
    uint16_t length = 0;
    const uint8_t* value = nullptr;
    const int16_t result = findElement(reader, tag, 0, &length, &value);
    if (result != historyOk) return result;
    if (length < capacity) {
        for (uint16_t i = 0; i < length; ++i) buffer[i] = static_cast<char>(value[i]);
        buffer[length] = '\0';
        return historyOk;
    }
    if (capacity < 1) return historyNoCapacity;
    for (int i = 0; i < capacity - 1; ++i) buffer[i] = static_cast<char>(value[i]);
    buffer[capacity - 1] = '\0';
    return historyTextCut;
}

int16_t readDateTime(HistoryReader& reader, uint16_t tag, HistoryDateTime* dateTime) {
    char text[13];
    const int16_t result = readText(reader, tag, text, sizeof text);
    if (result != historyOk) return result;
    int length = 0;
    while (length < 12 && text[length] != '\0') ++length;
    if (length != 12 || text[12] != '\0') return historyTruncated;
    dateTime->years = static_cast<uint8_t>(100 + groupNumber(text));
    dateTime->month = static_cast<uint8_t>(groupNumber(text + 2));
    dateTime->day = static_cast<uint8_t>(groupNumber(text + 4));
    dateTime->hour = static_cast<uint8_t>(groupNumber(text + 6));
    dateTime->minute = static_cast<uint8_t>(groupNumber(text + 8));
    dateTime->second = static_cast<uint8_t>(groupNumber(text + 10));
    return historyOk;
}

int16_t readBytes(HistoryReader& reader, uint16_t tag, uint8_t* buffer, uint16_t capacity,
                  uint16_t* length) {
    uint16_t found = 0;
    const uint8_t* value = nullptr;
    const int16_t result = findElement(reader, tag, 0, &found, &value);
    if (result != historyOk) return result;
    if (found > capacity) return historyTooLong;
    for (uint16_t i = 0; i < found; ++i) buffer[i] = value[i];
    *length = found;
    return historyOk;
}
