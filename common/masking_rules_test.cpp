/*
 * Builds small tab-separated manifests in memory, reads them with readManifestText and checks what
 * kitOfManifest concludes about the masking rules behind them. A single readable version decides
 * by its number; without a version row, the other rows decide between older and unknown. The
 * remaining tests pin the wording of the note on older rules and the strict three-part form of a
 * version.
 */
#include "common/masking_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char programRow[] = "execucao\tversao\t\t\t\tZVZipLog 18/Nov/2016\t\r\n";
const char systemRow[] = "execucao\tsistema\t\t\t\tWindows 10.0\t\r\n";

std::string kitRow(const std::string& version) {
    return "execucao\tversao do kit\t\t\t\t" + version + "\t\r\n";
}

// Puts the header line before the rows to make a whole manifest. A failed reading is reported but
// does not stop the helper, so the calling test still makes its own comparison.
ManifestKit kitOf(const std::string& rows) {
    const std::string text = std::string(manifestHeader) + "\r\n" + rows;
    ManifestReading reading;
    EXPECT_TRUE(readManifestText(text.data(), text.size(), &reading));
    return kitOfManifest(reading);
}

TEST(MaskingRules, TheManifestsKitVersionOrLayoutDecides) {
    struct Case {
        const char* what;
        std::string rows;
        MaskingRulesAge rules;
    };
    // Neither row gives a kit version, so what a case appends to plain is what its result turns
    // on.
    const std::string plain = std::string(programRow) + systemRow;
    const Case cases[] = {
        {"an older kit's version", plain + kitRow("1.0.0"), MaskingRulesAge::older},
        {"compared by number, not text", plain + kitRow("1.0.10"), MaskingRulesAge::older},
        {"the rules' own version", plain + kitRow("1.1.0"), MaskingRulesAge::current},
        {"a later kit", plain + kitRow("1.10.0"), MaskingRulesAge::current},
        {"a later major version", plain + kitRow("2.0.0"), MaskingRulesAge::current},
        {"an unreadable version", plain + kitRow("1.0"), MaskingRulesAge::unknown},
        {"a version with words", plain + kitRow("1.0.0-beta"), MaskingRulesAge::unknown},
        {"two versions that differ", plain + kitRow("1.0.0") + kitRow("1.1.0"),
         MaskingRulesAge::unknown},
        // Kits wrote the system row and their version from the same release on.
        {"no version, the older layout", programRow, MaskingRulesAge::older},
        {"no version, yet the system row", plain, MaskingRulesAge::unknown},
        {"no run rows at all", "rede\t1\t\t\t\tCIELO\t\r\n", MaskingRulesAge::unknown},
        {"no version, a damaged row", std::string(programRow) + "execucao\tsistema\r\n",
         MaskingRulesAge::unknown},
    };
    for (const Case& each : cases) EXPECT_EQ(kitOf(each.rows).rules, each.rules) << each.what;
}

TEST(MaskingRules, TheNoteNamesTheVersionTheManifestGives) {
    EXPECT_EQ(olderRulesNote(kitOf(std::string(programRow) + systemRow + kitRow("1.0.0"))),
              "feito com as regras de um kit anterior (1.0.0)");
    // Without a version row the note has no parentheses; the missing system row alone marks the
    // kit as older.
    EXPECT_EQ(olderRulesNote(kitOf(programRow)), "feito com as regras de um kit anterior");
}

TEST(MaskingRules, VersionsReadAsTheBuildWritesThem) {
    KitVersion version;
    // ASSERT, as the next check reads the version this call fills in.
    ASSERT_TRUE(kitVersionOf("12.0.345", &version));
    EXPECT_EQ(kitVersionText(version), "12.0.345");
    EXPECT_EQ(kitVersionText(maskingRulesVersion), "1.1.0");
    // Refused here: too few parts, an empty part, a trailing dot, a letter, a leading blank, a
    // minus sign and a part of ten digits.
    for (const char* text :
         {"", "1", "1.0", "1..0", "1.0.0.", ".1.0", "1.0.x", " 1.0.0", "1.0.1234567890", "-1.0.0"})
        EXPECT_FALSE(kitVersionOf(text, &version)) << text;
}

}  // namespace
