/*
 * Encodes tag-length-value elements, joins them into a record's data and lays the records out
 * behind 24-byte headers in one string. Numbers inside elements go most significant byte first,
 * while the header fields are little-endian. historyFile links the records as it appends them and
 * fills in the file header's link last, through the same setLink that callers use on a finished
 * file. Realistic records draw their values from one generator seeded per record, so the draws are
 * part of the output: adding or removing one changes the values drawn after it.
 */
#include "tools/history_writer.h"

#include <cstdio>

namespace historywriter {

namespace {

// Overwrites bytes in place, so the string must already reach at + width; width is at most 4, the
// size of value.
void putLittleEndian(std::string* bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) (*bytes)[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// xorshift32: cheap, and the same sequence on every build.
struct Random {
    // Must not be zero: the shifts and xors would then give zero forever.
    uint32_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // From 0 to limit - 1; limit must not be zero.
    uint32_t below(uint32_t limit) { return next() % limit; }
};

std::string digits(Random* random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random->below(10));
    return text;
}

// The remainder keeps the text at two digits, which is what the three-byte buffer holds.
std::string twoDigits(uint32_t value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02u", value % 100);
    return text;
}

// Twelve digits, YYMMDDhhmmss, with years 15 to 24. Days stop at 28 so that the date exists in any
// month.
std::string dateTimeText(Random* random) {
    return twoDigits(15 + random->below(10)) + twoDigits(1 + random->below(12)) +
           twoDigits(1 + random->below(28)) + twoDigits(random->below(24)) +
           twoDigits(random->below(60)) + twoDigits(random->below(60));
}

std::string amountText(Random* random) {
    // Most sales are small; the leading zeros are what real files hold.
    return "0000" + twoDigits(random->below(3)) + digits(random, 6);
}

}  // namespace

std::string tagBytes(uint16_t tag) {
    if (tag <= 0xFF) return std::string(1, static_cast<char>(tag));
    return std::string{static_cast<char>(tag >> 8), static_cast<char>(tag & 0xFF)};
}

std::string lengthBytes(uint32_t length, int longFormBytes) {
    if (longFormBytes < 0) {
        if (length < 0x80) return std::string(1, static_cast<char>(length));
        longFormBytes = 0;
        // Counts the significant bytes: 200 needs one and gives 81 C8, 300 needs two and gives 82
        // 01 2C.
        for (uint32_t rest = length; rest != 0; rest >>= 8) ++longFormBytes;
    }
    std::string bytes(1, static_cast<char>(0x80 | longFormBytes));
    // Places above the fourth byte are written as zero, since shifting a 32-bit value by 32 or
    // more is undefined.
    for (int i = longFormBytes - 1; i >= 0; --i)
        bytes += static_cast<char>(i < 4 ? length >> (8 * i) & 0xFF : 0);
    return bytes;
}

std::string element(uint16_t tag, const std::string& value, int longFormBytes) {
    return tagBytes(tag) + lengthBytes(static_cast<uint32_t>(value.size()), longFormBytes) + value;
}

std::string numberElement(uint16_t tag, uint32_t value, int width) {
    if (width <= 0) {
        width = 1;
        while (width < 4 && value >> (8 * width) != 0) ++width;
    }
    std::string bytes;
    for (int i = width - 1; i >= 0; --i) bytes += static_cast<char>(i < 4 ? value >> (8 * i) : 0);
    return element(tag, bytes);
}

// Bytes not set here stay zero. The link takes bytes 16 to 19 and the data length bytes 20 and 21,
// the places setLink and setDataLength overwrite.
std::string recordHeader(uint8_t networkIndex, uint8_t status, uint32_t link, uint16_t dataLength) {
    std::string header(24, '\0');
    header[0] = static_cast<char>(networkIndex);
    header[2] = static_cast<char>(status);
    putLittleEndian(&header, 16, link, 4);
    putLittleEndian(&header, 20, dataLength, 2);
    return header;
}

std::string fileHeader(uint32_t link) {
    return recordHeader(0, 0, link, 0);
}

std::string historyFile(const std::vector<Record>& records, std::vector<uint32_t>* offsets) {
    std::string file = fileHeader(0);
    uint32_t previous = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& record = records[i];
        const uint32_t offset = static_cast<uint32_t>(file.size());
        // With 10 bytes of data in the first record, its header is at 24 and links to 24; the
        // second header is at 58 and also links to 24, and the file header ends up with 58.
        const uint32_t link = record.link ? *record.link : i == 0 ? offset : previous;
        const uint16_t length =
            record.dataLength ? *record.dataLength : static_cast<uint16_t>(record.data.size());
        file += recordHeader(record.networkIndex, record.status, link, length);
        // The data goes in whole even when the header declares another length, so later offsets
        // follow the real size.
        file += record.data;
        if (offsets) offsets->push_back(offset);
        previous = offset;
    }
    // The last record's offset is known only now; a file without records gets all ones instead.
    setLink(&file, 0, records.empty() ? 0xFFFFFFFFu : previous);
    return file;
}

