/*
 * Turns parsed manifest records into the run's facts, the content totals, the network names and
 * the missing folders. The public functions are separate passes over the records and share no
 * state, so their order is free, except that keptNumbers adds up what contentsOf gathered. The
 * columns of a record change meaning with its kind (size is bytes for a file, a record count for
 * an export), so each pass tests the kind before it uses the rest.
 */
#include "reader/summary_manifest.h"

#include <cstring>

namespace {

// Compared whole with an omission's detail, so it must stay spelled, without accents, as the
// manifest has it.
const char folderMissingReason[] = "pasta nao encontrada";

// The first matching row wins. A missing row and a row with an empty detail both give "", and
// callers can't tell them apart.
std::string runFact(const std::vector<ManifestRecord>& records, const char* name) {
    for (const ManifestRecord& record : records)
        if (record.kind == ManifestKind::run && record.entry == name) return record.detail;
    return "";
}

// Walks back over the digits at the end: "log_ZVSERV_12" gives "12", a name ending in a letter
// gives "". The result stays text, so leading zeros survive.
std::string trailingNumber(const std::string& package) {
    size_t start = package.size();
    while (start > 0 && package[start - 1] >= '0' && package[start - 1] <= '9') --start;
    return package.substr(start);
}

// A size that doesn't parse counts as 0, so one bad row lowers a total instead of ending the
// summary.
uint64_t numberOf(const std::string& text) {
    uint64_t value = 0;
    return manifestNumberOf(text, &value) ? value : 0;
}

// Merges by name and keeps the order of first appearance: 2 and later 1 under one name become a
// single entry of 3.
void addKept(const ManifestKept& kept, std::vector<NamedCount>* counts) {
    for (NamedCount& count : *counts)
        if (count.name == kept.name) {
            count.count += kept.count;
            return;
        }
    counts->push_back({kept.name, kept.count});
}

// A "mascarado" row: only a file where numbers were masked counts among the
// masked files; the numbers kept whole add up by exception.
void addMasked(const std::string& detail, BundleContents* contents) {
    ManifestMasked masked;
    // A detail that doesn't parse adds nothing, not even a masked file.
    if (!manifestMaskedOf(detail, &masked)) return;
    contents->maskedNumbers += masked.numbers;
    contents->maskedTracks += masked.tracks;
    if (masked.numbers + masked.tracks > 0) ++contents->maskedFiles;
    // Runs for rows with nothing masked too, since such a row may still list kept numbers.
    for (const ManifestKept& kept : masked.kept) addKept(kept, &contents->kept);
}

// Groups by the exact reason text. The group's first names stop at omissionNamesShown, while paths
// takes every entry, so count and paths.size() stay equal.
void addOmission(const ManifestRecord& record, BundleContents* contents) {
    ++contents->omitted;
    for (OmissionGroup& group : contents->omissions) {
        if (group.reason != record.detail) continue;
        ++group.count;
        if (group.first.size() < omissionNamesShown) group.first.push_back(record.entry);
        group.paths.push_back(record.entry);
        return;
    }
    contents->omissions.push_back({record.detail, 1, {record.entry}, {record.entry}});
}

void addArchiverRun(const ManifestRecord& record, BundleContents* contents) {
    // Only the text "0" means success. With an empty error the detail takes its place as the
    // explanation.
    if (record.error == "0") return;
    contents->archiverProblems.push_back(
        {record.error.empty() ? record.detail : record.error, record.entry});
}

}  // namespace

RunFacts runFactsOf(const std::vector<ManifestRecord>& records) {
    RunFacts run;
    run.computer = runFact(records, manifestRun::computer);
    run.version = runFact(records, manifestRun::version);
    run.kitVersion = runFact(records, manifestRun::kitVersion);
    run.command = runFact(records, manifestRun::command);
    run.period = runFact(records, manifestRun::period);
    run.start = runFact(records, manifestRun::start);
    run.end = runFact(records, manifestRun::end);
    run.system = runFact(records, manifestRun::system);
    run.clock = runFact(records, manifestRun::clock);
    if (run.system.empty()) {
        // A bundle of an older packer names no system; its Wine prefix says Wine.
        const std::string prefix = runFact(records, manifestRun::winePrefix);
        run.system = prefix.empty() ? "Windows (vers\xE3o n\xE3o registrada)"
                                    : "Wine (prefixo " + prefix + ")";
    }
    for (const ManifestRecord& record : records)
        if (record.kind == ManifestKind::component)
            run.components.push_back(
                {record.detail, record.entry, record.source, trailingNumber(record.entry)});
    return run;
}

BundleContents contentsOf(const ManifestReading& manifest) {
    BundleContents contents;
    contents.manifestProblems = static_cast<uint32_t>(manifest.problems.size());
    for (const ManifestRecord& record : manifest.records) {
        switch (record.kind) {
            case ManifestKind::file:
                ++contents.files;
                contents.bytes += numberOf(record.size);
                break;
            case ManifestKind::masked:
                addMasked(record.detail, &contents);
                break;
            case ManifestKind::omitted:
                addOmission(record, &contents);
                break;
            case ManifestKind::historyExport:
                ++contents.exports;
                contents.exportedRecords += numberOf(record.size);
                break;
            case ManifestKind::archiver:
                addArchiverRun(record, &contents);
                break;
            case ManifestKind::earlier:
                // Any detail other than this exact word counts as replaced.
                if (record.detail == "mantida")
                    ++contents.earlierKept;
                else
                    ++contents.earlierReplaced;
                break;
            case ManifestKind::earlierSetAside:
                contents.earlierSetAside.push_back(record.entry + " (" + record.detail + ")");
                break;
            default:
                break;
        }
    }
    return contents;
}

uint64_t keptNumbers(const BundleContents& contents) {
    uint64_t total = 0;
    for (const NamedCount& kept : contents.kept) total += kept.count;
    return total;
}

std::vector<std::string> networkNamesOf(const std::vector<ManifestRecord>& records) {
    // One slot for each value a byte can hold; a row with index 256 or above, or with no number,
    // is dropped.
    std::vector<std::string> names(256);
    for (const ManifestRecord& record : records) {
        uint64_t index = 0;
        if (record.kind == ManifestKind::network && manifestNumberOf(record.entry, &index) &&
            index < names.size() && names[index].empty())
            names[index] = record.detail;
    }
    // Filled in after all rows are read, because a fallback set earlier would look like a name and
    // shut out a later row.
    for (size_t index = 0; index < names.size(); ++index)
        if (names[index].empty()) names[index] = "rede " + std::to_string(index);
    return names;
}

std::vector<std::string> missingFoldersOf(const std::vector<ManifestRecord>& records) {
    std::vector<std::string> missing;
    for (const ManifestRecord& omission : records) {
        if (omission.kind != ManifestKind::omitted || omission.detail != folderMissingReason)
            continue;
        std::string kind = "componente";
        // The last component whose source begins the omitted path gives the kind, as the loop
        // doesn't stop at a match. Empty sources are skipped because they would match every path.
        for (const ManifestRecord& component : records)
            if (component.kind == ManifestKind::component && !component.source.empty() &&
                omission.entry.compare(0, component.source.size(), component.source) == 0)
                kind = component.detail;
        missing.push_back(kind + ": " + omission.entry);
    }
    return missing;
}
