// What the parts of the card-number masker (card_mask.h) share: one buffer
// under scan, its look at the bytes around a position, and each part's entry.
#pragma once

#include <cstddef>

#include "common/card_mask.h"

namespace cardmask {

// Past the buffer's end while the stream goes on: the answer is not known yet.
constexpr int notYet = -2;
// No such end in the bytes a track may hold.
constexpr ptrdiff_t notFound = -1;

constexpr size_t panKeptLeading = 6;
constexpr size_t panKeptTrailing = 4;
// Track 2 lengths from ISO/IEC 7813: 40 characters with both sentinels and the
// check character, 37 of them from the PAN's first digit.
constexpr size_t track2DataChars = 37;

enum class StreamEnd { ahead, reached };
enum class Sentinel { absent, present };

// One buffer under scan. before: the bytes before it (beforeCount of them, the
// last first); trackEnd and trackTail: the end of the last masked track and its
// last two bytes as read.
struct Scan {
    char* data;
    size_t size;
    StreamEnd end;
    const unsigned char* before;
    size_t beforeCount;
    size_t trackEnd;
    int trackTail[2];
};

enum class Outcome { none, masked, held };

struct Step {
    Outcome outcome;
    size_t next;  // where the scan goes on
};

inline bool isDigit(int c) {
    return c >= '0' && c <= '9';
}
inline bool isLetter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// A digit, or one this masker masked: digits after it are a masked number's
// rest, so that a masked copy masked again finds nothing more.
inline bool isNumberChar(int c) {
    return isDigit(c) || c == '*';
}
inline bool isTokenChar(int c) {
    return isDigit(c) || isLetter(c);
}
inline int hexValue(int c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The byte at i, cardMaskNoByte past the stream's end, notYet past the buffer's.
inline int ahead(const Scan& scan, size_t i) {
    if (i < scan.size) return static_cast<unsigned char>(scan.data[i]);
    return scan.end == StreamEnd::reached ? cardMaskNoByte : notYet;
}

// The byte `back` (1 to cardMaskLookBehind) places before p; the last two
// bytes of a masked track as they were read.
int behind(const Scan& scan, size_t p, size_t back);

size_t runEnd(const Scan& scan, size_t p);
void maskRange(Scan& scan, size_t from, size_t to);
// YYMM at p: four digits, and a month 01 to 12 unless the track had its sentinel.
Outcome expiry(const Scan& scan, size_t p, Sentinel sentinel);
// The end of the digits from p, not past limit; notYet when undecided.
ptrdiff_t digitsEnd(const Scan& scan, size_t p, size_t limit);
// Masks a track's bytes from its PAN's seventh digit to end, counted as a track.
Step maskTrack(Scan& scan, size_t pan, size_t end, CardMaskCounts& counts);

// The left edge of the digits at p: letters right before them that name a
// card field (PAN, EV...), or a card field name with its separators before.
bool isNameBefore(const Scan& scan, size_t p);
bool hasCardContext(const Scan& scan, size_t p);
// Numbers of the desk that a PAN's length and checks may share.
bool isValidEan13(const char* digits);
bool isValidCnpj(const char* digits);

// A PAN's right edge at end: masked when clear, none, or held.
Outcome rightEdge(const Scan& scan, size_t end);
// Whether the digit at index of a PAN count digits long is masked.
bool masksDigit(size_t index, size_t count);

// A run of groups from the 4-digit group at p (card_mask_groups.cpp).
bool isGroupJoint(int c);
Step groupedNumber(Scan& scan, size_t p, CardMaskCounts& counts);

// EMV data (card_mask_emv.cpp): the PAN of tag 5A whose value or length byte
// begins the run at p; a track 2 equivalent whose PAN ends at the 'D' at
// separator.
Step emvPan(Scan& scan, size_t p, CardMaskCounts& counts);
Step emvTrack2(Scan& scan, size_t separator, CardMaskCounts& counts);

// UTF-16LE text from the digit at p (card_mask_wide.cpp): masks what is
// decided and returns where the narrow scan goes on, or held.
Step wideText(Scan& scan, size_t p, CardMaskCounts& counts);

// The narrow scan of one buffer (card_mask.cpp); the stream keeps its bytes
// before and its counts.
size_t scanBuffer(CardMaskStream& stream, char* data, size_t size, StreamEnd end);

}  // namespace cardmask