void setLink(std::string* file, uint32_t headerOffset, uint32_t link) {
    putLittleEndian(file, headerOffset + 16, link, 4);
}

void setDataLength(std::string* file, uint32_t headerOffset, uint16_t dataLength) {
    putLittleEndian(file, headerOffset + 20, dataLength, 2);
}

Record realisticRecord(uint32_t seed) {
    Random random{seed * 2654435761u + 0x9E3779B9u};
    // The multiplication wraps at 32 bits, so some seed can land on zero, where the generator
    // would stick.
    if (random.state == 0) random.state = 1;
    Record record;
    record.networkIndex = static_cast<uint8_t>(random.below(12));
    const uint32_t statusRoll = random.below(20);
    // Rolls 0 to 13 give status 1, about 70% of records; 14 to 19 are kept as the status itself.
    record.status = static_cast<uint8_t>(statusRoll < 14 ? 1 : statusRoll);

    const uint32_t type = random.below(4) == 0 ? 1 + random.below(14) : 1;
    const uint32_t financing = 1 + random.below(5);
    std::string& d = record.data;
    d += element(69, dateTimeText(&random));
    d += numberElement(3, type);
    d += numberElement(70, 1 + random.below(3));
    d += numberElement(71, financing);
    // Between 2 and 11 for financing 2 or 3, otherwise zero, written as a single zero byte.
    d += numberElement(72, financing == 2 || financing == 3 ? 2 + random.below(10) : 0);
    if (financing >= 4) d += element(73, "16" + twoDigits(1 + random.below(12)) + "15");
    d += element(74, random.below(2) ? "MASTERCARD" : "VISA ELECTRON");
    d += numberElement(5, 986, 2);
    d += element(4, amountText(&random));
    d += numberElement(8, random.below(1000000), 4);
    d += numberElement(1, random.below(100000), 4);
    d += element(66, digits(&random, 6));
    d += element(67, digits(&random, 12));
    d += element(68, digits(&random, 6));
    d += element(77, type == 4 ? dateTimeText(&random) : "000000000000");
    d += element(75, type == 4 ? digits(&random, 6) : "000000");
    if (type == 4 || type == 9) d += element(76, digits(&random, 12));
    d += element(79, "PV" + digits(&random, 6));
    // An acquirer's establishment number padded to fifteen digits, as card
    // messages carry it (drawn in fifteen all the same, so the fields after
    // it stay as they were).
    d += element(80, digits(&random, 15).replace(0, 5, "00000"));
    d += element(65, random.below(3) ? "TRANSACAO APROVADA" : "APROVADA " + digits(&random, 6));
    d += element(6, digits(&random, 8));
    d += element(81, amountText(&random));
    if (random.below(4) == 0) d += element(83, amountText(&random));
    if (random.below(4) == 0) d += element(82, amountText(&random));
    d += numberElement(10, random.below(4));
    d += numberElement(18, 1 + random.below(13));
    d += numberElement(11, random.below(2));
    d += element(32, "LOJA " + digits(&random, 3));
    d += element(33, digits(&random, 10));
    if (random.below(2)) d += element(34, "PDV " + digits(&random, 2));
    if (random.below(2)) d += element(35, "OPERADOR " + digits(&random, 4));
    d += element(50, "CH" + digits(&random, 14));
    d += element(58, "EV" + digits(&random, 20));
    d += element(59, digits(&random, 40));
    // Tags the export does not read, some with two-byte tags and long lengths.
    d += element(0x9F02, digits(&random, 12));
    d += element(0x5F2A, std::string("\x09\x86", 2));
    // At 130 to 189 bytes the value passes 0x7F, so its length takes the long form, 0x81 and one
    // byte.
    if (random.below(3) == 0) d += element(0x62, std::string(130 + random.below(60), 'R'));
    for (uint32_t extra = random.below(3); extra > 0; --extra)
        d += element(static_cast<uint16_t>(0x90 + random.below(8)), digits(&random, 8));
    return record;
}

// A text that is not 12 characters long is ignored and the drawn date stays. The replacement has
// the same size, so the length byte still holds, and the other fields match those of the plain
// record for the seed.
Record realisticRecord(uint32_t seed, const std::string& dateTime) {
    Record record = realisticRecord(seed);
    // Tag 69 is the first element: its tag and length bytes, then the text.
    if (dateTime.size() == 12) record.data.replace(2, 12, dateTime);
    return record;
}

}  // namespace historywriter
