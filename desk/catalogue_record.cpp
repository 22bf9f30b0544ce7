/*
 * Builds the rows a catalogue keeps of one bundle from its verification, its summary and the
 * transactions met while it was read. The collector has to be filled through its sink before
 * catalogueRecordOf runs, because transactions and day counts come from what it kept. The bundle's
 * kind decides how much is built: a card-bearing one keeps little more than its identity, a failed
 * one adds its verdict and failures, and a whole one gets everything.
 */
#include "desk/catalogue_record.h"

#include <map>
#include <tuple>

#include "history/history_export.h"
#include "reader/shown_text.h"
#include "reader/summary_manifest.h"

namespace {

const char* const serverPackagePrefix = "log_ZVSERV_";
const char* const clientPackagePrefix = "log_ZVCli_";
// The identifier the packer writes when the settings give none.
const char* const emptyIdentifier = "XXXX";

// Works on the byte values, so the result does not depend on the locale. In both ranges the small
// letter lies 0x20 higher: 0xC3 becomes 0xE3. 0xD7 is the multiplication sign and has no small
// form.
char lowerWindows1252(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7))
        return static_cast<char>(byte + 0x20);
    // These three capitals have their small letters 0x10 higher, as 0x8A and 0x9A.
    if (byte == 0x8A || byte == 0x8C || byte == 0x8E) return static_cast<char>(byte + 0x10);
    // Capital Y with diaeresis, whose small letter stands far away at 0xFF.
    if (byte == 0x9F) return static_cast<char>(0xFF);
    return c;
}

// The first component of that kind, or null. The pointer leads into run.components and is good
// only while run is unchanged.
const SummaryComponent* componentOf(const RunFacts& run, const char* kind) {
    for (const SummaryComponent& component : run.components)
        if (component.kind == kind) return &component;
    return nullptr;
}

// The identifier after the package name's prefix: the whole one, as the settings gave it.
std::string identifierOf(const std::string& package, const char* prefix) {
    const std::string start(prefix);
    // "log_ZVSERV_12" gives "12"; a package without the prefix is taken whole.
    return package.compare(0, start.size(), start) == 0 ? package.substr(start.size()) : package;
}

// The server's package decides the shop, the client's only when there is no server.
void setShop(const RunFacts& run, CatalogueBundle* bundle) {
    const SummaryComponent* server = componentOf(run, "servidor");
    const SummaryComponent* client = componentOf(run, "cliente");
    std::string identifier;
    if (server) identifier = identifierOf(server->package, serverPackagePrefix);
    bundle->shopSource = ShopKeySource::server;
    if (!server && client) {
        identifier = identifierOf(client->package, clientPackagePrefix);
        bundle->shopSource = ShopKeySource::client;
    }
    bundle->machine = run.computer;
    bundle->shop = identifier;
    // With neither component, an empty identifier or the packer's placeholder, the computer's name
    // stands in, so such machines are not all gathered under one shop.
    if (identifier.empty() || identifier == emptyIdentifier) {
        bundle->shop = run.computer;
        bundle->shopSource = ShopKeySource::computer;
    }
}

void setRun(const BundleSummary& summary, CatalogueBundle* b) {
    const RunFacts& run = summary.run;
    setShop(run, b);
    b->version = run.version, b->kitVersion = run.kitVersion, b->system = run.system;
    b->command = run.command, b->start = run.start, b->end = run.end;
    b->periodText = run.period, b->clock = run.clock;
    b->periodKnown = summary.period.known;
    b->firstDay = summary.period.first, b->lastDay = summary.period.last;
}

