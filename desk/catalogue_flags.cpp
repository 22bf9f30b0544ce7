/*
 * Gathers a stored bundle's figures and day counts into the form the limit checks take, then lets
 * them add their flags under the limits passed in.
 */
#include "desk/catalogue_flags.h"

LimitFigures limitFiguresOf(const CatalogueBundle& bundle,
                            const std::vector<CatalogueDayCount>& counts) {
    LimitFigures figures;
    figures.benchmark = bundle.benchmarkFound;
    for (int kind = 0; kind < 3; ++kind) figures.grades[kind] = bundle.grades[kind];
    figures.diskFreeMegabytes = bundle.diskFreeMegabytes;
    figures.memoryFreeMegabytes = bundle.memoryFreeMegabytes;
    figures.counted = bundle.counted;
    // Sums over components, days and networks: 2 records of status 5 on one day and 3 on the next
    // give 5.
    for (const CatalogueDayCount& count : counts) figures.perStatus[count.status] += count.records;
    return figures;
}

std::vector<SummaryFlag> catalogueLimitFlags(const CatalogueBundle& bundle,
                                             const std::vector<CatalogueDayCount>& counts,
                                             const DeskLimits& limits) {
    std::vector<SummaryFlag> flags;
    if (bundle.kind != BundleKind::whole) return flags;
    const LimitFigures figures = limitFiguresOf(bundle, counts);
    addBenchmarkLimitFlags(figures, limits, &flags);
    addFailedShareFlag(figures, limits, &flags);
    return flags;
}
