/*
 * Decides which of two bundles is older and lists what differs between them. compareBundles
 * settles the order once and each later step takes the pair in it, so swapping the arguments
 * changes nothing unless start and SHA-256 both tie. Facts are compared as text; omissions,
 * networks and flags become sets of text that onlyIn subtracts in both directions; days both
 * periods cover are tallied side by side. Bundles of different shops are still compared in full,
 * with sameShop false.
 */
#include "desk/bundle_comparison.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "reader/summary_text.h"

namespace {

using std::to_string;

// Without a benchmark that was read, words stand in for the number, so a grade of 0 is not
// mistaken for a missing one, and two bundles without grades show no change. kind must be a valid
// index into grades.
std::string gradeText(const CatalogueBundle& bundle, int kind) {
    return bundle.benchmarkFound == BenchmarkFound::read ? to_string(bundle.grades[kind])
                                                         : "sem nota";
}

void addChange(BundleComparison* comparison, const std::string& what, const std::string& older,
               const std::string& newer) {
    if (older != newer) comparison->changes.push_back({what, older, newer});
}

// Reads both bundles from the comparison itself, so older and newer must be filled in before the
// call.
void compareFacts(BundleComparison* c) {
    addChange(c, "loja", c->older.shop, c->newer.shop);
    addChange(c, "m\xE1quina", c->older.machine, c->newer.machine);
    addChange(c, "vers\xE3o do kit", c->older.kitVersion, c->newer.kitVersion);
    addChange(c, "vers\xE3o", c->older.version, c->newer.version);
    addChange(c, "sistema", c->older.system, c->newer.system);
    addChange(c, "veredito", c->older.verdict, c->newer.verdict);
    for (int kind = 0; kind < 3; ++kind)
        addChange(c, std::string("nota de ") + gradeName(kind), gradeText(c->older, kind),
                  gradeText(c->newer, kind));
}

// What is in one set and not in the other, in order.
std::vector<std::string> onlyIn(const std::set<std::string>& some,
                                const std::set<std::string>& other) {
    std::vector<std::string> only;
    for (const std::string& item : some)
        if (!other.count(item)) only.push_back(item);
    return only;
}

// The reason is part of the text compared: a file left out of both bundles for different reasons
// appears in both result lists.
std::set<std::string> omissionsOf(const CatalogueRecord& record) {
    std::set<std::string> paths;
    for (const CatalogueOmission& omission : record.omissions)
        paths.insert(omission.path + " (" + omission.reason + ")");
    return paths;
}

// The set folds a network's many counts into one name. The whole record is used, not just the
// common days.
std::set<std::string> networksOf(const CatalogueRecord& record) {
    std::set<std::string> names;
    for (const CatalogueDayCount& count : record.dayCounts) names.insert(count.network.name);
    return names;
}

// Weight, subject and wording all count, so a flag whose text differs between the bundles is
// listed once as gone and once as appeared.
std::set<std::string> flagsOf(const ComparedBundle& bundle) {
    std::set<std::string> texts;
    for (const SummaryFlag& flag : bundle.flags)
        texts.insert(std::string(flagLabel(flag.weight)) + " " + flag.about + ": " + flag.text);
    return texts;
}

// Both ends are included: periods of days 10 to 20 and 15 to 25 share days 15 to 20, six entries.
// Periods that do not overlap give first > last and an empty list, as does an unknown period.
std::vector<ComparedDay> commonDays(const CatalogueRecord& older, const CatalogueRecord& newer) {
    std::vector<ComparedDay> days;
    const CatalogueBundle &a = older.bundle, &b = newer.bundle;
    if (!a.periodKnown || !b.periodKnown) return days;
    const int64_t first = std::max(a.firstDay, b.firstDay), last = std::min(a.lastDay, b.lastDay);
    for (int64_t day = first; day <= last; ++day) days.push_back({day, {}, {}, 0, 0});
    // Each day scans the full lists, so their order does not matter and several rows of one day
    // add up. A day without rows stays in the result with zeros.
    for (ComparedDay& day : days) {
        for (const CatalogueDayCount& count : older.dayCounts)
            if (count.day == day.day) day.older.add(count.statusClass, count.records);
        for (const CatalogueDayCount& count : newer.dayCounts)
            if (count.day == day.day) day.newer.add(count.statusClass, count.records);
        for (const CatalogueLogDay& log : older.logDays)
            if (log.day == day.day) day.olderLogBytes += log.bytes;
        for (const CatalogueLogDay& log : newer.logDays)
            if (log.day == day.day) day.newerLogBytes += log.bytes;
    }
    return days;
}

// The earlier start is the older; on the same start, the lower SHA-256, as the owner rule says.
bool startsEarlier(const CatalogueBundle& a, const CatalogueBundle& b) {
    // false sorts before true, so a bundle with a known period counts as older than one without,
    // whatever firstDay holds.
    return std::make_tuple(!a.periodKnown, a.firstDay, a.sha256) <
           std::make_tuple(!b.periodKnown, b.firstDay, b.sha256);
}

}  // namespace

BundleComparison compareBundles(const ComparedBundle& first, const ComparedBundle& second) {
    // On a complete tie this is false and second is taken as the older.
    const bool firstOlder = startsEarlier(first.record.bundle, second.record.bundle);
    const ComparedBundle& older = firstOlder ? first : second;
    const ComparedBundle& newer = firstOlder ? second : first;
    BundleComparison comparison;
    comparison.older = older.record.bundle;
    comparison.newer = newer.record.bundle;
    comparison.sameShop = comparison.older.shop == comparison.newer.shop;
    compareFacts(&comparison);
    const auto olderOmitted = omissionsOf(older.record), newerOmitted = omissionsOf(newer.record);
    comparison.newlyOmitted = onlyIn(newerOmitted, olderOmitted);
    comparison.noLongerOmitted = onlyIn(olderOmitted, newerOmitted);
    const auto olderNetworks = networksOf(older.record), newerNetworks = networksOf(newer.record);
    comparison.networksAppeared = onlyIn(newerNetworks, olderNetworks);
    comparison.networksGone = onlyIn(olderNetworks, newerNetworks);
    comparison.days = commonDays(older.record, newer.record);
    const auto olderFlags = flagsOf(older), newerFlags = flagsOf(newer);
    comparison.flagsAppeared = onlyIn(newerFlags, olderFlags);
    comparison.flagsGone = onlyIn(olderFlags, newerFlags);
    return comparison;
}
