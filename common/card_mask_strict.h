// Masking card numbers in bytes that are not text: a binary file's headers,
// its structure bytes, damaged or unreached parts. There a PAN may stand right
// beside a digit or letter (a tag or length byte that happens to be one), so
// the text rules' edges (card_mask.h) would let it through. The strict rule:
// every window of 13 to 19 digits inside a run of digits that is an issued
// card number (card_issuers.h: brand, length and Luhn digit) keeps its first
// six and last four digits and gets '*' between, whatever stands beside it.
// Windows that overlap are all masked. Nothing else changes, not even the
// length; grouped numbers and tracks are the text rules' business.
//
// Used like maskCardsInBuffer: feed the buffer, write the final bytes, feed
// the rest (never more than strictCardMaskMaxHeld bytes, all digits) again at
// the next buffer's front. A stream ended by maskStrictCardsAtEnd starts
// afresh, so a caller can also end a run of digits where its bytes stop being
// strict (a structure's boundary) and go on with the same stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/card_issuers.h"
#include "common/card_mask.h"

// The most bytes maskStrictCardsInBuffer holds back: the last digits of a run
// that a longer window could still mask (a window masks up to its fifth digit
// from its end, and is at most 19 digits long).
constexpr size_t strictCardMaskMaxHeld = 12;

// One stream's scan between buffers: the digits of the current run before
// the next buffer, as they were read, and the windows counted in it.
struct StrictCardMaskStream {
    char before[cardNumberMaxDigits - 1] = {};
    size_t beforeCount = 0;   // how many of before hold the run's last digits
    uint64_t runDigits = 0;   // digits of the current run before the buffer
    uint64_t countedEnd = 0;  // digits of the run up to the last counted window's end
    CardMaskCounts counts;    // numbers: masked windows that overlap no counted one
};

size_t maskStrictCardsInBuffer(StrictCardMaskStream& stream, char* data, size_t size);

// Masks all of data[0, size) as the stream's last bytes. A cut stream also
// masks from its seventh digit each trailing window of 12 to 18 digits that
// begins with an issuer's prefix (isCardNumberPrefix).
void maskStrictCardsAtEnd(StrictCardMaskStream& stream, char* data, size_t size,
                          CardStreamEnd end = CardStreamEnd::complete);
