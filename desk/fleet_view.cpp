/*
 * Folds the catalogue's bundles into the fleet's figures. shopsOf first passes over all bundles,
 * which settles the set of shops and how far their periods reach. Then the newest bundle of each
 * machine is judged and counted, and last each shop gets its silence verdict, its sorted reasons
 * and its place in worst. Older bundles can therefore still move newestEnd, but add nothing to the
 * failures, grades or versions. What counts as newest rests on the order of rows.bundles, which is
 * not sorted here.
 */
#include "desk/fleet_view.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "desk/view_flags.h"
#include "reader/day_numbers.h"
#include "reader/summary_text.h"

namespace {

std::string bundleFlagText(const CatalogueBundle& bundle, const SummaryFlag& flag) {
    return bundle.machine + ": " + flagLabel(flag.weight) + " " + flag.about + ": " + flag.text;
}

// Adds to the shop's totals, so a shop with several machines carries the sum of them. The failed
// bundle's verdict is added as a reason alone; the three counts come from the flags and the empty
// identifier.
void judgeMachine(const CatalogueBundle& bundle, const std::vector<SummaryFlag>& flags,
                  ShopTrouble* shop) {
    if (bundle.shopSource == ShopKeySource::computer)
        shop->reasons.push_back(
            {FlagWeight::flag, bundle.machine + ": ALERTA identificador vazio (XXXX); o nome do "
                                                "computador faz as vezes"});
    if (bundle.kind == BundleKind::failed)
        shop->reasons.push_back({FlagWeight::fail, bundle.machine + ": " + bundle.verdict});
    shop->failures += flagsWeighing(flags, FlagWeight::fail);
    shop->warnings += flagsWeighing(flags, FlagWeight::warn);
    // The empty identifier is not one of the flags passed in, so its 1 is added by hand to match
    // the reason pushed above.
    shop->flags += flagsWeighing(flags, FlagWeight::flag) +
                   (bundle.shopSource == ShopKeySource::computer ? 1 : 0);
    for (const SummaryFlag& flag : flags)
        shop->reasons.push_back({flag.weight, bundleFlagText(bundle, flag)});
}

void judgeSilence(int64_t today, int64_t days, ShopTrouble* shop) {
    // The edge day still counts as sent: with today 1000 and 7 days, an end on day 993 is not
    // silent and one on 992 is. An unknown end is silent whatever the days asked.
    shop->silent = shop->newestEnd < 0 || shop->newestEnd < today - days;
    if (!shop->silent) return;
    const std::string since = shop->newestEnd < 0
                                  ? std::string("nenhum per\xEDodo conhecido")
                                  : "o \xFAltimo per\xEDodo termina em " +
                                        readerDayText(shop->newestEnd) + " (" +
                                        std::to_string(today - shop->newestEnd) + " dia(s))";
    // Placed in front so that the stable sort by weight in fleetView keeps it ahead of the shop's
    // other warnings.
    shop->reasons.insert(shop->reasons.begin(), {FlagWeight::warn, "sem pacote recente: " + since});
}

bool worseThan(const ShopTrouble& a, const ShopTrouble& b) {
    // The sides are swapped for the counts and the silence, which makes them descend, while the
    // shop name stays in place and ascends as the tie-break. A shop with one warning thus comes
    // before a silent shop with none.
    return std::make_tuple(b.failures, b.warnings, b.silent, b.flags, a.shop) <
           std::make_tuple(a.failures, a.warnings, a.silent, a.flags, b.shop);
}

void addCount(std::vector<NamedCount>* counts, const std::string& name) {
    const std::string shown = name.empty() ? "desconhecido" : name;
    for (NamedCount& count : *counts)
        if (count.name == shown) {
            ++count.count;
            return;
        }
    counts->push_back({shown, 1});
}

void mostFirst(std::vector<NamedCount>* counts) {
    std::stable_sort(counts->begin(), counts->end(), [](const NamedCount& a, const NamedCount& b) {
        // addCount keeps the names distinct, so breaking ties by name gives one fixed order
        // whatever order the bundles came in.
        return a.count != b.count ? a.count > b.count : a.name < b.name;
    });
}

void countMachine(const CatalogueBundle& bundle, FleetView* view) {
    ++view->machines;
    addCount(&view->kitVersions, bundle.kitVersion);
    addCount(&view->systems, bundle.system);
    for (int kind = 0; kind < 3; ++kind) {
        const int grade = bundle.benchmarkFound == BenchmarkFound::read ? bundle.grades[kind] : 0;
        // The range test also keeps the index within the 11 slots: a grade of 12 or -1 lands in
        // slot 0 with the machines whose grades were not read.
        ++view->grades[kind][grade >= 1 && grade <= 10 ? grade : 0];
    }
    if (!bundle.clock.empty()) view->clocks.push_back({bundle.shop, bundle.machine, bundle.clock});
}

std::map<std::string, ShopTrouble> shopsOf(const FleetRows& rows, FleetView* view) {
    std::map<std::string, ShopTrouble> shops;
    for (const CatalogueBundle& bundle : rows.bundles) {
        ++view->bundles;
        if (bundle.kind == BundleKind::cardBearing) ++view->cardBearing;
        if (bundle.kind == BundleKind::failed && bundle.shop.empty())
            view->unowned.push_back(bundle.bundleName + ": " + bundle.verdict);
        // The counts above come before this skip, so bundles without a shop still show in bundles,
        // cardBearing and unowned.
        if (bundle.shop.empty()) continue;
        // The entry is made at the first bundle seen, so a shop whose bundles give no usable
        // period still appears, with newestEnd at -1.
        ShopTrouble& shop = shops[bundle.shop];
        shop.shop = bundle.shop;
        if (bundle.kind == BundleKind::whole && bundle.periodKnown)
            shop.newestEnd = std::max(shop.newestEnd, bundle.lastDay);
    }
    return shops;
}

}  // namespace

