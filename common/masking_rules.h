// Which card-masking rules made a bundle. The masker's rules change with the
// kit's version: a bundle an older kit made may hold a number that today's
// masker masks without its packer having failed. The packer (an older archive
// of the run's name) and the desk's reader (verificar) say so from the
// bundle's manifest, by one rule.
#pragma once

#include <compare>
#include <string>

#include "common/manifest_records.h"

struct KitVersion {
    unsigned major = 0, minor = 0, patch = 0;
    auto operator<=>(const KitVersion&) const = default;
};

// The first kit version whose packer masks by the rules of common/card_mask.h
// (masked by default). Not the kit's own version: a later kit with the same
// rules leaves it as it is.
inline constexpr KitVersion maskingRulesVersion{1, 1, 0};

// "1.1.0", as the top CMakeLists.txt gives the kit's version: three numbers
// of up to nine digits, a dot between. False for anything else.
bool kitVersionOf(const std::string& text, KitVersion* version);
std::string kitVersionText(const KitVersion& version);

enum class MaskingRulesAge {
    current,  // the manifest's kit applies these rules or later ones
    older,    // it applied rules older than these
    unknown,  // the manifest does not say
};

struct ManifestKit {
    MaskingRulesAge rules = MaskingRulesAge::unknown;
    std::string version;  // the manifest's kit version as written; empty when it gives none
};

// What a kit manifest's rows say of its kit. A readable kit version decides.
// Without that row, only a manifest laid out as before kits wrote it (the
// program's version row, no system row, every row readable) is an older kit's;
// an unreadable or contradicted version is unknown.
ManifestKit kitOfManifest(const ManifestReading& manifest);

// "feito com as regras de um kit anterior", with the kit's version in
// brackets when the manifest gives it. For a kit whose rules are older.
std::string olderRulesNote(const ManifestKit& kit);
