/*
 * Compares the rows of a bundle's manifest with the entries of its archive and adds the findings
 * to a shared Verification. checkManifest indexes the archive's names, then has the rows checked,
 * and last looks for entries that no row named. RowChecks carries the state between these steps:
 * file rows leave behind the entry that each source was copied to, which the export rows need, and
 * present records the names that the last step relies on. The order of the steps therefore
 * matters.
 */
#include "reader/manifest_checks.h"

#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

// Eight digits and the terminator fill the buffer; 0x1A2B becomes "00001A2B".
std::string hex8(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

std::string lineOf(const ManifestRecord& record) {
    return "manifesto, linha " + std::to_string(record.line);
}

// The state of one pass over the rows.
struct RowChecks {
    const Bundle& bundle;
    // Runs parallel to bundle.names and bundle.entries: one index from entryAt serves all three.
    const std::vector<EntryCheck>& checks;
    Verification* verification;
    std::unordered_map<std::string, size_t> entryAt;
    std::unordered_set<std::string> named;
    std::unordered_map<std::string, std::string> copyOfSource;  // history source -> its entry
    uint64_t files = 0, filesWithoutCrc = 0, exports = 0;

    void fail(const std::string& text) { verification->lines.push_back({CheckResult::fail, text}); }
    void warn(const std::string& text) { verification->lines.push_back({CheckResult::warn, text}); }
    void pass(const std::string& text) { verification->lines.push_back({CheckResult::pass, text}); }
    // The entry's index, or a failure that the manifest names what the archive lacks.
    const ZipStoredEntry* present(const ManifestRecord& record) {
        // Noted before the lookup, for checkUnnamedEntries. A row kind that skipped present would
        // have its entries reported as unnamed.
        named.insert(record.entry);
        auto found = entryAt.find(record.entry);
        if (found != entryAt.end()) return &bundle.entries[found->second];
        fail(record.entry + ": consta do manifesto (linha " + std::to_string(record.line) +
             "), mas n\xE3o est\xE1 no pacote");
        return nullptr;
    }
};

void checkSize(RowChecks& rows, const ManifestRecord& record, const ZipStoredEntry& entry) {
    uint64_t size = 0;
    // An unreadable size is reported by manifest line, a differing one by entry name.
    if (!manifestNumberOf(record.size, &size)) {
        rows.fail(lineOf(record) + ": tamanho ileg\xEDvel (" + record.size + ")");
    } else if (size != entry.size) {
        rows.fail(record.entry + ": o manifesto diz " + std::to_string(size) +
                  " bytes, o pacote guarda " + std::to_string(entry.size));
    }
}

void checkFileRow(RowChecks& rows, const ManifestRecord& record) {
    ++rows.files;
    // Kept even when the entry turns out to be absent; an export made from that source then gets a
    // warning. A later row with the same source replaces the earlier one.
    if (!record.source.empty()) rows.copyOfSource[record.source] = record.entry;
    const ZipStoredEntry* entry = rows.present(record);
    if (!entry) return;
    checkSize(rows, record, *entry);
    uint32_t crc = 0;
    // A row whose CRC-32 does not read is only counted, and checkManifest gives one warning for
    // them together. Its size has been compared by then.
    if (!manifestCrcOf(record.detail, &crc)) {
        ++rows.filesWithoutCrc;
    } else if (crc != entry->crc32) {
        rows.fail(record.entry + ": o CRC-32 do manifesto (" + hex8(crc) + ") difere do pacote (" +
                  hex8(entry->crc32) + ")");
    }
}

void checkExportRow(RowChecks& rows, const ManifestRecord& record) {
    ++rows.exports;
    if (!rows.present(record)) return;
    uint64_t records = 0;
    if (!manifestNumberOf(record.size, &records)) {
        rows.fail(lineOf(record) + ": contagem de registros ileg\xEDvel (" + record.size + ")");
        return;
    }
    // Two steps lead from the export to its history: the source gives the entry it was copied to,
    // and that entry's name gives the index into checks.
    auto copy = rows.copyOfSource.find(record.source);
    auto at =
        copy == rows.copyOfSource.end() ? rows.entryAt.end() : rows.entryAt.find(copy->second);
    // A negative historyRecords means there is no count to compare with. That leaves the export
    // unproven rather than wrong, so it is a warning.
    if (at == rows.entryAt.end() || rows.checks[at->second].historyRecords < 0) {
        rows.warn(record.entry + ": o hist\xF3rico de que foi feita (" + record.source +
                  ") n\xE3o est\xE1 leg\xEDvel no pacote; contagem n\xE3o conferida");
        return;
    }
    // The conversion must come after the test above, as -1 would turn into a huge count.
    const uint64_t walked = static_cast<uint64_t>(rows.checks[at->second].historyRecords);
    if (walked != records)
        rows.fail(record.entry + ": o manifesto diz " + std::to_string(records) +
                  " registro(s), o hist\xF3rico " + copy->second + " tem " +
                  std::to_string(walked));
}

void checkEarlierRow(RowChecks& rows, const ManifestRecord& record) {
    const ZipStoredEntry* entry = rows.present(record);
    // An entry this run replaced has this run's size, not the older one's.
    if (entry && record.detail == "mantida") checkSize(rows, record, *entry);
}

void checkUnnamedEntries(RowChecks& rows) {
    uint64_t unnamed = 0;
    // Folders are looked up by the folders above named entries, not each against all.
    std::unordered_set<std::string> folders;
    // A named "a/b/c.txt" adds "a/" and "a/b/", so archive entries for those folders need no row
    // of their own. A folder entry with nothing named below it is still reported.
    for (const std::string& each : rows.named)
        for (size_t cut = each.find('/'); cut != std::string::npos; cut = each.find('/', cut + 1))
            folders.insert(each.substr(0, cut + 1));
    for (const std::string& name : rows.bundle.names) {
        // The manifest is exempt, so it need not list itself.
        if (name == manifestName || rows.named.count(name) || folders.count(name)) continue;
        rows.fail(name + ": est\xE1 no pacote, mas n\xE3o consta do manifesto");
        ++unnamed;
    }
    if (unnamed == 0)
        rows.pass("entradas do pacote: " + std::to_string(rows.bundle.names.size()) +
                  ", todas no manifesto");
}

void checkRows(RowChecks& rows) {
    for (const ManifestProblem& problem : rows.bundle.manifest.problems)
        rows.fail("manifesto, linha " + std::to_string(problem.line) + ": " + problem.why);
    // File rows first: an export is checked against the copy of its history file.
    for (const ManifestRecord& record : rows.bundle.manifest.records)
        if (record.kind == ManifestKind::file) checkFileRow(rows, record);
    // The second pass finds copyOfSource complete, so an export may stand before its history file
    // in the manifest.
    for (const ManifestRecord& record : rows.bundle.manifest.records) {
        if (record.kind == ManifestKind::historyExport) checkExportRow(rows, record);
        if (record.kind == ManifestKind::earlier) checkEarlierRow(rows, record);
    }
}

}  // namespace

