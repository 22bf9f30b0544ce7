// Protected setting values: AES-128 blocks, each enciphered by itself under a
// key made of the section name, the key name and machineValue, stored as
// hexadecimal text in the settings file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/aes.h"

// A protected value's hexadecimal text is read with this capacity, so it has
// at most 1,023 digits: 31 whole blocks, that is 496 characters of value.
constexpr size_t protectedTextCapacity = 1024;
constexpr size_t maximumProtectedLength = (protectedTextCapacity - 1) / 32 * 16;

void readProtectedSetting(const char* section, const char* key, const char* defaultValue,
                          int16_t capacity, char* output);
void buildSettingKey(const char* section, const char* key, AesContext* context);
bool decipherSettingValue(const char* section, const char* key, const char* hexText,
                          int16_t capacity, char* output);
bool hexNibble(char c, uint8_t* byte);
bool hasNoControlCharacters(const char* text);
