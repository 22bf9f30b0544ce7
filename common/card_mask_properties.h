// What every masked copy must show, whatever bytes it was made of: the fuzz
// target checks these on what it is given, the masker's tests on the inputs
// the fuzzer once found breaking them. Each check returns what failed, or
// nullptr.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "common/card_mask.h"

namespace cardmaskcheck {

struct Masked {
    std::string text;
    CardMaskCounts counts;
};

inline Masked maskWhole(const std::string& source) {
    Masked out{source, {}};
    CardMaskStream stream;
    maskCardsAtEnd(stream, out.text.data(), out.text.size());
    out.counts = stream.counts;
    return out;
}

// The copy loop of card_mask.h over a buffer of capacity bytes, its reads
// cycling through reads; nullptr in *failure when the masker kept its word.
inline Masked maskInCopy(const std::string& source, size_t capacity,
                         const std::vector<size_t>& reads, const char** failure) {
    std::vector<char> buffer(capacity);
    CardMaskStream stream;
    Masked out;
    size_t offset = 0;
    size_t held = 0;
    *failure = nullptr;
    for (size_t call = 0; offset < source.size(); ++call) {
        const size_t got =
            std::min({capacity - held, reads[call % reads.size()], source.size() - offset});
        if (got == 0) {
            *failure = "the buffer filled with bytes held back";
            return out;
        }
        std::memcpy(buffer.data() + held, source.data() + offset, got);
        offset += got;
        const size_t ready = maskCardsInBuffer(stream, buffer.data(), held + got);
        if (ready > held + got) {
            *failure = "more bytes ready than fed";
            return out;
        }
        held = held + got - ready;
        if (held > cardMaskMaxHeld) {
            *failure = "more bytes held than cardMaskMaxHeld";
            return out;
        }
        out.text.append(buffer.data(), ready);
        std::memmove(buffer.data(), buffer.data() + ready, held);
    }
    maskCardsAtEnd(stream, buffer.data(), held);
    out.text.append(buffer.data(), held);
    out.counts = stream.counts;
    return out;
}

inline uint64_t keptTotal(const CardMaskCounts& counts) {
    uint64_t total = 0;
    for (uint64_t kept : counts.kept) total += kept;
    return total;
}

inline bool sameCounts(const CardMaskCounts& a, const CardMaskCounts& b) {
    return a.numbers == b.numbers && a.tracks == b.tracks &&
           std::equal(std::begin(a.kept), std::end(a.kept), std::begin(b.kept));
}

// The length kept, and only printable characters turned into '*', and only
// when something was counted as masked.
inline const char* changesOnlyMasks(const std::string& source, const Masked& masked) {
    if (masked.text.size() != source.size()) return "the length changed";
    bool changed = false;
    for (size_t i = 0; i < source.size(); ++i) {
        const auto before = static_cast<unsigned char>(source[i]);
        if (masked.text[i] == source[i]) continue;
        changed = true;
        if (masked.text[i] != '*') return "a byte changed into something else than '*'";
        if (before < 0x20 || before > 0x7E) return "a byte that is no printable character changed";
    }
    if (changed != (masked.counts.numbers + masked.counts.tracks > 0))
        return "what changed disagrees with what was counted";
    return nullptr;
}

// A masked copy masked again: nothing more found, nothing changed, the same
// numbers kept by the same exceptions.
inline const char* stableWhenMaskedAgain(const Masked& masked) {
    const Masked again = maskWhole(masked.text);
    if (again.counts.numbers != 0 || again.counts.tracks != 0)
        return "a masked copy masked again masked more";
    if (again.text != masked.text) return "a masked copy masked again changed";
    if (!std::equal(std::begin(again.counts.kept), std::end(again.counts.kept),
                    std::begin(masked.counts.kept)))
        return "a masked copy masked again kept other numbers whole";
    return nullptr;
}

// Every property of source's masked copy through the given copy loop.
inline const char* checkCopy(const std::string& source, size_t capacity,
                             const std::vector<size_t>& reads, Masked* result) {
    *result = maskWhole(source);
    if (const char* failed = changesOnlyMasks(source, *result)) return failed;
    if (const char* failed = stableWhenMaskedAgain(*result)) return failed;
    const char* failed = nullptr;
    const Masked copied = maskInCopy(source, capacity, reads, &failed);
    if (failed) return failed;
    if (copied.text != result->text) return "the copy loop masked otherwise than the whole";
    if (!sameCounts(copied.counts, result->counts))
        return "the copy loop counted otherwise than the whole";
    return nullptr;
}

// A PAN planted between blanks: its digits from the seventh to the fifth
// from its end are masked, unless an exception kept a number whole.
inline const char* checkPlanted(const std::string& before, const char* pan,
                                const std::string& after, size_t capacity,
                                const std::vector<size_t>& reads) {
    const std::string planted = before + " " + pan + " " + after;
    Masked masked;
    if (const char* failed = checkCopy(planted, capacity, reads, &masked)) return failed;
    const size_t at = before.size() + 1;
    const size_t digits = std::strlen(pan);
    bool whole = false;
    for (size_t i = 6; i + 4 < digits; ++i) whole = whole || masked.text[at + i] != '*';
    // Digits around it may make an access key or a slip that holds it: then
    // an exception kept something.
    if (whole && keptTotal(masked.counts) == 0) return "a planted PAN was left whole";
    return nullptr;
}

}  // namespace cardmaskcheck