void checkManifest(const Bundle& bundle, const std::vector<EntryCheck>& checks,
                   Verification* verification) {
    if (bundle.manifestForm == ManifestForm::unreadable) {
        verification->lines.push_back(
            {CheckResult::fail,
             std::string("o manifesto (") + manifestName +
                 ") est\xE1 gravado num formato que o leitor n\xE3o l\xEA: feitas "
                 "s\xF3 as verifica\xE7\xF5"
                 "es que o dispensam"});
        return;
    }
    // Going on without rows would report the archive's files one by one as unnamed, so a single
    // failure stands for them.
    if (!bundle.hasManifest) {
        verification->lines.push_back(
            {CheckResult::fail, std::string("o pacote n\xE3o tem manifesto (") + manifestName +
                                    "): feitas s\xF3 as verifica\xE7\xF5"
                                    "es que o dispensam"});
        return;
    }
    RowChecks rows{bundle, checks, verification, {}, {}, {}};
    // emplace keeps the first index of a repeated name, so later lookups compare with the first
    // such entry.
    for (size_t at = 0; at < bundle.names.size(); ++at)
        if (!rows.entryAt.emplace(bundle.names[at], at).second)
            rows.fail(bundle.names[at] + ": nome repetido no pacote");
    // Verification may already hold failures from elsewhere; only lines from here on decide
    // whether the rows held.
    const size_t before = verification->lines.size();
    checkRows(rows);
    bool filesHeld = true;
    // Warnings do not count against the pass line, so an export that could not be counted does not
    // withhold it.
    for (size_t at = before; at < verification->lines.size(); ++at)
        if (verification->lines[at].result == CheckResult::fail) filesHeld = false;
    if (filesHeld)
        rows.pass("arquivos do manifesto: " + std::to_string(rows.files) + ", exporta\xE7\xF5" +
                  "es: " + std::to_string(rows.exports) + "; todos conferem com o pacote");
    if (rows.filesWithoutCrc > 0)
        rows.warn(std::to_string(rows.filesWithoutCrc) +
                  " arquivo(s) do manifesto sem CRC-32 (pacote de um kit anterior): conferidos "
                  "s\xF3 pelo tamanho");
    // Runs after checkRows, when the set of named entries is complete.
    checkUnnamedEntries(rows);
}
