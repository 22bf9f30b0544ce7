/*
 * Converts between calendar days and day numbers by arithmetic alone, and reads and widens periods
 * made of such numbers. readerDayNumber and readerDayOf undo each other and share one reckoning:
 * eras of 400 years, 146097 days each, with years starting in March. Neither checks its input, so
 * a date from outside goes through isReaderDay or manifestDateOf first.
 */
#include "reader/day_numbers.h"

#include <cstdio>

#include "common/manifest_records.h"

namespace {

// Rounds down where C++ division rounds towards zero: -1 by 400 gives -1, not 0. Without it, dates
// before year 0 would fall in the wrong era. by must be positive.
int64_t floorDivide(int64_t value, int64_t by) {
    return value >= 0 ? value / by : -((-value + by - 1) / by);
}

}  // namespace

// The days-from-civil reckoning: years begin in March, so that the leap day
// is the last of its year and every other month has a fixed place.
int64_t readerDayNumber(const ReaderDay& day) {
    // For 01/01/1970: year 1969, era 4, yearOfEra 369, monthFromMarch 10, dayOfYear 306, dayOfEra
    // 135080. Then 4 * 146097 + 135080 - 719468 is 0.
    const int64_t year = day.year - (day.month <= 2 ? 1 : 0);
    const int64_t era = floorDivide(year, 400);
    const int64_t yearOfEra = year - era * 400;
    const int64_t monthFromMarch = (day.month + 9) % 12;
    const int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + day.day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

ReaderDay readerDayOf(int64_t number) {
    number += 719468;
    const int64_t era = floorDivide(number, 146097);
    const int64_t dayOfEra = number - era * 146097;
    // Takes the leap days out before dividing by 365. On an era's last day, 146096, this is
    // (146096 - 100 + 4 - 1) / 365 = 399, not 400.
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    ReaderDay day;
    day.day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    // Months 10 and 11 from March are January and February, which belong to the next calendar
    // year; the line below adds it.
    day.month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    day.year = static_cast<int>(yearOfEra + era * 400 + (day.month <= 2 ? 1 : 0));
    return day;
}

bool isReaderDay(int year, int month, int day) {
    // The month's range is checked before it indexes the table.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= (month == 2 && leap ? 29 : days[month - 1]);
}

std::string readerDayText(int64_t number) {
    const ReaderDay day = readerDayOf(number);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", day.day, day.month, day.year);
    return text;
}

bool readerPeriodOf(const std::string& text, ReaderPeriod* period) {
    const size_t cut = text.find(" - ");
    ManifestDate first, last;
    // A secondOfDay of zero or more means the text carried a time, which a period does not have.
    if (cut == std::string::npos || !manifestDateOf(text.substr(0, cut), &first) ||
        !manifestDateOf(text.substr(cut + 3), &last) || first.secondOfDay >= 0 ||
        last.secondOfDay >= 0)
        return false;
    const int64_t from = readerDayNumber({first.year, first.month, first.day});
    const int64_t to = readerDayNumber({last.year, last.month, last.day});
    // Both ends count, so a difference of 3659 is the longest taken: 3660 days. period is written
    // only after this check.
    if (from > to || to - from >= readerPeriodMostDays) return false;
    *period = ReaderPeriod{true, from, to};
    return true;
}

void widenDays(ReaderPeriod* period, int64_t day) {
    if (!period->known) *period = ReaderPeriod{true, day, day};
    if (day < period->first) period->first = day;
    if (day > period->last) period->last = day;
}
