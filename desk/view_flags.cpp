#include "desk/view_flags.h"

#include "desk/catalogue_flags.h"

CatalogueAnswer drawnFlagsOf(CatalogueStore& store, const CatalogueBundle& bundle,
                             const DeskLimits& limits, std::vector<SummaryFlag>* flags) {
    std::vector<CatalogueFlag> stored;
    CatalogueAnswer answer = store.flags(bundle.sha256, &stored);
    if (!answer.ok()) return answer;
    for (const CatalogueFlag& flag : stored) flags->push_back({flag.weight, flag.about, flag.text});
    if (bundle.kind != BundleKind::whole) return answer;
    // The limit flags count the bundle's own records, owned or not, as its resumo does.
    CatalogueFilter own;
    own.sha256 = bundle.sha256;
    std::vector<CatalogueDayCount> counts;
    answer = store.dayCounts(own, &counts);
    if (!answer.ok()) return answer;
    for (SummaryFlag& flag : catalogueLimitFlags(bundle, counts, limits))
        flags->push_back(std::move(flag));
    return answer;
}

uint32_t flagsWeighing(const std::vector<SummaryFlag>& flags, FlagWeight weight) {
    uint32_t count = 0;
    for (const SummaryFlag& flag : flags) count += flag.weight == weight;
    return count;
}