void setFigures(const BundleSummary& summary, CatalogueBundle* b) {
    const BundleContents& contents = summary.contents;
    b->files = contents.files, b->bytes = contents.bytes, b->omitted = contents.omitted;
    b->maskedNumbers = contents.maskedNumbers, b->maskedTracks = contents.maskedTracks;
    b->maskedFiles = contents.maskedFiles, b->keptNumbers = keptNumbers(contents);
    const BenchmarkReading& benchmark = summary.benchmark;
    b->benchmarkFound = benchmark.found;
    for (int kind = 0; kind < 3; ++kind) {
        b->grades[kind] = benchmark.grades[kind];
        b->benchmarkCounts[kind] = benchmark.counts[kind];
    }
    b->diskFreeMegabytes = benchmark.diskFreeMegabytes;
    b->memoryFreeMegabytes = benchmark.memoryFreeMegabytes;
    const TransactionCounts& counts = summary.transactions;
    b->records = counts.records, b->counted = counts.counted;
    b->failed = summary.failed, b->pending = summary.pending;
    b->outsidePeriod = counts.outsidePeriod, b->undated = counts.undated;
    b->damagedHistoryFiles = counts.damagedFiles;
}

// The networks by index as the desk matches them: a "rede" row with a name
// makes one shared across shops; any other index is "rede N", the shop's own.
std::vector<CatalogueNetwork> networksOf(const std::vector<ManifestRecord>& records) {
    const std::vector<std::string> names = networkNamesOf(records);
    std::vector<CatalogueNetwork> networks(names.size());
    for (size_t index = 0; index < names.size(); ++index) {
        const std::string name = shownText(names[index]);
        // Index 3 counts as unnamed when its name is exactly "rede 3", even if a row gave it that
        // name.
        const bool unnamed = names[index] == "rede " + std::to_string(index);
        networks[index] = {name, unnamed ? name : networkKeyOf(name),
                           unnamed ? NetworkScope::shop : NetworkScope::shared};
    }
    return networks;
}

// The component whose package holds a history entry ("<package>/...").
std::string componentOfEntry(const RunFacts& run, const std::string& entry) {
    // Passed through shownText so that it compares with the package names in the summary. An entry
    // without a slash is taken whole.
    const std::string package = shownText(entry.substr(0, entry.find('/')));
    for (const SummaryComponent& component : run.components)
        if (component.package == package && component.kind != "Tubrix") return component.kind;
    // No component matches, so the package name itself serves as the component and the record is
    // not lost.
    return package;
}

// Counted by component, day, network (as the desk matches it) and status.
using DayCountKey = std::tuple<std::string, int64_t, std::string, NetworkScope, uint8_t>;

void addDayCounts(const std::map<DayCountKey, CatalogueDayCount>& counts, CatalogueRecord* record) {
    // The map is ordered by its key, so the rows come out by component and day whatever order the
    // records were met in.
    for (const auto& each : counts) record->dayCounts.push_back(each.second);
}

void addTransactions(const Bundle& bundle, const BundleSummary& summary,
                     const RecordCollector& collected, CatalogueRecord* record) {
    const std::vector<CatalogueNetwork> networks = networksOf(bundle.manifest.records);
    std::map<DayCountKey, CatalogueDayCount> counts;
    for (const RecordCollector::Met& met : collected.met()) {
        const TransactionFacts& facts = met.facts;
        // The facts carry the network as an index into the manifest's names, which must reach that
        // far.
        const CatalogueNetwork& network = networks[facts.network];
        CatalogueTransaction row{componentOfEntry(summary.run, *met.entry),
                                 facts.day,
                                 facts.secondOfDay,
                                 facts.terminal,
                                 network,
                                 facts.status,
                                 facts.amountCents,
                                 facts.sequence};
        // Networks are told apart by key and scope: "Visa" and " VISA " on one day share a count,
        // which keeps the spelling met first.
        CatalogueDayCount& count =
            counts[{row.component, row.day, network.key, network.scope, facts.status}];
        // A new entry has 0 records, so the first one fills the whole row with a count of 1; later
        // ones only add to it.
        if (count.records++ == 0)
            count = {row.component, row.day, network, facts.status, statusClass(facts.status), 1};
        // Moved last, as the count above still reads the row.
        record->transactions.push_back(std::move(row));
    }
    addDayCounts(counts, record);
}

