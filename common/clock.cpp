#include "common/clock.h"

namespace {
bool timeFixed = false;
std::time_t fixedTime = 0;
}  // namespace

std::time_t currentTime() {
    return timeFixed ? fixedTime : std::time(nullptr);
}

void fixCurrentTime(std::time_t t) {
    timeFixed = true;
    fixedTime = t;
}

void clearFixedTime() {
    timeFixed = false;
}

std::tm localCalendar(std::time_t t) {
    // Single-threaded programs: the C library's static record is copied at once.
    std::tm record = *std::localtime(&t);
    return record;
}
