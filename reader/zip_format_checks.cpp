/*
 * Runs the layout and name checks into one set of findings, adding a pass line only when neither
 * left a line.
 */
#include "reader/zip_format_checks.h"

// The count is written on destruction, so the findings must outlive this object: 13 failures give
// ten lines, then "e mais 3".
FormatFailures::~FormatFailures() {
    if (hidden_ > 0)
        findings_->lines.push_back(
            {CheckResult::fail, "e mais " + std::to_string(hidden_) + " " + more_});
}

void FormatFailures::add(const std::string& text) {
    if (shown_ == formatLinesShown) {
        ++hidden_;
        return;
    }
    ++shown_;
    findings_->lines.push_back({CheckResult::fail, text});
}

// The entry is refused even when its line is only counted.
void FormatFailures::refuse(size_t entry, const std::string& text) {
    findings_->data[entry] = EntryData::refused;
    add(text);
}

FormatFindings checkZipFormat(const Bundle& bundle) {
    FormatFindings findings;
    // Sized first, because refuse indexes data by entry.
    findings.data.assign(bundle.entries.size(), EntryData::readable);
    checkZipLayout(bundle, &findings);
    checkEntryNames(bundle, &findings);
    if (findings.lines.empty())
        findings.lines.push_back(
            {CheckResult::pass,
             "estrutura do zip: cada byte pertence a uma s\xF3 entrada, os cabe\xE7"
             "alhos locais conferem com o diret\xF3rio e o Windows descompacta cada nome como "
             "est\xE1"});
    return findings;
}
