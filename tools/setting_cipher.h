// The inverse of reading a protected setting: enciphers a value for a section,
// key and volume serial and gives the hexadecimal text to put in the INI file.
// For tests, the sample machine and support staff; not shipped.
#pragma once

#include <cstddef>
#include <cstdint>

// False when the result does not fit hexCapacity (two digits per byte and a
// terminator) or the value is longer than the maximumProtectedLength (496)
// bytes that a settings read can deliver back.
bool encipherSettingValue(const char* section, const char* key, const char* value, uint32_t serial,
                          char* hex, size_t hexCapacity);
