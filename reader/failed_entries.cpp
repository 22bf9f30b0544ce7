/*
 * Finds the entries a verification failed by reading their names back from the text of its failure
 * lines. It first maps each name's shown spelling to the real name, then tries the beginnings of
 * each failure line against that map. When no line failed, the result is empty and no map is
 * built.
 */
#include "reader/failed_entries.h"

#include <unordered_map>

#include "reader/shown_text.h"

std::unordered_set<std::string> failedEntriesOf(const Bundle& bundle,
                                                const Verification& verification) {
    std::unordered_set<std::string> failed;
    bool anyFailed = false;
    for (const CheckLine& line : verification.lines)
        anyFailed = anyFailed || line.result == CheckResult::fail;
    if (!anyFailed) return failed;
    // The lines show names as the console does: looked up by that spelling.
    // A file the manifest names but the zip lacks fails too.
    std::unordered_map<std::string, const std::string*> byShown;
    // The map points into the bundle's own strings. emplace keeps the first name of a spelling, so
    // the zip's names win over the manifest's.
    for (const std::string& name : bundle.names) byShown.emplace(shownText(name), &name);
    for (const ManifestRecord& record : bundle.manifest.records)
        if (record.kind == ManifestKind::file)
            byShown.emplace(shownText(record.entry), &record.entry);
    for (const CheckLine& line : verification.lines) {
        if (line.result != CheckResult::fail) continue;
        // A name may itself hold ": ", so each cut is tried, shortest first: "a: b.log: x" is
        // looked up as "a", then as "a: b.log".
        for (size_t cut = line.text.find(": "); cut != std::string::npos;
             cut = line.text.find(": ", cut + 1)) {
            auto found = byShown.find(line.text.substr(0, cut));
            if (found == byShown.end()) continue;
            failed.insert(*found->second);
            break;
        }
    }
    return failed;
}
