// The wall clock of the programs. Each program takes "now" from a TimeSource
// its main gives (systemTime); tests give their own, and whole-program tests
// use faketime instead.
#pragma once

#include <ctime>

// Where a program takes "now" from; tests give their own.
using TimeSource = std::time_t (*)();

// The system's clock, as it is.
std::time_t systemTime();

// Local time of t as the C library's broken-down record.
std::tm localCalendar(std::time_t t);
