/*
 * Builds one shop's timeline from catalogue rows. readShopRows does the reading from the store;
 * shopView then works on those rows alone, turning the bundles round to run oldest first, merging
 * owners, counts and logs into days, and summing two spans from those days. The bundles must come
 * newest start first, because shopView takes the first suitable one as the newest period.
 */
#include "desk/shop_view.h"

#include <algorithm>

#include "desk/network_view.h"
#include "desk/view_flags.h"

namespace {

// Makes the day on first use and sets its number, which a new map entry holds as 0.
ShopDay& dayAt(std::map<int64_t, ShopDay>& days, int64_t day) {
    ShopDay& shopDay = days[day];
    shopDay.day = day;
    return shopDay;
}

// Adds the owner's logs of its own day and component, over all packages. A bundle's logs of a day
// it does not own are therefore left out, even though rows.logDays holds them.
void addOwnerLogs(const ShopRows& rows, const DayOwnerRow& owner, ShopDay* day) {
    const auto logs = rows.logDays.find(owner.sha256);
    if (logs == rows.logDays.end()) return;
    for (const CatalogueLogDay& log : logs->second)
        if (log.day == owner.day && log.component == owner.component) {
            day->logFiles += log.files;
            day->logBytes += log.bytes;
        }
}

std::vector<ShopDay> daysOf(const ShopRows& rows) {
    std::map<int64_t, ShopDay> days;
    for (const DayOwnerRow& owner : rows.owners) {
        ShopDay& day = dayAt(days, owner.day);
        day.owners.push_back(owner.machine + " " + owner.component + ": " +
                             owner.sha256.substr(0, 12));
        addOwnerLogs(rows, owner, &day);
    }
    // A status class outside 0 to 3 has no slot in byClass and is skipped.
    for (const OwnedCountRow& count : rows.counts)
        if (count.statusClass >= 0 && count.statusClass < 4)
            dayAt(days, count.day).byClass[count.statusClass] += count.records;
    std::vector<ShopDay> ordered;
    for (auto& [number, day] : days) ordered.push_back(day);
    return ordered;
}

// Both ends are included, and only days present in the list count as owned.
SpanFigures spanOf(const std::vector<ShopDay>& days, int64_t firstDay, int64_t lastDay) {
    SpanFigures span{firstDay, lastDay, 0, 0, 0, 0, 0};
    for (const ShopDay& day : days) {
        if (day.day < firstDay || day.day > lastDay) continue;
        ++span.ownedDays;
        ClassTally tally;
        for (int statusClass = 0; statusClass < 4; ++statusClass)
            tally.add(statusClass, day.byClass[statusClass]);
        span.records += tally.records, span.failed += tally.failed, span.pending += tally.pending;
        span.logBytes += day.logBytes;
    }
    return span;
}

}  // namespace

ShopView shopView(const ShopRows& rows, const std::string& shop, const std::string& machine) {
    ShopView view;
    view.shop = shop, view.machine = machine;
    for (auto it = rows.bundles.rbegin(); it != rows.bundles.rend(); ++it) {
        ShopBundle line{*it, 0, 0, 0};
        const auto flags = rows.flags.find(it->sha256);
        if (flags != rows.flags.end()) {
            line.failures = flagsWeighing(flags->second, FlagWeight::fail);
            line.warnings = flagsWeighing(flags->second, FlagWeight::warn);
            line.flags = flagsWeighing(flags->second, FlagWeight::flag);
        }
        view.bundles.push_back(line);
    }
    view.days = daysOf(rows);
    // The first whole bundle with a known period is the newest, so the search stops there. With a
    // start on day 92, the previous span is days 62 to 91, which is 30 days and does not overlap
    // the recent one.
    for (const CatalogueBundle& bundle : rows.bundles)
        if (bundle.kind == BundleKind::whole && bundle.periodKnown) {
            view.compared = true;
            view.recent = spanOf(view.days, bundle.firstDay, bundle.lastDay);
            view.previous =
                spanOf(view.days, bundle.firstDay - shopPreviousDays, bundle.firstDay - 1);
            break;
        }
    return view;
}

CatalogueAnswer readShopRows(CatalogueStore& store, const CatalogueFilter& filter,
                             const DeskLimits& limits, ShopRows* rows) {
    CatalogueAnswer answer = store.bundles(filter, &rows->bundles);
    for (const CatalogueBundle& bundle : rows->bundles) {
        if (!answer.ok()) return answer;
        answer = drawnFlagsOf(store, bundle, limits, &rows->flags[bundle.sha256]);
    }
    if (answer.ok()) answer = store.dayOwners(filter, &rows->owners);
    if (answer.ok()) answer = store.ownedCounts(filter, &rows->counts);
    // A bundle usually owns many days; its entry in logDays, made even when it has no logs, keeps
    // it from being read twice.
    for (const DayOwnerRow& owner : rows->owners) {
        if (!answer.ok() || rows->logDays.count(owner.sha256)) continue;
        CatalogueFilter own;
        // Only the SHA-256 is set, so all the bundle's log days come back and addOwnerLogs picks
        // the owned ones.
        own.sha256 = owner.sha256;
        answer = store.logDays(own, &rows->logDays[owner.sha256]);
    }
    return answer;
}