void addLogDays(const BundleSummary& summary, CatalogueRecord* record) {
    // perDay is counted from the period's first day: position 2 of a period starting on day 100 is
    // day 102. Days without files get no row.
    for (const ComponentLogs& component : summary.logs)
        for (size_t at = 0; at < component.perDay.size(); ++at)
            if (component.perDay[at].files > 0)
                record->logDays.push_back({component.kind, component.package,
                                           summary.period.first + static_cast<int64_t>(at),
                                           component.perDay[at].files, component.perDay[at].bytes});
}

void addDescriptions(const BundleSummary& summary, CatalogueRecord* record) {
    for (const SummaryFlag& flag : summary.flags)
        record->flags.push_back({flag.weight, flag.about, flag.text});
    for (const BenchmarkFigure& figure : summary.benchmark.figures)
        record->figures.push_back({figure.label, figure.value});
    // One row for each path, with the group's reason repeated.
    for (const OmissionGroup& group : summary.contents.omissions)
        for (const std::string& path : group.paths)
            record->omissions.push_back({group.reason, path});
}

void addCoverage(const BundleSummary& summary, CatalogueRecord* record) {
    // Without a known period the first and last day mean nothing, so no day is claimed.
    if (!summary.period.known) return;
    for (const SummaryComponent& component : summary.run.components)
        for (int64_t day = summary.period.first; day <= summary.period.last; ++day)
            record->coverage.push_back({component.kind, day});
}

void addFailures(const BundleSummary& summary, CatalogueRecord* record) {
    CatalogueBundle& b = record->bundle;
    b.bundleName = summary.bundleName;
    b.status = summary.status, b.verdict = summary.verdict;
    b.failures = summary.failures, b.warnings = summary.warnings;
    // Warnings are left out here, so a failed bundle keeps its failures alone.
    for (const SummaryFlag& flag : summary.flags)
        if (flag.weight == FlagWeight::fail)
            record->flags.push_back({flag.weight, flag.about, flag.text});
}

}  // namespace

TransactionSink RecordCollector::sink() {
    // The sink holds the collector's address, so the collector must neither move nor end while a
    // reader still uses it.
    return {this, &RecordCollector::record};
}

void RecordCollector::record(void* context, const TransactionFacts& facts) {
    // Records not marked as counted are dropped, so they reach neither the transactions nor the
    // day counts.
    if (facts.counting != RecordCounting::counted) return;
    // addTransactions follows the entry later, so it must still be valid then.
    static_cast<RecordCollector*>(context)->met_.push_back({facts.entry, facts});
}

std::string networkKeyOf(const std::string& name) {
    const size_t first = name.find_first_not_of(" \t");
    // A name of blanks and tabs only, or an empty one, has an empty key.
    if (first == std::string::npos) return "";
    std::string key = name.substr(first, name.find_last_not_of(" \t") - first + 1);
    for (char& c : key) c = lowerWindows1252(c);
    return key;
}

CatalogueRecord catalogueRecordOf(const Bundle& bundle, const Verification& verification,
                                  const BundleSummary& summary, const RecordCollector& collected,
                                  const BundleFileFacts& file) {
    CatalogueRecord record;
    CatalogueBundle& b = record.bundle;
    b.sha256 = verification.sha256, b.size = file.size, b.fileTime = file.fileTime;
    b.cardNumbers = verification.cardNumbers;
    // Card numbers are asked about first: a bundle that has them and also failed is card-bearing,
    // not failed.
    b.kind = verification.cardNumbers > 0 ? BundleKind::cardBearing
             : summary.status != 0        ? BundleKind::failed
                                          : BundleKind::whole;
    // Leaves before the summary is copied, so no name, verdict or text of such a bundle enters the
    // record.
    if (b.kind == BundleKind::cardBearing) return record;
    addFailures(summary, &record);
    if (b.kind == BundleKind::failed) return record;
    // addFailures has already put in the failures, and addDescriptions adds every flag again;
    // without this they would stand twice.
    record.flags.clear();
    setRun(summary, &b);
    setFigures(summary, &b);
    addDescriptions(summary, &record);
    addTransactions(bundle, summary, collected, &record);
    addLogDays(summary, &record);
    addCoverage(summary, &record);
    return record;
}
