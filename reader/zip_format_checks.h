// What the zip's own structure says before any entry is inflated: every
// byte of the file belongs to at most one entry, each local header agrees
// with its directory row, no bytes hide before, between or after the
// entries, each name is one a Windows desk unpacks as written, each entry is
// a file or a folder stored in a form the kit writes, and no name or comment
// holds a card number. An entry whose data cannot be trusted is refused: it
// is never inflated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/bundle.h"
#include "reader/verification.h"

enum class EntryData { readable, refused };

struct FormatFindings {
    std::vector<EntryData> data;  // by entry
    std::vector<CheckLine> lines;
    uint64_t nestedArchives = 0;  // entries that are archives themselves, read as they are
    uint64_t textsWithCards = 0;  // names and comments that hold a card number
};

// The most lines one kind of finding gives; the rest are counted in one more.
constexpr size_t formatLinesShown = 10;

FormatFindings checkZipFormat(const Bundle& bundle);

// The parts, each in its own file: where each entry lies and what its local
// header says; its name, kind and form.
void checkZipLayout(const Bundle& bundle, FormatFindings* findings);
void checkEntryNames(const Bundle& bundle, FormatFindings* findings);

// Failure lines of one kind, the first formatLinesShown of them written out.
class FormatFailures {
  public:
    FormatFailures(FormatFindings* findings, std::string more)
        : findings_(findings), more_(std::move(more)) {}
    ~FormatFailures();
    FormatFailures(const FormatFailures&) = delete;
    FormatFailures& operator=(const FormatFailures&) = delete;
    void add(const std::string& text);
    // add, and the entry is not read.
    void refuse(size_t entry, const std::string& text);

  private:
    FormatFindings* findings_;
    std::string more_;  // "<count> <more_>" ends the kind's lines
    size_t shown_ = 0;
    uint64_t hidden_ = 0;
};
