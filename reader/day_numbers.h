// Calendar days counted as numbers, so that the reader steps through a
// period's days without the local clock (which repeats or skips a day where
// daylight saving time changes at midnight).
#pragma once

#include <cstdint>
#include <string>

struct ReaderDay {
    int year = 0;   // full year
    int month = 0;  // 1..12
    int day = 0;    // 1..31
};

// Days since 1 January 1970 of a real calendar day (proleptic Gregorian).
int64_t readerDayNumber(const ReaderDay& day);
ReaderDay readerDayOf(int64_t number);
// Whether day, month and year make a day of the calendar.
bool isReaderDay(int year, int month, int day);
// "DD/MM/YYYY".
std::string readerDayText(int64_t number);

// The collection period, as the manifest's "periodo" row gives it.
struct ReaderPeriod {
    bool known = false;
    int64_t first = 0, last = 0;  // day numbers
    uint32_t days() const { return known ? static_cast<uint32_t>(last - first + 1) : 0; }
    bool holds(int64_t day) const { return known && day >= first && day <= last; }
};

// period widened to hold day (a period not known becomes that day alone).
void widenDays(ReaderPeriod* period, int64_t day);

// The longest period whose days the reader counts one by one: ten years
// (the packer takes 90 days, or two dates typed).
constexpr uint32_t readerPeriodMostDays = 3660;

// "DD/MM/YYYY - DD/MM/YYYY", first day not after the last, at most
// readerPeriodMostDays long; false for anything else.
bool readerPeriodOf(const std::string& text, ReaderPeriod* period);
