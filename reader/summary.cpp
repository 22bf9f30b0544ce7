/*
 * Turns an opened bundle and its verification into one BundleSummary. summarizeBundle fills the
 * struct in stages: manifest facts and period first, then the benchmark, the history and the log
 * counts, then the flags drawn from those figures, and last the pass that makes texts ready for
 * display. The helpers work on the summary they are handed, so one that reads a field depends on
 * the stage that filled it. Flags keep the order in which the add functions run.
 */
#include "reader/summary.h"

#include <algorithm>

#include "history/history_export.h"
#include "reader/date_flags.h"
#include "reader/failed_entries.h"
#include "reader/limit_flags.h"
#include "reader/shown_text.h"
#include "reader/summary_manifest.h"

namespace {

void flag(BundleSummary& summary, const char* about, const std::string& text) {
    summary.flags.push_back({FlagWeight::flag, about, text});
}

// Copies the verification's lines that did not pass into the flags and counts them. A result that
// is neither pass nor fail counts as a warning, and these counts are what the verdict text quotes.
void addCheckFlags(const Verification& verification, BundleSummary& summary) {
    for (const CheckLine& line : verification.lines) {
        if (line.result == CheckResult::pass) continue;
        const bool failed = line.result == CheckResult::fail;
        ++(failed ? summary.failures : summary.warnings);
        summary.flags.push_back(
            {failed ? FlagWeight::fail : FlagWeight::warn, "verifica\xE7\xE3o", line.text});
    }
}

// "bloqueado por outro programa: 4 (C:\\a.log...)": each reason, how many
// and the first path.
std::string omissionsText(const BundleContents& contents) {
    std::string text;
    for (const OmissionGroup& group : contents.omissions) {
        text += (text.empty() ? "" : "; ") + group.reason + ": " + std::to_string(group.count);
        // The "..." follows the group's count, not the number of paths held: a count of 4 shows
        // the first path and the dots, a count of 1 the path alone.
        if (!group.first.empty())
            text += " (" + group.first.front() + (group.count > 1 ? "..." : "") + ")";
    }
    return text;
}

void addManifestFlags(const Bundle& bundle, BundleSummary& summary) {
    // Without a manifest the facts below were never filled, and one flag stands for all of them.
    if (!bundle.hasManifest) {
        flag(summary, "pacote", std::string("sem manifesto (") + manifestName + ")");
        return;
    }
    const BundleContents& contents = summary.contents;
    if (contents.manifestProblems)
        flag(summary, "manifesto",
             std::to_string(contents.manifestProblems) + " linha(s) ileg\xEDveis");
    if (!summary.period.known)
        flag(summary, "manifesto",
             "per\xEDodo ausente ou ileg\xEDvel: \"" + summary.run.period + "\"");
    if (!summary.run.clock.empty())
        flag(summary, "rel\xF3gio",
             "o rel\xF3gio do computador parecia errado: " + summary.run.clock);
    if (contents.omitted)
        flag(summary, "coleta",
             std::to_string(contents.omitted) +
                 " arquivo(s) ou pasta(s) deixados de fora: " + omissionsText(contents));
    for (const std::string& missing : missingFoldersOf(bundle.manifest.records))
        flag(summary, "componente", "pasta n\xE3o encontrada: " + missing);
    for (const ArchiverRun& run : contents.archiverProblems) {
        // The code is compared as text because the field may hold a detail instead of a number
        // when the archiver never started.
        if (run.exitCode == "1")
            flag(summary, "compactador",
                 "terminou com aviso (c\xF3"
                 "digo 1)");
        else
            flag(summary, "compactador", "terminou sem sucesso (" + run.exitCode + ")");
    }
}

void addBenchmarkFlags(BundleSummary& summary) {
    const BenchmarkReading& benchmark = summary.benchmark;
    // A missing or unreadable result ends here with one flag: there are no figures to hold against
    // the limits.
    if (benchmark.found == BenchmarkFound::missing) {
        flag(summary, "BenchMark", "sem resultado no pacote");
        return;
    }
    if (benchmark.found == BenchmarkFound::unreadable) {
        flag(summary, "BenchMark", "resultado ileg\xEDvel (" + benchmark.why + ")");
        return;
    }
    addBenchmarkLimitFlags(limitFiguresOf(summary), summary.limits, &summary.flags);
}

void addTransactionFlags(BundleSummary& summary) {
    const TransactionCounts& counts = summary.transactions;
    for (const std::string& damaged : counts.damaged) flag(summary, "hist\xF3rico", damaged);
    // damaged holds the texts and damagedFiles the total: 7 files with 5 texts give "e mais 2".
    // The comparison also keeps the unsigned subtraction from wrapping.
    if (counts.damagedFiles > counts.damaged.size())
        flag(summary, "hist\xF3rico",
             "e mais " + std::to_string(counts.damagedFiles - counts.damaged.size()) +
                 " arquivo(s) com dano");
    // With no history file at all each day would be empty, so the days are flagged only when at
    // least one file was counted.
    if (counts.files > 0 && summary.period.known && summary.daysWithoutRecords > 0)
        flag(summary,
             "transa\xE7\xF5"
             "es",
             std::to_string(summary.daysWithoutRecords) +
                 " dia(s) do per\xEDodo sem transa\xE7\xE3o: " +
                 daysText(daysWithoutRecords(summary)));
    addFailedShareFlag(limitFiguresOf(summary), summary.limits, &summary.flags);
}

void addLogFlags(BundleSummary& summary) {
    if (!summary.period.known) return;
    // The tunnel keeps its logs by turn (Tubrix.log, Tubrix.log.1...), not by
    // day: a day without one of them says nothing.
    for (const ComponentLogs& component : summary.logs)
        if (component.silentDays > 0 && component.kind != "Tubrix")
            flag(summary, "logs",
                 component.kind + " (" + component.package + "): " +
                     std::to_string(component.silentDays) + " dia(s) do per\xEDodo sem log: " +
                     daysText(daysWithoutLogs(component, summary.period)));
}

// Sorts by falling count and keeps at most the given number. The sort is stable, so equal counts
// stay in the order they came: 3, 7, 3 with a most of 2 gives 7 and the first 3.
std::vector<NamedCount> mostFirst(std::vector<NamedCount> counts, size_t most) {
    std::stable_sort(counts.begin(), counts.end(),
                     [](const NamedCount& a, const NamedCount& b) { return a.count > b.count; });
    if (counts.size() > most) counts.resize(most);
    return counts;
}

// Turns the raw counters into named, sorted lists and totals. It must run before
// addTransactionFlags, which reads the daysWithoutRecords set here.
void summarizeTransactions(const Bundle& bundle, BundleSummary& summary) {
    const TransactionCounts& counts = summary.transactions;
    const std::vector<std::string> names = networkNamesOf(bundle.manifest.records);
    std::vector<NamedCount> networks, statuses, notOk;
    // The same index walks networks and statuses, 0 to 255, so names needs an entry for each index
    // that has records.
    for (size_t index = 0; index < 256; ++index) {
        if (counts.perNetwork[index]) networks.push_back({names[index], counts.perNetwork[index]});
        if (!counts.perStatus[index]) continue;
        const char* text = statusText(static_cast<unsigned>(index));
        NamedCount status{std::to_string(index) + " (" + text + ")", counts.perStatus[index]};
        statuses.push_back(status);
        if (std::string(text) != "ok") {
            notOk.push_back(status);
            // The total is added before the list is cut to ten, so it also covers the statuses
            // that topNotOk drops.
            summary.notOk += status.count;
        }
    }
    summary.networks = mostFirst(networks, networks.size());
    summary.statuses = mostFirst(statuses, statuses.size());
    summary.topNotOk = mostFirst(notOk, 10);
    const StatusClassCounts classes = statusClassCounts(counts.perStatus);
    summary.failedStatuses = classes.failedStatuses;
    summary.failed = classes.failed;
    summary.pending = classes.pending;
    for (const auto& day : counts.perDay) {
        uint64_t records = 0;
        for (uint64_t each : day) records += each;
        // A day's records are spread over its classes, so it is empty only when their sum is 0.
        if (records == 0) ++summary.daysWithoutRecords;
    }
}

void showAll(std::vector<std::string>& texts) {
    for (std::string& text : texts) text = shownText(text);
}

void showCounts(std::vector<NamedCount>& counts) {
    for (NamedCount& count : counts) count.name = shownText(count.name);
}

// Every text of the summary that came from the bundle, as the reader shows
// one: the console and the page take them from here.
void showBundleTexts(BundleSummary& summary) {
    summary.bundleName = shownText(summary.bundleName);
    for (SummaryFlag& each : summary.flags) each.text = shownText(each.text);
    for (CheckLine& line : summary.checks) line.text = shownText(line.text);
    RunFacts& run = summary.run;
    for (std::string* text : {&run.computer, &run.version, &run.kitVersion, &run.command,
                              &run.period, &run.start, &run.end, &run.system})
        *text = shownText(*text);
    for (SummaryComponent& part : run.components)
        for (std::string* text : {&part.kind, &part.package, &part.folder, &part.number})
            *text = shownText(*text);
    BundleContents& contents = summary.contents;
    for (OmissionGroup& group : contents.omissions) {
        group.reason = shownText(group.reason);
        showAll(group.first);
        showAll(group.paths);
    }
    for (ArchiverRun& archiver : contents.archiverProblems)
        for (std::string* text : {&archiver.exitCode, &archiver.arguments})
            *text = shownText(*text);
    showAll(contents.earlierSetAside);
    showCounts(contents.kept);
    BenchmarkReading& benchmark = summary.benchmark;
    for (std::string* text : {&benchmark.entry, &benchmark.why, &benchmark.header})
        *text = shownText(*text);
    for (BenchmarkFigure& figure : benchmark.figures)
        for (std::string* text : {&figure.label, &figure.value}) *text = shownText(*text);
    showAll(summary.transactions.damaged);
    showCounts(summary.networks);
    for (ComponentLogs& component : summary.logs)
        for (std::string* text : {&component.kind, &component.package}) *text = shownText(*text);
}

std::string baseName(const std::string& path) {
    // Both separators count, as the path may be a Windows or a Linux one: "C:\dir\a.zip" and
    // "dir/a.zip" both give "a.zip". A name without either is returned whole.
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

// The status alone chooses the words; the counts are only quoted. Status 0 with two warnings reads
// "Pacote inteiro (0 falha(s), 2 aviso(s))".
std::string verdictText(int status, uint32_t failures, uint32_t warnings) {
    return std::string(status == 0 ? "Pacote inteiro" : "Pacote com problemas") + " (" +
           std::to_string(failures) + " falha(s), " + std::to_string(warnings) + " aviso(s))";
}

BundleSummary summarizeBundle(const Bundle& bundle, const Verification& verification,
                              const DeskLimits& limits, const TransactionSink* sink) {
    BundleSummary summary;
    summary.bundleName = baseName(bundle.path);
    summary.status = verification.status;
    summary.checks = verification.lines;
    summary.hasManifest = bundle.hasManifest;
    summary.limits = limits;
    if (bundle.hasManifest) {
        summary.run = runFactsOf(bundle.manifest.records);
        readerPeriodOf(summary.run.period, &summary.period);
        summary.contents = contentsOf(bundle.manifest);
    }
    summary.benchmark = readBundleBenchmark(bundle);
    // The period must be set by now: this count and the log count below are both handed it.
    summary.transactions = countTransactions(bundle, verification, summary.period, sink);
    summarizeTransactions(bundle, summary);
    summary.logs =
        countLogs(bundle.manifest.records, summary.period, failedEntriesOf(bundle, verification));
    // Fills failures and warnings, so it comes before verdictText quotes them; being first, it
    // also puts the verification's lines at the head of the flags.
    addCheckFlags(verification, summary);
    summary.verdict = verdictText(summary.status, summary.failures, summary.warnings);
    addManifestFlags(bundle, summary);
    addBenchmarkFlags(summary);
    addTransactionFlags(summary);
    addLogFlags(summary);
    addDateFlags(summary);
    // Comes last because it rewrites texts that the steps above still compare raw, such as a
    // component's kind or an exit code, and because flags built from raw texts are then masked
    // here too.
    showBundleTexts(summary);
    return summary;
}
