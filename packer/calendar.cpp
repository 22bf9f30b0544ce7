/*
 * Converts between calendar dates and day numbers, and builds, checks and defaults the collection
 * period on top of them. Typed or stored dates go through dayNumber, which carries months and days
 * outside their ranges. Comparison and stepping then happen on plain integers, and calendarDay
 * turns a result back into a date. The setters and getters keep the offsets of the C library's
 * record, month from 0 and year from 1900, out of the other functions. No state is shared: each
 * function works on its arguments.
 */
#include "packer/calendar.h"

#include "common/clock.h"

void setDay(CalendarRecord* record, int day) {
    record->tm_mday = day;
}
void setMonth(CalendarRecord* record, int month) {
    record->tm_mon = month - 1;
}
void setYear(CalendarRecord* record, int year) {
    record->tm_year = year - 1900;
}
int getDay(CalendarRecord record) {
    return record.tm_mday;
}
int getMonth(CalendarRecord record) {
    return record.tm_mon + 1;
}
int getYear(CalendarRecord record) {
    return record.tm_year + 1900;
}

namespace {

// C++ division truncates towards zero, but eras and months before the origin need rounding down:
// -1 / 12 is 0, while floorDivide(-1, 12) is -1.
constexpr int64_t floorDivide(int64_t a, int64_t b) {
    int64_t quotient = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

// Days since 1970-01-01 of a valid date of the proleptic Gregorian calendar,
// counted in 400-year eras that start on 1 March.
constexpr int64_t daysFromCivil(int64_t year, int month, int day) {
    // January and February count as the end of the year before, so a leap day is the last day of
    // its shifted year and moves no later month.
    year -= month <= 2;
    int64_t era = floorDivide(year, 400);
    int64_t yearOfEra = year - era * 400;
    // From March on, five months have 153 days, and the division spreads them in the right order:
    // 1 April gives (153 * 1 + 2) / 5 + 0 = 31, the length of March.
    int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The zip format dates its entries from 1980 to 2107.
constexpr int64_t firstDatableDay = daysFromCivil(1980, 1, 1);
constexpr int64_t lastDatableDay = daysFromCivil(2107, 12, 31);

// Whether mktime can give the day's noon a time; noon is never skipped by a
// change of daylight saving time.
bool mktimeCanHold(int64_t number) {
    CalendarRecord noon{};
    CalendarDay date = calendarDay(number);
    noon.tm_year = date.year - 1900;
    noon.tm_mon = date.month - 1;
    noon.tm_mday = date.day;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    return std::mktime(&noon) != static_cast<std::time_t>(-1);
}

bool datable(int64_t number) {
    // The range is tested first because mktimeCanHold narrows the year to int, which a far-off day
    // number would not fit.
    return number >= firstDatableDay && number <= lastDatableDay && mktimeCanHold(number);
}

}  // namespace

// Month 0 of 2024 has index -1, so the year becomes 2023 and the index 11, December. The day is
// added as a plain offset from the first of that month, so it needs no range.
int64_t dayNumber(int64_t year, int64_t month, int64_t day) {
    int64_t monthIndex = month - 1;
    year += floorDivide(monthIndex, 12);
    monthIndex -= floorDivide(monthIndex, 12) * 12;
    return daysFromCivil(year, static_cast<int>(monthIndex) + 1, 1) + day - 1;
}

// Undoes daysFromCivil. Day 0 becomes 719468: era 4, day 135080 of the era, year 369 and day 306
// within it. Shifted month 10 is January, which belongs to the next calendar year: 1600 + 369 + 1
// = 1970.
CalendarDay calendarDay(int64_t number) {
    number += 719468;
    int64_t era = floorDivide(number, 146097);
    int64_t dayOfEra = number - era * 146097;
    // The divisions take out the leap days before dividing by 365. The era's last day, 146096,
    // gives 145999 / 365 = 399 and so stays in the era's last year.
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    int64_t year = yearOfEra + era * 400 + (month <= 2);
    return {static_cast<int>(year), month, day};
}

int64_t dayNumberOf(const CalendarRecord& record) {
    return dayNumber(int64_t{record.tm_year} + 1900, int64_t{record.tm_mon} + 1, record.tm_mday);
}

void setCalendarDay(CalendarRecord* record, int64_t number) {
    CalendarDay date = calendarDay(number);
    setYear(record, date.year);
    setMonth(record, date.month);
    setDay(record, date.day);
    // 1 January 1970 was a Thursday.
    record->tm_wday = static_cast<int>((number % 7 + 7 + 4) % 7);
    record->tm_yday = static_cast<int>(number - dayNumber(date.year, 1, 1));
}

PeriodProblem checkPeriod(int firstDay, int firstMonth, int firstYear, int lastDay, int lastMonth,
                          int lastYear) {
    int64_t first = dayNumber(firstYear, firstMonth, firstDay);
    int64_t last = dayNumber(lastYear, lastMonth, lastDay);
    // Range comes before order, so a period with both problems is reported as outOfRange.
    if (!datable(first) || !datable(last)) return PeriodProblem::outOfRange;
    if (first > last) return PeriodProblem::reversed;
    return PeriodProblem::none;
}

void periodDayNumbers(const CollectionPeriod& period, int64_t* first, int64_t* last) {
    *first = dayNumberOf(period.periodStart);
    *last = dayNumberOf(period.periodEnd);
}

CollectionPeriod periodOf(int firstDay, int firstMonth, int firstYear, int lastDay, int lastMonth,
                          int lastYear) {
    CollectionPeriod period;
    setDay(&period.periodStart, firstDay);
    setMonth(&period.periodStart, firstMonth);
    setYear(&period.periodStart, firstYear);
    setDay(&period.periodEnd, lastDay);
    setMonth(&period.periodEnd, lastMonth);
    setYear(&period.periodEnd, lastYear);
    // -1 leaves it to mktime to find out whether daylight saving time applies on each day.
    period.periodStart.tm_isdst = period.periodEnd.tm_isdst = -1;
    return period;
}

void computeDefaultPeriod(CollectionPeriod* period, std::time_t now) {
    CalendarRecord* start = &period->periodStart;
    *start = localCalendar(now);
    // The window fields below are read after this step back. From 31 March 2024 it leads to 1
    // January 2024.
    setCalendarDay(start, dayNumberOf(*start) - 90);
    period->historyWindowStart.year = static_cast<uint16_t>(getYear(*start));
    period->historyWindowStart.month = static_cast<uint16_t>(getMonth(*start));
    period->historyWindowStart.day = static_cast<uint16_t>(getDay(*start));
}
