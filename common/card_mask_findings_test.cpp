// Inputs the masker's fuzz target once found breaking its properties
// (common/card_mask_properties.h), each as the target took it apart: the bytes
// before the planted PAN, the bytes after it, the copy loop's buffer and reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/card_mask_properties.h"

using namespace std::string_literals;

namespace {

std::string said(const char* failure) {
    return failure ? failure : "";
}

struct Finding {
    std::string before;
    std::string after;
    size_t capacity;
    std::vector<size_t> reads;
    const char* pan;
};

// An EMV element's hex letters masked made "BFPAN=" read "**PAN=" on the
// masked copy: a field name before an EAN-13 that the first pass rightly kept.
// The buffers are as large again as the masker may hold back (they were
// found when it held less).
const Finding findings[] = {
    {""s,
     "O\x82\xfc\x7f\x00\x00"
     "41110257134111111111111111110D2508411703251231BFPAN=412997"
     "2200334\x0d\x0a"
     "Chave 3527 31\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
     "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
     "6"
     "7 2326 8656 3551 0010 0000 123412319F\xb2"
     "701805111^p11111111111111111110D2"s,
     153,
     {30, 297, 285},
     "6759123456787"},
};

TEST(CardMaskFindings, KeepEveryPropertyOfAMaskedCopy) {
    for (const Finding& finding : findings) {
        SCOPED_TRACE(::testing::PrintToString(finding.before + "|" + finding.after));
        cardmaskcheck::Masked masked;
        EXPECT_EQ(
            said(cardmaskcheck::checkCopy(finding.after, cardMaskMaxHeld + finding.capacity,
                                                    finding.reads, &masked)),
            "");
        EXPECT_EQ(said(cardmaskcheck::checkPlanted(finding.before, finding.pan, finding.after,
                                                   cardMaskMaxHeld + finding.capacity,
                                                   finding.reads)),
                  "");
    }
}

}  // namespace
