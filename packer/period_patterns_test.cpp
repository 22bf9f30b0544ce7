#include "packer/period_patterns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/formatter.h"
#include "platform/platform.h"

namespace {

// The selection as it was made before: a search of each day's patterns,
// newest day first, then the PPfnc_ logs; a name takes the place of the
// first pattern that matches it.
int rankBySearchPerDay(const char* name, ComponentKind kind, const CollectionPeriod& period) {
    int64_t first = 0, last = 0;
    periodDayNumbers(period, &first, &last);
    int rank = 0;
    for (int64_t number = last;; --number) {
        const CalendarDay day = calendarDay(number);
        char patterns[3][64];
        int count = 0;
        if (kind == ComponentKind::server) {
            formatText(patterns[count++], 64, "*_%.2d%02d%02d*.*", day.year % 100, day.month,
                       day.day);
        } else {
            formatText(patterns[count++], 64, "%.4d%02d%02d.F00", day.year, day.month, day.day);
            formatText(patterns[count++], 64, "*_%.2d%02d%02d.log", day.year % 100, day.month,
                       day.day);
            formatText(patterns[count++], 64, "*Resultado*.txt");
        }
        for (int i = 0; i < count; ++i, ++rank)
            if (platform::nameMatchesPattern(name, patterns[i])) return rank;
        if (number <= first) break;
    }
    return platform::nameMatchesPattern(name, "PPfnc_*.log") ? rank : -1;
}

// One look at each name gives the very selection, in the very order, that a
// search per day gave: across a year's end, for names that only look like
// a day's, in either case and with or without a dot.
TEST(PeriodPatterns, OnePassTakesWhatTheSearchesPerDayTook) {
    const std::vector<std::string> names = {"ZVServ_261231_1.log",
                                            "ZVServ_270103_2.LOG",
                                            "x_261230",
                                            "a.b_261230",
                                            "x_261230_261231.log",
                                            "x__270101.log",
                                            "x_2701011.log",
                                            "x_261227.log",
                                            "x_270104.log",
                                            "x_26123.log",
                                            "_270102",
                                            "ZVServ_270102.",
                                            "PPfnc_a.log",
                                            "ppfnc_A.LOG",
                                            "PPfnc_.txt",
                                            "20261231.F00",
                                            "20270102.f00",
                                            "20270102.F001",
                                            "x20270102.F00",
                                            "caixa_261229.log",
                                            "caixa_261229.log.1",
                                            "caixa_261229.LOG",
                                            "Resultado.txt",
                                            "xResultadoy.TXT",
                                            "Resultado",
                                            "Resultado_270101.log",
                                            "20270101_270102.log",
                                            "PPfnc_270101.log",
                                            "",
                                            "_",
                                            "x_999999.log"};
    const CollectionPeriod period = periodOf(28, 12, 2026, 3, 1, 2027);
    for (ComponentKind kind : {ComponentKind::server, ComponentKind::client}) {
        const PeriodPatterns patterns(kind, period);
        for (const std::string& name : names)
            EXPECT_EQ(patterns.rank(name.c_str()), rankBySearchPerDay(name.c_str(), kind, period))
                << name << (kind == ComponentKind::server ? " (server)" : " (client)");
    }
}

// A first day after the last gives the last day alone.
TEST(PeriodPatterns, AReversedPeriodIsItsLastDay) {
    const CollectionPeriod period = periodOf(5, 1, 2027, 3, 1, 2027);
    const PeriodPatterns patterns(ComponentKind::server, period);
    EXPECT_EQ(patterns.rank("s_270103.log"), 0);
    EXPECT_EQ(patterns.rank("s_270104.log"), -1);
    EXPECT_EQ(patterns.rank("PPfnc_x.log"), 1);
}

}  // namespace
