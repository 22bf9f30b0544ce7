// The wall clock of the programs. Tests fix "today" here; whole-program tests
// use faketime instead.
#pragma once

#include <ctime>

std::time_t currentTime();

// From now on currentTime() gives t. clearFixedTime() returns to the real clock.
void fixCurrentTime(std::time_t t);
void clearFixedTime();

// Local time of t as the C library's broken-down record.
std::tm localCalendar(std::time_t t);
