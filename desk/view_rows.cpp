/*
 * Gathers a view's rows from the store, stopping at the first failed read and returning its
 * answer.
 */
#include "desk/view_rows.h"

#include <ctime>

#include "desk/view_flags.h"
#include "platform/platform.h"
#include "reader/day_numbers.h"

int64_t deskToday() {
    const std::tm now = platform::localCalendar(std::time(nullptr));
    // std::tm counts years from 1900 and months from 0.
    return readerDayNumber({now.tm_year + 1900, now.tm_mon + 1, now.tm_mday});
}

CatalogueAnswer readNetworkView(CatalogueStore& store, const JumpRule& rule, int64_t lastDay,
                                int64_t days, NetworkView* view) {
    // Both ends count: lastDay 100 with days 7 gives firstDay 94. A baselineDays of 28 then starts
    // the window at 66.
    const int64_t firstDay = lastDay - days + 1;
    CatalogueFilter window;
    window.firstDay = firstDay - rule.baselineDays;
    window.lastDay = lastDay;
    std::vector<OwnedCountRow> counts;
    const CatalogueAnswer answer = store.ownedCounts(window, &counts);
    if (answer.ok()) *view = networkView(counts, firstDay, lastDay, rule);
    return answer;
}

CatalogueAnswer readFleetRows(CatalogueStore& store, const DeskSettings& settings, int64_t today,
                              int64_t days, FleetRows* rows) {
    CatalogueAnswer answer = store.bundles(CatalogueFilter{}, &rows->bundles);
    for (const CatalogueBundle* bundle : newestPerMachine(rows->bundles)) {
        // Tests the previous read: the bundles on the first turn, then the flags of the bundle
        // before. The last one is tested after the loop.
        if (!answer.ok()) return answer;
        // Flags are appended, so rows must arrive without any or they would double.
        answer = drawnFlagsOf(store, *bundle, settings.limits, &rows->flags[bundle->sha256]);
    }
    if (!answer.ok()) return answer;
    return readNetworkView(store, settings.jumps, today, days, &rows->networks);
}
