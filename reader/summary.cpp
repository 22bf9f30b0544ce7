#include "reader/summary.h"

#include <algorithm>

#include "history/history_export.h"
#include "reader/summary_manifest.h"

namespace {

const char* const gradeNames[3] = {"criptografia", "escrita", "leitura"};

void flag(BundleSummary& summary, const char* about, const std::string& text) {
    summary.flags.push_back({FlagWeight::flag, about, text});
}

void addCheckFlags(const Verification& verification, BundleSummary& summary) {
    for (const CheckLine& line : verification.lines) {
        if (line.result == CheckResult::pass) continue;
        const bool failed = line.result == CheckResult::fail;
        ++(failed ? summary.failures : summary.warnings);
        summary.flags.push_back(
            {failed ? FlagWeight::fail : FlagWeight::warn, "verifica\xE7\xE3o", line.text});
    }
}

void addManifestFlags(const Bundle& bundle, BundleSummary& summary) {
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
             std::to_string(contents.omitted) + " arquivo(s) ou pasta(s) deixados de fora");
    for (const std::string& missing : missingFoldersOf(bundle.manifest.records))
        flag(summary, "componente", "pasta n\xE3o encontrada: " + missing);
    for (const ArchiverRun& run : contents.archiverProblems) {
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
    if (benchmark.found == BenchmarkFound::missing) {
        flag(summary, "BenchMark", "sem resultado no pacote");
        return;
    }
    if (benchmark.found == BenchmarkFound::unreadable) {
        flag(summary, "BenchMark", "resultado ileg\xEDvel (" + benchmark.why + ")");
        return;
    }
    const DeskLimits& limits = summary.limits;
    for (int kind = 0; kind < 3; ++kind)
        if (limits.grades[kind].known && benchmark.grades[kind] < limits.grades[kind].value)
            flag(summary, "BenchMark",
                 std::string("nota de ") + gradeNames[kind] + " " +
                     std::to_string(static_cast<uint64_t>(benchmark.grades[kind])) +
                     ", abaixo do m\xEDnimo " +
                     std::to_string(static_cast<uint64_t>(limits.grades[kind].value)));
    if (limits.diskFreeMegabytes.known && benchmark.diskFreeMegabytes >= 0 &&
        benchmark.diskFreeMegabytes < limits.diskFreeMegabytes.value)
        flag(summary, "BenchMark",
             "espa\xE7o livre em disco " +
                 std::to_string(static_cast<uint64_t>(benchmark.diskFreeMegabytes)) +
                 " MB, abaixo do m\xEDnimo " +
                 std::to_string(static_cast<uint64_t>(limits.diskFreeMegabytes.value)) + " MB");
    if (limits.memoryFreeMegabytes.known && benchmark.memoryFreeMegabytes >= 0 &&
        benchmark.memoryFreeMegabytes < limits.memoryFreeMegabytes.value)
        flag(summary, "BenchMark",
             "mem\xF3ria livre " +
                 std::to_string(static_cast<uint64_t>(benchmark.memoryFreeMegabytes)) +
                 " MB, abaixo do m\xEDnimo " +
                 std::to_string(static_cast<uint64_t>(limits.memoryFreeMegabytes.value)) + " MB");
}

void addTransactionFlags(BundleSummary& summary) {
    const TransactionCounts& counts = summary.transactions;
    for (const std::string& damaged : counts.damaged) flag(summary, "hist\xF3rico", damaged);
    if (counts.damagedFiles > counts.damaged.size())
        flag(summary, "hist\xF3rico",
             "e mais " + std::to_string(counts.damagedFiles - counts.damaged.size()) +
                 " arquivo(s) com dano");
    if (counts.files > 0 && summary.period.known && summary.daysWithoutRecords > 0)
        flag(summary,
             "transa\xE7\xF5"
             "es",
             std::to_string(summary.daysWithoutRecords) +
                 " dia(s) do per\xEDodo sem transa\xE7\xE3o");
    const DeskLimit& limit = summary.limits.notOkPercent;
    if (limit.known && counts.counted > 0 &&
        summary.notOk * 100 > static_cast<uint64_t>(limit.value) * counts.counted)
        flag(summary,
             "transa\xE7\xF5"
             "es",
             std::to_string(summary.notOk * 100 / counts.counted) +
                 "% com status diferente de ok (m\xE1ximo " +
                 std::to_string(static_cast<uint64_t>(limit.value)) + "%)");
}

void addLogFlags(BundleSummary& summary) {
    if (!summary.period.known) return;
    // The tunnel keeps its logs by turn (Tubrix.log, Tubrix.log.1...), not by
    // day: a day without one of them says nothing.
    for (const ComponentLogs& component : summary.logs)
        if (component.silentDays > 0 && component.kind != "Tubrix")
            flag(summary, "logs",
                 component.kind + " (" + component.package + "): " +
                     std::to_string(component.silentDays) + " dia(s) do per\xEDodo sem log");
}

std::vector<NamedCount> mostFirst(std::vector<NamedCount> counts, size_t most) {
    std::stable_sort(counts.begin(), counts.end(),
                     [](const NamedCount& a, const NamedCount& b) { return a.count > b.count; });
    if (counts.size() > most) counts.resize(most);
    return counts;
}

void summarizeTransactions(const Bundle& bundle, BundleSummary& summary) {
    const TransactionCounts& counts = summary.transactions;
    const std::vector<std::string> names = networkNamesOf(bundle.manifest.records);
    std::vector<NamedCount> networks, statuses, notOk;
    for (size_t index = 0; index < 256; ++index) {
        if (counts.perNetwork[index]) networks.push_back({names[index], counts.perNetwork[index]});
        if (!counts.perStatus[index]) continue;
        const char* text = statusText(static_cast<unsigned>(index));
        NamedCount status{std::to_string(index) + " (" + text + ")", counts.perStatus[index]};
        statuses.push_back(status);
        if (std::string(text) != "ok") {
            notOk.push_back(status);
            summary.notOk += status.count;
        }
    }
    summary.networks = mostFirst(networks, networks.size());
    summary.statuses = mostFirst(statuses, statuses.size());
    summary.topNotOk = mostFirst(notOk, 10);
    for (const auto& day : counts.perDay) {
        uint64_t records = 0;
        for (uint64_t each : day) records += each;
        if (records == 0) ++summary.daysWithoutRecords;
    }
}

std::string baseName(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::string verdictText(int status, uint32_t failures, uint32_t warnings) {
    return std::string(status == 0 ? "Pacote inteiro" : "Pacote com problemas") + " (" +
           std::to_string(failures) + " falha(s), " + std::to_string(warnings) + " aviso(s))";
}

BundleSummary summarizeBundle(const Bundle& bundle, const Verification& verification,
                              const DeskLimits& limits) {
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
    summary.transactions = countTransactions(bundle, verification, summary.period);
    summarizeTransactions(bundle, summary);
    summary.logs = countLogs(bundle.manifest.records, summary.period);
    addCheckFlags(verification, summary);
    summary.verdict = verdictText(summary.status, summary.failures, summary.warnings);
    addManifestFlags(bundle, summary);
    addBenchmarkFlags(summary);
    addTransactionFlags(summary);
    addLogFlags(summary);
    return summary;
}
