// Every check of "verificar" on an opened bundle, as lines a person reads and
// an exit status. The summary and the page show the same verdict.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "reader/bundle.h"
#include "reader/work_folder.h"

enum class CheckResult { fail, warn, pass };

// "FALHA", "AVISO" or "OK": how a line begins on the console and the page.
const char* checkResultLabel(CheckResult result);

struct CheckLine {
    CheckResult result = CheckResult::pass;
    std::string text;  // Windows-1252, without a line end; never a card number's digits
};

// A history file of the bundle written out whole into the work folder while
// it was checked, so that whoever reads its records next need not inflate it
// again.
struct ExtractedHistory {
    size_t entry = 0;  // index into Bundle::entries
    std::string path;  // in the work folder
};

struct Verification {
    int status = 0;                // a ReaderStatus
    std::string sha256;            // the bundle's, 64 lowercase hex digits; empty when unread
    std::vector<CheckLine> lines;  // failures first, then warnings, then what held
    // Card numbers and tracks found in clear in entries, and names and
    // comments that hold one: the desk keeps nothing else of such a bundle.
    uint64_t cardNumbers = 0;
    std::vector<ExtractedHistory> histories;
};

// expectedSha256: what the technician read out (case and blanks ignored), or null.
// The work folder receives the history files, read whole (histories).
Verification verifyBundle(const Bundle& bundle, ReaderWorkFolder& work, const char* expectedSha256);

// Prints the verification as verificar does: the SHA-256 line, then a line a check.
void printVerification(const Verification& verification);
