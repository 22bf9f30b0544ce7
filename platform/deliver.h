// Inside the platform layer only: a text handed to a caller's buffer by the
// length rule of the Windows calls (length without terminator, or 0 with
// error 122 when it does not fit), the same on both systems.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace platform {

inline uint32_t deliver(const std::string& text, char* buffer, uint32_t size) {
    if (text.size() + 1 > size) {
        setLastError(errorInsufficientBuffer);
        return 0;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<uint32_t>(text.size());
}

}  // namespace platform