// The set accepts a shop and machine pair once, so the first bundle in the order given wins. The
// pointers lead into bundles, which must outlive them and not be resized meanwhile.
std::vector<const CatalogueBundle*> newestPerMachine(const std::vector<CatalogueBundle>& bundles) {
    std::vector<const CatalogueBundle*> newest;
    std::set<std::pair<std::string, std::string>> seen;
    for (const CatalogueBundle& bundle : bundles)
        if (!bundle.shop.empty() && seen.insert({bundle.shop, bundle.machine}).second)
            newest.push_back(&bundle);
    return newest;
}

FleetView fleetView(const FleetRows& rows, int64_t today, int64_t days) {
    FleetView view;
    view.today = today, view.days = days;
    std::map<std::string, ShopTrouble> shops = shopsOf(rows, &view);
    static const std::vector<SummaryFlag> none;
    for (const CatalogueBundle* bundle : newestPerMachine(rows.bundles)) {
        const auto flags = rows.flags.find(bundle->sha256);
        // A machine without an entry in rows.flags is judged on an empty list. Its shop is already
        // in the map, since shopsOf entered each non-empty one.
        judgeMachine(*bundle, flags == rows.flags.end() ? none : flags->second,
                     &shops[bundle->shop]);
        countMachine(*bundle, &view);
    }
    for (auto& [name, shop] : shops) {
        // Silence has to be judged before the sort and before the copy into worst, or its reason
        // would be out of place or missing there.
        judgeSilence(today, days, &shop);
        std::stable_sort(
            shop.reasons.begin(), shop.reasons.end(),
            [](const ShopReason& a, const ShopReason& b) { return a.weight < b.weight; });
        ++view.shops;
        view.sent += !shop.silent;
        view.silent += shop.silent;
        if (shop.silent || !shop.reasons.empty()) view.worst.push_back(shop);
        // Silence alone does not make a shop troubled: it can stand in worst without being counted
        // here.
        view.troubled += shop.failures + shop.warnings + shop.flags > 0;
    }
    std::stable_sort(view.worst.begin(), view.worst.end(), worseThan);
    mostFirst(&view.kitVersions);
    mostFirst(&view.systems);
    view.alerts = rows.networks.alerts;
    return view;
}
