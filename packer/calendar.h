// The collection period and the calendar accessors of the packer.
#pragma once

#include <cstdint>
#include <ctime>

// The C library's broken-down local time, so that localtime and mktime work on
// it directly. Month 0..11 and years since 1900 as stored; the accessors below
// speak month 1..12 and the full year.
using CalendarRecord = std::tm;

void setDay(CalendarRecord* record, int day);
void setMonth(CalendarRecord* record, int month);
void setYear(CalendarRecord* record, int year);
int getDay(CalendarRecord record);
int getMonth(CalendarRecord record);
int getYear(CalendarRecord record);

struct HistoryWindowStart {
    uint16_t year;   // full year, such as 2016
    uint16_t month;  // 1..12
    uint16_t day;    // 1..31
};

// First and last day of the period, at 00:00:00. Created by computeDefaultPeriod.
extern CalendarRecord* periodStart;
extern CalendarRecord* periodEnd;
// The day 90 days before today, fixed by computeDefaultPeriod.
extern HistoryWindowStart historyWindowStart;

// Creates the two records; periodStart = today minus 90 days, and fixes
// historyWindowStart from it. periodEnd is left for the caller to fill.
void computeDefaultPeriod();
void releasePeriod();
