#include "common/clock.h"

#include "platform/platform.h"

// Dates up to 2107 (the last year a zip entry can date) must have a time, on
// every build, the shipped 32-bit one included.
static_assert(sizeof(std::time_t) == 8, "time_t must have 64 bits");

std::time_t systemTime() {
    return std::time(nullptr);
}

std::tm localCalendar(std::time_t t) {
    return platform::localCalendar(t);
}
