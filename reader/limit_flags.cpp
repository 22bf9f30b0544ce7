/*
 * Compares a bundle's figures with the desk's limits and adds a flag, with its text in Portuguese,
 * for each limit broken. limitFiguresOf copies the needed figures out of the summary, and the two
 * functions that add flags work from that copy alone, in either order, appending to the caller's
 * list. A limit that is not known raises nothing.
 */
#include "reader/limit_flags.h"

#include <algorithm>

#include "history/history_export.h"

namespace {

// In the order of DeskLimits::grades; one index serves the names, the limits and the figures.
const char* const gradeNames[3] = {"criptografia", "escrita", "leitura"};

// The export's status classes (transaction_counts.h).
constexpr int pendingClass = 0, failedClass = 2;

void flag(std::vector<SummaryFlag>* flags, const char* about, const std::string& text) {
    flags->push_back({FlagWeight::flag, about, text});
}

// Meant for values of zero or more: the cast would print -1 as 18446744073709551615.
std::string whole(int64_t value) {
    return std::to_string(static_cast<uint64_t>(value));
}

// "<what> <n> MB, abaixo do mínimo <m> MB" when the figure is given and below.
void addFreeSpaceFlag(const char* what, int64_t megabytes, const DeskLimit& limit,
                      std::vector<SummaryFlag>* flags) {
    // A negative figure counts as not given. A figure equal to the minimum passes: with a minimum
    // of 2048, 2047 is flagged and 2048 is not.
    if (limit.known && megabytes >= 0 && megabytes < limit.value)
        flag(flags, "BenchMark",
             std::string(what) + " " + whole(megabytes) + " MB, abaixo do m\xEDnimo " +
                 whole(limit.value) + " MB");
}

}  // namespace

LimitFigures limitFiguresOf(const BundleSummary& summary) {
    LimitFigures figures;
    figures.benchmark = summary.benchmark.found;
    for (int kind = 0; kind < 3; ++kind) figures.grades[kind] = summary.benchmark.grades[kind];
    figures.diskFreeMegabytes = summary.benchmark.diskFreeMegabytes;
    figures.memoryFreeMegabytes = summary.benchmark.memoryFreeMegabytes;
    figures.counted = summary.transactions.counted;
    std::copy(std::begin(summary.transactions.perStatus), std::end(summary.transactions.perStatus),
              figures.perStatus);
    return figures;
}

void addBenchmarkLimitFlags(const LimitFigures& figures, const DeskLimits& limits,
                            std::vector<SummaryFlag>* flags) {
    // Without this, the grades of a BenchMark that was not read would be compared as if they were
    // real.
    if (figures.benchmark != BenchmarkFound::read) return;
    for (int kind = 0; kind < 3; ++kind)
        if (limits.grades[kind].known && figures.grades[kind] < limits.grades[kind].value)
            flag(flags, "BenchMark",
                 std::string("nota de ") + gradeNames[kind] + " " + whole(figures.grades[kind]) +
                     ", abaixo do m\xEDnimo " + whole(limits.grades[kind].value));
    addFreeSpaceFlag("espa\xE7o livre em disco", figures.diskFreeMegabytes,
                     limits.diskFreeMegabytes, flags);
    addFreeSpaceFlag("mem\xF3ria livre", figures.memoryFreeMegabytes, limits.memoryFreeMegabytes,
                     flags);
}

// Sums the counts by status class and lists each failed status that occurs. Pending ones are only
// summed, and statuses of other classes are left out.
StatusClassCounts statusClassCounts(const uint64_t (&perStatus)[256]) {
    StatusClassCounts counts;
    for (unsigned status = 0; status < 256; ++status) {
        if (!perStatus[status]) continue;
        const int kind = statusClass(status);
        if (kind == pendingClass) counts.pending += perStatus[status];
        if (kind != failedClass) continue;
        counts.failed += perStatus[status];
        counts.failedStatuses.push_back(
            {std::to_string(status) + " (" + statusText(status) + ")", perStatus[status]});
    }
    // The largest count comes first; a stable sort keeps equal counts in ascending order of
    // status.
    std::stable_sort(counts.failedStatuses.begin(), counts.failedStatuses.end(),
                     [](const NamedCount& a, const NamedCount& b) { return a.count > b.count; });
    return counts;
}

void addFailedShareFlag(const LimitFigures& figures, const DeskLimits& limits,
                        std::vector<SummaryFlag>* flags) {
    const DeskLimit& limit = limits.failedPercent;
    const StatusClassCounts counts = statusClassCounts(figures.perStatus);
    // Multiplying both sides avoids the rounding of a division, and the maximum itself is allowed:
    // with 5 percent of 200 counted, 10 failed give 1000 against 1000 and pass, while 11 give 1100
    // and are flagged. The test for zero also protects the division below.
    if (!limit.known || figures.counted == 0 ||
        counts.failed * 100 <= static_cast<uint64_t>(limit.value) * figures.counted)
        return;
    // The share shown is rounded down: 11 of 200 is written as 5%, even beside a maximum of 5%.
    // The counts by status that follow give the exact figures.
    std::string text = std::to_string(counts.failed * 100 / figures.counted) +
                       "% com falha ou desfeitas (m\xE1ximo " + whole(limit.value) +
                       "%), pelos status ";
    for (size_t at = 0; at < counts.failedStatuses.size(); ++at)
        text += (at ? ", " : "") + counts.failedStatuses[at].name + ": " +
                std::to_string(counts.failedStatuses[at].count);
    // Pending transactions are not part of the failed share; they are mentioned only when the flag
    // is raised anyway.
    if (counts.pending > 0)
        text += "; pendentes, contadas \xE0 parte: " + std::to_string(counts.pending);
    flag(flags,
         "transa\xE7\xF5"
         "es",
         text);
}
