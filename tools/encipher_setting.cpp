// Prints the hexadecimal text of a protected setting for a machine:
//   encipher_setting <section> <key> <value> [volume serial in hex]
// Without a serial, the fallback number of machines whose serial cannot be
// read is used. Section and key are spelled exactly as the program reads them.
#include <cstdio>
#include <cstdlib>

#include "settings/protected.h"
#include "settings/settings.h"
#include "tools/setting_cipher.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s <section> <key> <value> [volume serial, hexadecimal]\n",
                     argv[0]);
        return 2;
    }
    uint32_t serial = fallbackVolumeSerial;
    if (argc == 5) {
        char* end = nullptr;
        unsigned long value = std::strtoul(argv[4], &end, 16);
        if (!*argv[4] || *end || value > 0xFFFFFFFFul) {
            std::fprintf(stderr, "not a hexadecimal serial: %s\n", argv[4]);
            return 2;
        }
        serial = static_cast<uint32_t>(value);
    }
    char hex[2 * maximumProtectedLength + 1];
    if (!encipherSettingValue(argv[1], argv[2], argv[3], serial, hex, sizeof hex)) {
        std::fprintf(stderr, "value too long: a protected setting holds at most %u characters\n",
                     static_cast<unsigned>(maximumProtectedLength));
        return 2;
    }
    std::printf("%s\n", hex);
    return 0;
}
