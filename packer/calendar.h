// The collection period and the calendar accessors of the packer.
#pragma once

#include <cstdint>
#include <ctime>

#include "history/history_export.h"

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

// The collection period: first and last day at 00:00:00.
struct CollectionPeriod {
    CalendarRecord periodStart = {};
    CalendarRecord periodEnd = {};
    // The day 90 days before today, fixed by computeDefaultPeriod: where the
    // history export's window starts.
    HistoryDay historyWindowStart = {0, 0, 0};
};

// periodStart = the day of now minus 90 days, and fixes historyWindowStart
// from it. periodEnd is left for the caller to fill.
void computeDefaultPeriod(CollectionPeriod* period, std::time_t now);

// ---- Calendar days as numbers ----------------------------------------------
// Days are counted, not timed: stepping by whole days through local time
// (adding 24 hours, or mktime at midnight) loses or repeats a day where
// daylight saving time starts or ends at midnight.

struct CalendarDay {
    int year;   // full year
    int month;  // 1..12
    int day;    // 1..31
};

// Days since 1 January 1970 of a date whose month and day may lie outside
// their ranges: they carry over as the C library's normalisation does (day 0
// is the last day of the month before, month 13 is January of the next year).
// Any int values give an exact result.
int64_t dayNumber(int64_t year, int64_t month, int64_t day);
// The date of a day number; the number must lie within the years of int.
CalendarDay calendarDay(int64_t number);
// The day number of a record's year, month and day, normalised as above.
int64_t dayNumberOf(const CalendarRecord& record);
// Sets the record's year, month, day, weekday and day of the year to the
// date of a day number; the time of day stays.
void setCalendarDay(CalendarRecord* record, int64_t number);

// Why a period given as two dates cannot be collected.
enum class PeriodProblem {
    none,
    // A day before 1980 or after 2107 (what a zip entry can date), or one the
    // C library cannot turn into a time.
    outOfRange,
    // The first day lies after the last.
    reversed,
};

// Checks a period typed as day, month and year of its first and of its last
// day, each normalised as by dayNumber. Nothing overflows, whatever the values.
PeriodProblem checkPeriod(int firstDay, int firstMonth, int firstYear, int lastDay, int lastMonth,
                          int lastYear);

// The day numbers of the period's first and last day, normalised as by
// dayNumber.
void periodDayNumbers(const CollectionPeriod& period, int64_t* first, int64_t* last);

// A period of the days typed (day, month, year of the first and last day), at 00:00:00.
CollectionPeriod periodOf(int firstDay, int firstMonth, int firstYear, int lastDay, int lastMonth,
                          int lastYear);
