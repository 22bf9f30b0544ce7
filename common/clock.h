// The wall clock of the programs. Tests fix "today" here; whole-program tests
// use faketime instead.
#pragma once

#include <ctime>

// Where a program takes "now" from; tests give their own.
using TimeSource = std::time_t (*)();

// The system's clock, as it is.
std::time_t systemTime();

// The packer's clock: the system's, unless fixCurrentTime has fixed it.
std::time_t currentTime();

// From now on currentTime() gives t. clearFixedTime() returns to the real clock.
void fixCurrentTime(std::time_t t);
void clearFixedTime();

// Local time of t as the C library's broken-down record.
std::tm localCalendar(std::time_t t);
