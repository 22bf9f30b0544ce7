#include "common/masking_rules.h"

namespace {

// The number at text[*at] up to the next dot or the end; at moves past it.
bool versionPart(const std::string& text, size_t* at, unsigned* part) {
    const size_t first = *at;
    unsigned value = 0;
    while (*at < text.size() && text[*at] >= '0' && text[*at] <= '9' && *at - first < 9)
        value = value * 10 + static_cast<unsigned>(text[(*at)++] - '0');
    if (*at == first || (*at < text.size() && text[*at] != '.')) return false;
    *part = value;
    return true;
}

// The facts of the run rows that tell a kit's manifest layout.
struct RunRows {
    const std::string* kitVersion = nullptr;
    bool contradicted = false;  // two kit version rows that differ
    bool program = false;       // the program's version row, which every kit wrote
    bool system = false;        // written since the kit writes its version too
};

RunRows runRowsOf(const ManifestReading& manifest) {
    RunRows rows;
    for (const ManifestRecord& record : manifest.records) {
        if (record.kind != ManifestKind::run) continue;
        if (record.entry == manifestRun::kitVersion) {
            rows.contradicted =
                rows.contradicted || (rows.kitVersion && *rows.kitVersion != record.detail);
            rows.kitVersion = &record.detail;
        }
        rows.program = rows.program || record.entry == manifestRun::version;
        rows.system = rows.system || record.entry == manifestRun::system;
    }
    return rows;
}

}  // namespace

bool kitVersionOf(const std::string& text, KitVersion* version) {
    KitVersion read;
    size_t at = 0;
    if (!versionPart(text, &at, &read.major) || at++ == text.size() ||
        !versionPart(text, &at, &read.minor) || at++ == text.size() ||
        !versionPart(text, &at, &read.patch) || at != text.size())
        return false;
    *version = read;
    return true;
}

std::string kitVersionText(const KitVersion& version) {
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
           std::to_string(version.patch);
}

ManifestKit kitOfManifest(const ManifestReading& manifest) {
    const RunRows rows = runRowsOf(manifest);
    ManifestKit kit;
    if (!rows.kitVersion) {
        // A damaged row might have been the version: only a whole manifest tells.
        if (rows.program && !rows.system && manifest.problems.empty())
            kit.rules = MaskingRulesAge::older;
        return kit;
    }
    kit.version = *rows.kitVersion;
    KitVersion version;
    if (rows.contradicted || !kitVersionOf(kit.version, &version)) return kit;
    kit.rules = version < maskingRulesVersion ? MaskingRulesAge::older : MaskingRulesAge::current;
    return kit;
}

std::string olderRulesNote(const ManifestKit& kit) {
    std::string note = "feito com as regras de um kit anterior";
    if (!kit.version.empty()) note += " (" + kit.version + ")";
    return note;
}
