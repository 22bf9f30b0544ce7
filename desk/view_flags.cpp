#include "desk/view_flags.h"

#include <string>

namespace {

void addLimitFlags(const CatalogueBundle& bundle, const DeskLimits& limits,
                   std::vector<SummaryFlag>* flags) {
    if (bundle.kind != BundleKind::whole) return;
    if (bundle.benchmarkFound == BenchmarkFound::read)
        for (int kind = 0; kind < 3; ++kind)
            if (limits.grades[kind].known && bundle.grades[kind] < limits.grades[kind].value)
                flags->push_back({FlagWeight::flag, "BenchMark",
                                  "nota " + std::to_string(bundle.grades[kind]) +
                                      ", abaixo do m\xEDnimo " +
                                      std::to_string(limits.grades[kind].value)});
    const DeskLimit& most = limits.failedPercent;
    if (most.known && bundle.counted > 0 &&
        bundle.failed * 100 > static_cast<uint64_t>(most.value) * bundle.counted)
        flags->push_back({FlagWeight::flag,
                          "transa\xE7\xF5"
                          "es",
                          std::to_string(bundle.failed * 100 / bundle.counted) +
                              "% com falha ou desfeitas (m\xE1ximo " + std::to_string(most.value) +
                              "%)"});
}

}  // namespace

CatalogueAnswer drawnFlagsOf(CatalogueStore& store, const CatalogueBundle& bundle,
                             const DeskLimits& limits, std::vector<SummaryFlag>* flags) {
    std::vector<CatalogueFlag> stored;
    const CatalogueAnswer answer = store.flags(bundle.sha256, &stored);
    if (!answer.ok()) return answer;
    for (const CatalogueFlag& flag : stored) flags->push_back({flag.weight, flag.about, flag.text});
    addLimitFlags(bundle, limits, flags);
    return answer;
}

uint32_t flagsWeighing(const std::vector<SummaryFlag>& flags, FlagWeight weight) {
    uint32_t count = 0;
    for (const SummaryFlag& flag : flags) count += flag.weight == weight;
    return count;
}
