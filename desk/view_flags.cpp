/*
 * Joins a bundle's stored flags with the flags computed from its day counts and the limits given.
 * drawnFlagsOf reads both from the store into a record, and drawnFlags merges them without reading
 * anything.
 */
#include "desk/view_flags.h"

#include "desk/catalogue_flags.h"

std::vector<SummaryFlag> drawnFlags(const CatalogueRecord& record, const DeskLimits& limits) {
    std::vector<SummaryFlag> flags;
    for (const CatalogueFlag& flag : record.flags)
        flags.push_back({flag.weight, flag.about, flag.text});
    for (SummaryFlag& flag : catalogueLimitFlags(record.bundle, record.dayCounts, limits))
        flags.push_back(std::move(flag));
    return flags;
}

CatalogueAnswer drawnFlagsOf(CatalogueStore& store, const CatalogueBundle& bundle,
                             const DeskLimits& limits, std::vector<SummaryFlag>* flags) {
    CatalogueRecord record;
    record.bundle = bundle;
    CatalogueAnswer answer = store.flags(bundle.sha256, &record.flags);
    // The limit flags count the bundle's own records, owned or not, as its resumo does.
    CatalogueFilter own;
    own.sha256 = bundle.sha256;
    // Other kinds keep dayCounts empty. A failed flags read skips this one, so its answer is the
    // one returned.
    if (answer.ok() && bundle.kind == BundleKind::whole)
        answer = store.dayCounts(own, &record.dayCounts);
    if (!answer.ok()) return answer;
    // Appends after whatever the caller's vector already holds; a failed read has returned before
    // this and added nothing.
    for (SummaryFlag& flag : drawnFlags(record, limits)) flags->push_back(std::move(flag));
    return answer;
}

uint32_t flagsWeighing(const std::vector<SummaryFlag>& flags, FlagWeight weight) {
    uint32_t count = 0;
    for (const SummaryFlag& flag : flags) count += flag.weight == weight;
    return count;
}
