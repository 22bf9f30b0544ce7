// Read-only access to the product's settings: its INI file, or the registry
// under a base key. Every read has a default and never fails.
#pragma once

#include <cstdint>

extern char settingsBaseKey[1024];
extern char settingsFilePath[260];
// Derived from the Windows drive's volume serial; mixed into the keys of protected values.
extern uint8_t machineValue[16];

// When the Windows drive's serial cannot be read. Whatever enciphers protected
// values for such a machine must use the same number (tools/encipher_setting).
constexpr uint32_t fallbackVolumeSerial = 0x5A564C47u;

void settingsInit(const char* baseKey, const char* defaultFileName);
void readSetting(const char* section, const char* key, const char* defaultValue, int16_t capacity,
                 bool fromRegistry, char* output);
void readStringSetting(const char* section, const char* key, const char* defaultValue,
                       bool isProtected, int16_t capacity, char* output);
int32_t readIntSetting(const char* section, const char* key, int32_t defaultValue,
                       bool isProtected);
uint32_t windowsVolumeSerial();
// machineValue as it is made from a volume serial number.
void deriveMachineValue(uint32_t serial, uint8_t value[16]);
