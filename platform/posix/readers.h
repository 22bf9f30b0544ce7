// The POSIX layer's readers of outside text, reachable without a file: the
// file functions read the file and call these, and the fuzz targets call them
// directly. Shared by the POSIX sources of the platform layer and their tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform::posix {

// readProfileString on the bytes of a settings file that exists (UTF-8 and
// UTF-16 files with a byte order mark included).
uint32_t profileStringFromText(std::string_view fileText, const char* section, const char* key,
                               const char* defaultValue, char* buffer, uint32_t size);

// readRegistryValue on hive texts, the contents of system.reg and user.reg;
// nullptr stands for a missing file.
struct HiveTexts {
    const std::string* machine = nullptr;
    const std::string* user = nullptr;
};
uint32_t registryValueFromText(const HiveTexts& hives, RegistryRoot root, const char* keyPath,
                               const char* valueName, uint32_t* type, void* data, uint32_t* size);

// The text values (REG_SZ, REG_EXPAND_SZ) of one key of the prefix's hives,
// as Windows-1252 texts in the order the hive holds them; none when the key is
// missing. programs32 reads as a 32-bit program does; native as Wine itself
// reads the keys it builds a program's environment from.
enum class RegistryView { programs32, native };
struct RegistryText {
    std::string name;
    uint32_t type;
    std::string text;
};
std::vector<RegistryText> registryTexts(RegistryRoot root, const char* keyPath, RegistryView view);

}  // namespace platform::posix
