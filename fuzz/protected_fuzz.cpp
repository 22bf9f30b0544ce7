// libFuzzer target for protected setting values (settings/protected.cpp):
// arbitrary hexadecimal texts, names and capacities through the decipher
// path, and values through the enciphering tool and back. A deciphered value
// never passes its capacity; every value the tool accepts reads back whole
// from a text a settings read can deliver, and the tool refuses the rest.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/property.h"
#include "settings/protected.h"
#include "settings/settings.h"
#include "tools/setting_cipher.h"

namespace {

constexpr size_t guardBytes = 16;
constexpr char guard = '\x5A';

std::string cText(FuzzedDataProvider& input, size_t most) {
    std::string text = input.ConsumeRandomLengthString(most);
    text.resize(std::strlen(text.c_str()));
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string section = cText(input, 24);
    const std::string key = cText(input, 24);
    const uint32_t serial = input.ConsumeIntegral<uint32_t>();
    deriveMachineValue(serial, machineValue);

    // Any text as the stored value.
    const int16_t capacity = input.ConsumeIntegralInRange<int16_t>(-2, 600);
    const std::string stored = cText(input, 1100);
    std::vector<char> output((capacity > 0 ? capacity : 0) + guardBytes, guard);
    if (decipherSettingValue(section.c_str(), key.c_str(), stored.c_str(), capacity,
                             output.data())) {
        const size_t count = stored.size() / 2;
        check(stored.size() % 32 == 0 && count + 1 <= static_cast<size_t>(capacity));
        check(output[count] == '\0');
    }
    for (size_t i = capacity > 0 ? capacity : 0; i < output.size(); ++i) check(output[i] == guard);

    // A value enciphered by the tool and read back.
    const std::string value = input.ConsumeRemainingBytesAsString().c_str();
    char hex[2 * 512 + 1];
    const bool accepted =
        encipherSettingValue(section.c_str(), key.c_str(), value.c_str(), serial, hex, sizeof hex);
    check(accepted == (value.size() <= maximumProtectedLength));
    if (!accepted) return 0;
    check(std::strlen(hex) < protectedTextCapacity);
    char back[maximumProtectedLength + 1];
    check(decipherSettingValue(section.c_str(), key.c_str(), hex, sizeof back, back));
    check(value == back);
    if (!value.empty() && hasNoControlCharacters(value.c_str()))
        check(hasNoControlCharacters(back));
    return 0;
}
