/*
 * Serves settings from an INI file or the registry. settingsInit must come first: it stores the
 * base key, uses it to look up the INI path in the registry, and derives machineValue for
 * protected values. readIntSetting goes through readStringSetting, which picks readSetting or
 * readProtectedSetting; the latter comes back to readSetting for its raw text. The three globals
 * carry this state, and only settingsInit sets them here.
 */
#include "settings/settings.h"

#include <climits>
#include <cstdlib>

#include "common/bounded.h"
#include "platform/platform.h"
#include "settings/protected.h"

char settingsBaseKey[1024];
char settingsFilePath[260];
uint8_t machineValue[16];

namespace {

constexpr unsigned baseKeyCapacity = 1024;

size_t textLength(const char* text) {
    size_t length = 0;
    while (text[length]) ++length;
    return length;
}

void useDefault(const char* defaultValue, int16_t capacity, char* output) {
    size_t size = static_cast<size_t>(capacity);
    copyBoundedCount(output, size, defaultValue, size);
}

// On false, output may already hold bytes of a refused value, so the caller has to overwrite it,
// as readSetting does.
bool readRegistrySetting(const char* section, const char* key, int16_t capacity, char* output) {
    if (!section) section = "";
    // Counts the backslash, and by using >= the terminator as well. A path of 1023 characters is
    // the longest accepted; a longer one is refused rather than cut, which could name another key.
    if (textLength(settingsBaseKey) + textLength(section) + 1 >= baseKeyCapacity) return false;
    char keyPath[baseKeyCapacity];
    copyBounded(keyPath, baseKeyCapacity, settingsBaseKey);
    if (*section) {
        appendBounded(keyPath, baseKeyCapacity, "\\");
        appendBounded(keyPath, baseKeyCapacity, section);
    }
    uint32_t type = 0;
    uint32_t size = static_cast<uint32_t>(capacity);
    if (platform::readRegistryValue(platform::RegistryRoot::localMachine, keyPath, key, &type,
                                    output, &size) != 0 ||
        type != platform::regSz)
        return false;
    // A text stored without its terminator: terminated after its bytes when
    // there is room, refused when it fills the buffer to the last byte.
    if (size < static_cast<uint32_t>(capacity)) {
        output[size] = '\0';
        return true;
    }
    // Reached when the value takes the whole buffer: 259 characters and their terminator in 260
    // bytes pass, 260 characters do not.
    return output[capacity - 1] == '\0';
}

}  // namespace

void settingsInit(const char* baseKey, const char* defaultFileName) {
    if (baseKey && textLength(baseKey) < baseKeyCapacity)
        copyBounded(settingsBaseKey, baseKeyCapacity, baseKey);
    else
        settingsBaseKey[0] = '\0';
    // Needs settingsBaseKey in place already. It reads from the registry because the INI path is
    // what is being looked up.
    readSetting(nullptr, "IniFile", defaultFileName, sizeof settingsFilePath, true,
                settingsFilePath);
    deriveMachineValue(windowsVolumeSerial(), machineValue);
}

// The serial goes in twice, lowest byte first and then its top three bytes highest first.
// 0x1234ABCD gives CD AB 34 12 at 4 to 7 and 12 34 AB at 9 to 11. Enciphered values depend on
// these positions.
void deriveMachineValue(uint32_t serial, uint8_t value[16]) {
    for (int i = 0; i < 16; ++i) value[i] = 0;
    value[4] = static_cast<uint8_t>(serial);
    value[5] = static_cast<uint8_t>(serial >> 8);
    value[6] = static_cast<uint8_t>(serial >> 16);
    value[7] = static_cast<uint8_t>(serial >> 24);
    value[9] = static_cast<uint8_t>(serial >> 24);
    value[10] = static_cast<uint8_t>(serial >> 16);
    value[11] = static_cast<uint8_t>(serial >> 8);
}

void readSetting(const char* section, const char* key, const char* defaultValue, int16_t capacity,
                 bool fromRegistry, char* output) {
    if (capacity < 1) return;
    if (!fromRegistry) {
        platform::readProfileString(section, key, defaultValue, output,
                                    static_cast<uint32_t>(capacity), settingsFilePath);
        return;
    }
    if (!readRegistrySetting(section, key, capacity, output))
        useDefault(defaultValue, capacity, output);
}

void readStringSetting(const char* section, const char* key, const char* defaultValue,
                       bool isProtected, int16_t capacity, char* output) {
    if (isProtected)
        readProtectedSetting(section, key, defaultValue, capacity, output);
    else
        readSetting(section, key, defaultValue, capacity, false, output);
}

int32_t readIntSetting(const char* section, const char* key, int32_t defaultValue,
                       bool isProtected) {
    // Holds 19 characters and a terminator; a protected value must fit in one block, which needs
    // 17 bytes.
    char text[20];
    readStringSetting(section, key, "", isProtected, sizeof text, text);
    // Only empty text gives the default; text without leading digits, such as "abc", gives 0.
    if (text[0] == '\0') return defaultValue;
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

uint32_t windowsVolumeSerial() {
    char directory[260];
    uint32_t length = platform::windowsDirectory(directory, sizeof directory);
    // A path with no drive letter, such as a network path, has no drive root to ask about.
    if (length == 0 || length >= sizeof directory || directory[1] != ':')
        return fallbackVolumeSerial;
    // Cuts "C:\\Windows" down to the root "C:\\", whose volume is then asked for its serial.
    directory[3] = '\0';
    uint32_t serial = 0;
    if (!platform::volumeSerialNumber(directory, &serial)) return fallbackVolumeSerial;
    return serial;
}
