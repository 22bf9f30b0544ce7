/*
 * Feeds byte strings through the strict scanner and compares the copied bytes and, where it
 * matters, the number count. The tests go through copyStrict, which reads into a small buffer,
 * writes the bytes the scanner is done with and carries the held digits to the front of the next
 * read. Two tests vary the read size, so that numbers fall across buffer edges and depend on the
 * digits and counts kept in the stream; the last compares a complete end with a cut one.
 */
#include "common/card_mask_strict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Strict {
    std::string bytes;
    CardMaskCounts counts;
};

// The copy loop of card_mask.h with the strict scanner, reads of at most
// chunk bytes into a buffer of 64 bytes.
Strict copyStrict(const std::string& source, size_t chunk,
                  CardStreamEnd end = CardStreamEnd::complete) {
    char buffer[64];
    StrictCardMaskStream stream;
    Strict out;
    size_t offset = 0, held = 0;
    for (;;) {
        // At most 12 bytes are held, so at least 52 of the 64 are free and a zero here means the
        // source is used up.
        const size_t got = std::min({sizeof buffer - held, chunk, source.size() - offset});
        if (got == 0) break;
        std::memcpy(buffer + held, source.data() + offset, got);
        offset += got;
        const size_t ready = maskStrictCardsInBuffer(stream, buffer, held + got);
        out.bytes.append(buffer, ready);
        held = held + got - ready;
        EXPECT_LE(held, strictCardMaskMaxHeld);
        // Only after the ready bytes are written, as this overwrites them; the two ranges may
        // overlap.
        std::memmove(buffer, buffer + ready, held);
    }
    // Must run before the append, since it masks the held digits in place. It resets the stream
    // but keeps the counts read below.
    maskStrictCardsAtEnd(stream, buffer, held, end);
    out.bytes.append(buffer, held);
    out.counts = stream.counts;
    return out;
}

struct StrictCase {
    const char* name;
    std::string source;
    std::string masked;
    uint64_t numbers;
};

TEST(StrictCardMask, MasksAPanWhateverStandsBesideIt) {
    // In "a digit after", the first 16 of 17 digits are the PAN: offsets 6 to 11 are masked and
    // 11112 stays. The NUL row gives its length, 18, because a plain literal would end at the
    // first NUL.
    const std::vector<StrictCase> cases = {
        {"letters beside (a tag and a length)", "A14111111111111111B", "A1411111******1111B", 1},
        {"a digit after", "41111111111111112", "411111******11112", 1},
        {"NUL bytes beside",
         std::string("\0"
                     "4111111111111111"
                     "\xFF",
                     18),
         std::string("\0"
                     "411111******1111"
                     "\xFF",
                     18),
         1},
        {"two PANs joined", "41111111111111115555555555554444", "411111******1111555555******4444",
         2},
        {"no Luhn digit", "x4111111111111112x", "x4111111111111112x", 0},
        {"too short", "411111111111", "411111111111", 0},
        {"grouped: the text rules' business", "4111 1111 1111 1111", "4111 1111 1111 1111", 0},
        {"no digits", "tag and length bytes", "tag and length bytes", 0},
    };
    for (const StrictCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole and one byte a read: the hold-back changes nothing.
        for (size_t chunk : {size_t{64}, size_t{1}, size_t{7}}) {
            const Strict out = copyStrict(c.source, chunk);
            EXPECT_EQ(out.bytes, c.masked) << "reads of " << chunk;
            // Held digits are scanned again with the next read, and a window ending in them must
            // still count once.
            EXPECT_EQ(out.counts.numbers, c.numbers) << "reads of " << chunk;
        }
    }
}

TEST(StrictCardMask, AnyReadSizeGivesTheWholeScan) {
    // Long digit runs cross every buffer edge; windows inside them overlap.
    std::string source;
    // Only odd rounds add an 'x', so digits join across rounds: a run between two of them has at
    // least 94 digits, more than the buffer.
    for (int i = 0; i < 12; ++i)
        source += std::string(i % 5, '7') + "4111111111111111" + (i % 2 ? "x" : "") +
                  "378282246310005" + std::string(i % 3, '0') + "5555555555554444";
    // This reference also crosses buffer edges, so its content is checked by itself before the
    // other sizes are compared with it.
    const Strict whole = copyStrict(source, 64);
    EXPECT_EQ(whole.bytes.find("4111111111111111"), std::string::npos);
    EXPECT_EQ(whole.bytes.find("5555555555554444"), std::string::npos);
    EXPECT_EQ(whole.bytes.size(), source.size());
    for (size_t chunk = 1; chunk < 64; chunk += 3) {
        const Strict out = copyStrict(source, chunk);
        EXPECT_EQ(out.bytes, whole.bytes) << "reads of " << chunk;
        EXPECT_EQ(out.counts.numbers, whole.counts.numbers) << "reads of " << chunk;
    }
}

TEST(StrictCardMask, ACutEndMasksWhatMayBeginACardNumber) {
    // Fifteen digits of a Visa number: complete, no PAN; cut, its last
    // digit may not have been written yet.
    const std::string source = "log 7411111111111111";
    EXPECT_EQ(copyStrict(source, 5).bytes, source);
    const Strict cut = copyStrict(source, 5, CardStreamEnd::cut);
    // The 15-digit window starts at the 4, after the stray 7: six digits stay and nine are masked,
    // with no last four kept.
    EXPECT_EQ(cut.bytes, "log 7411111*********");
    EXPECT_EQ(cut.counts.numbers, 1u);
    // No issuer begins with 9: nothing to hide.
    EXPECT_EQ(copyStrict("log 999999999999999", 5, CardStreamEnd::cut).bytes,
              "log 999999999999999");
}

}  // namespace
