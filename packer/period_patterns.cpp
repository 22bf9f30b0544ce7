#include "packer/period_patterns.h"

#include <cstring>

#include "common/formatter.h"
#include "platform/platform.h"

namespace {

// Keys of two kinds cannot meet: six digits stay below a million.
int64_t shortKey(const CalendarDay& day) {
    return (day.year % 100) * 10000 + day.month * 100 + day.day;
}
int64_t longKey(const CalendarDay& day) {
    return 1000000 + int64_t{day.year} * 10000 + day.month * 100 + day.day;
}

// The number count digits at text spell, or -1.
int64_t digitsAt(const char* text, int count) {
    int64_t value = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// YYYYMMDD when the digits name a day of some month, or 0.
uint32_t validDate(int64_t year, int64_t monthAndDay) {
    const int64_t month = monthAndDay / 100, day = monthAndDay % 100;
    if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
    return static_cast<uint32_t>(year * 10000 + monthAndDay);
}

}  // namespace

uint32_t latestNameDate(const char* name) {
    uint32_t latest = 0;
    for (const char* at = std::strchr(name, '_'); at; at = std::strchr(at + 1, '_')) {
        const int64_t key = digitsAt(at + 1, 6);
        if (key < 0) continue;
        // The product's logs began in this century; "99" is 1999.
        const int64_t year = key / 10000 < 80 ? 2000 + key / 10000 : 1900 + key / 10000;
        const uint32_t date = validDate(year, key % 10000);
        if (date > latest) latest = date;
    }
    const int64_t digits = std::strlen(name) == 12 && name[8] == '.' ? digitsAt(name, 8) : -1;
    const uint32_t date = digits < 0 ? 0 : validDate(digits / 10000, digits % 10000);
    return date > latest ? date : latest;
}

PeriodPatterns::PeriodPatterns(ComponentKind kind, const CollectionPeriod& period) : kind_(kind) {
    int64_t first = 0, last = 0;
    periodDayNumbers(period, &first, &last);
    // Newest first, one calendar day a step; a first day after the last gives
    // the last day alone. The newest day a key names is the one kept.
    for (int64_t day = last;; --day) {
        const CalendarDay date = calendarDay(day);
        dayOfKey_.try_emplace(shortKey(date), days_);
        dayOfKey_.try_emplace(longKey(date), days_);
        ++days_;
        if (day <= first) break;
    }
}

int PeriodPatterns::dayOf(int64_t key) const {
    auto found = dayOfKey_.find(key);
    return found == dayOfKey_.end() ? -1 : found->second;
}

int PeriodPatterns::rank(const char* name) const {
    const int found = kind_ == ComponentKind::server ? serverRank(name) : clientRank(name);
    if (found >= 0) return found;
    const int ppfnc = kind_ == ComponentKind::server ? days_ : 3 * days_;
    return platform::nameMatchesPattern(name, "PPfnc_*.log") ? ppfnc : -1;
}

// "*_YYMMDD*.*": any "_" followed by six digits may be the day.
int PeriodPatterns::serverRank(const char* name) const {
    int best = -1;
    for (const char* at = std::strchr(name, '_'); at; at = std::strchr(at + 1, '_')) {
        const int64_t key = digitsAt(at + 1, 6);
        const int day = key < 0 ? -1 : dayOf(key);
        char pattern[32];
        formatText(pattern, sizeof pattern, "*_%06d*.*", static_cast<int>(key));
        if (day >= 0 && (best < 0 || day < best) && platform::nameMatchesPattern(name, pattern))
            best = day;
    }
    return best;
}

// Per day: "YYYYMMDD.F00", then "*_YYMMDD.log"; "*Resultado*.txt" goes with
// the newest day.
int PeriodPatterns::clientRank(const char* name) const {
    int best = -1;
    const size_t length = std::strlen(name);
    if (length == 12) {
        const int64_t digits = digitsAt(name, 8);
        const int day = digits < 0 ? -1 : dayOf(1000000 + digits);
        char pattern[32];
        formatText(pattern, sizeof pattern, "%08d.F00", static_cast<int>(digits));
        if (day >= 0 && platform::nameMatchesPattern(name, pattern)) best = 3 * day;
    }
    if (length >= 11 && name[length - 11] == '_') {
        const int64_t key = digitsAt(name + length - 10, 6);
        const int day = key < 0 ? -1 : dayOf(key);
        char pattern[32];
        formatText(pattern, sizeof pattern, "*_%06d.log", static_cast<int>(key));
        if (day >= 0 && (best < 0 || 3 * day + 1 < best) &&
            platform::nameMatchesPattern(name, pattern))
            best = 3 * day + 1;
    }
    if ((best < 0 || best > 2) && platform::nameMatchesPattern(name, "*Resultado*.txt")) best = 2;
    return best;
}
