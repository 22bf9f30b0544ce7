/*
 * Reads settings stored as enciphered hexadecimal text. readProtectedSetting fetches the raw text
 * through readSetting, decipherSettingValue turns it into bytes and deciphers them block by block,
 * and the default replaces whatever fails on the way. The key comes from buildSettingKey, which
 * mixes in the global machineValue, so settingsInit has to run before protected values are read.
 */
#include "settings/protected.h"

#include "common/bounded.h"
#include "settings/settings.h"

namespace {

constexpr size_t maximumBytes = 512;

size_t textLength(const char* text) {
    size_t length = 0;
    while (text[length]) ++length;
    return length;
}

}  // namespace

void buildSettingKey(const char* section, const char* key, AesContext* context) {
    uint8_t front[16] = {};
    uint8_t back[16] = {};
    size_t sectionLength = textLength(section);
    copyBytesBounded(front, sizeof front, section, sectionLength < 16 ? sectionLength : 16);
    size_t keyLength = textLength(key);
    size_t n = keyLength < 16 ? keyLength : 16;
    // The section fills the key from the left and the key name from the right. For section CGR,
    // key CGR_Id and serial 0x1234ABCD, byte 0 is 'C' alone, while byte 10 is 0x34 ^ 'C' = 0x77.
    // Changing this layout makes stored values unreadable.
    copyBytesBounded(back + 16 - n, n, key, n);
    uint8_t keyBytes[16];
    for (int i = 0; i < 16; ++i) keyBytes[i] = (front[i] ^ machineValue[i]) ^ back[i];
    aesSetKey(context, keyBytes, 128);
}

// Replaces the low four bits and keeps the high ones; on a bad digit the byte is left as it was.
bool hexNibble(char c, uint8_t* byte) {
    int value;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else
        return false;
    *byte = static_cast<uint8_t>((*byte & 0xF0) | value);
    return true;
}

bool hasNoControlCharacters(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p < 32) return false;
    return true;
}

bool decipherSettingValue(const char* section, const char* key, const char* hexText,
                          int16_t capacity, char* output) {
    AesContext context;
    buildSettingKey(section, key, &context);
    size_t length = textLength(hexText);
    if (length == 0 || length % 32 != 0) return false;
    size_t count = length / 2;
    if (count > maximumBytes) return false;
    uint8_t bytes[maximumBytes];
    for (size_t i = 0; i < count; ++i) {
        // Cleared first because hexNibble keeps the high half. "7A" goes 0x07, 0x70, 0x7A.
        bytes[i] = 0;
        if (!hexNibble(hexText[2 * i], &bytes[i])) return false;
        bytes[i] = static_cast<uint8_t>(bytes[i] << 4);
        if (!hexNibble(hexText[2 * i + 1], &bytes[i])) return false;
    }
    // Checked before output is touched: the whole deciphered length plus a terminator must fit,
    // zero padding included. A two-character value still needs 17 bytes.
    if (capacity < 0 || static_cast<size_t>(capacity) < count + 1) return false;
    for (size_t block = 0; block < count / 16; ++block)
        aesDecryptBlock(&context, bytes + 16 * block,
                        reinterpret_cast<uint8_t*>(output) + 16 * block);
    output[count] = '\0';
    return true;
}

void readProtectedSetting(const char* section, const char* key, const char* defaultValue,
                          int16_t capacity, char* output) {
    if (capacity < 1) return;
    char raw[protectedTextCapacity];
    readSetting(section, key, "", static_cast<int16_t>(protectedTextCapacity), false, raw);
    // Text with a control character has already been written to output by then; the default below
    // overwrites it.
    if (decipherSettingValue(section, key, raw, capacity, output) && hasNoControlCharacters(output))
        return;
    size_t size = static_cast<size_t>(capacity);
    copyBoundedCount(output, size, defaultValue, size);
}
