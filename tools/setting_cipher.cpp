/*
 * Enciphers a short text into hexadecimal digits, block by block, under a key built for the
 * section, key name and volume serial. The text is first padded with zeros to whole 16-byte
 * blocks: 17 characters become 32 bytes and need room for 65 characters.
 */
#include "tools/setting_cipher.h"

#include <cstring>

#include "crypto/aes.h"
#include "settings/protected.h"
#include "settings/settings.h"

bool encipherSettingValue(const char* section, const char* key, const char* value, uint32_t serial,
                          char* hex, size_t hexCapacity) {
    size_t length = std::strlen(value);
    if (length > maximumProtectedLength) return false;
    // Whole blocks; a text shorter than its blocks is followed by a zero byte.
    size_t bytes = (length + 15) / 16 * 16;
    if (bytes == 0) bytes = 16;
    if (hexCapacity < bytes * 2 + 1) return false;
    uint8_t clear[maximumProtectedLength] = {};
    std::memcpy(clear, value, length);

    // buildSettingKey takes no serial, so the shared machineValue holds this serial's value while
    // the key is built; the earlier value is put back afterwards.
    uint8_t saved[16];
    std::memcpy(saved, machineValue, sizeof saved);
    deriveMachineValue(serial, machineValue);
    AesContext context;
    buildSettingKey(section, key, &context);
    std::memcpy(machineValue, saved, sizeof saved);

    static const char digits[] = "0123456789ABCDEF";
    for (size_t block = 0; block < bytes; block += 16) {
        uint8_t out[16];
        aesEncryptBlock(&context, clear + block, out);
        for (int i = 0; i < 16; ++i) {
            hex[2 * (block + i)] = digits[out[i] >> 4];
            hex[2 * (block + i) + 1] = digits[out[i] & 15];
        }
    }
    hex[bytes * 2] = '\0';
    return true;
}
