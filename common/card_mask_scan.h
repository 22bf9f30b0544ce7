// What the parts of the card-number masker (card_mask.h) share: the buffer
// under scan and its text as the masker reads it, joined numbers, and each
// part's entry.
//
// The text: every byte but a lone zero byte is a character, so UTF-16LE and
// UTF-16BE text of Latin-1 characters reads exactly as narrow text, at any
// offset (two zero bytes or more are a character that joins nothing).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/card_issuers.h"
#include "common/card_mask.h"

namespace cardmask {

// Past the buffer's end while the stream goes on: the answer is not known yet.
constexpr int notYet = -2;

constexpr size_t panKeptLeading = 6;
constexpr size_t panKeptTrailing = 4;
// Track 2's data is at most 37 characters from the PAN on (ISO/IEC 7813).
constexpr size_t track2DataChars = 37;

enum class StreamEnd { ahead, reached };

// A stretch of UTF-16 text of Latin-1 characters: the bytes at positions of
// wideParity are characters, every other byte between them is zero. Inside
// it (not at its two ends) each zero byte is the other half of a character.
struct WideStretch {
    ptrdiff_t from = 0;
    ptrdiff_t to = 0;
    ptrdiff_t parity = 0;
};

// One buffer under scan; before: the bytes before it (beforeCount of them,
// the last first). Positions are signed: a negative one lies before the buffer.
struct Scan {
    char* data;
    size_t size;
    StreamEnd end;
    const unsigned char* before;
    size_t beforeCount;
    // A stretch of the buffer that holds no zero byte: there each byte is a
    // character and no text meets UTF-16 text (most logs are narrow).
    ptrdiff_t narrowFrom = 0;
    ptrdiff_t narrowTo = 0;
    WideStretch wide;
};

inline bool isNarrowAt(const Scan& scan, ptrdiff_t i) {
    return i >= scan.narrowFrom && i < scan.narrowTo;
}

inline bool isInsideWide(const WideStretch& wide, ptrdiff_t i) {
    return i > wide.from && i + 1 < wide.to;
}

inline int byteAt(const Scan& scan, ptrdiff_t i) {
    if (i >= 0) {
        if (static_cast<size_t>(i) < scan.size) return static_cast<unsigned char>(scan.data[i]);
        return scan.end == StreamEnd::reached ? cardMaskNoByte : notYet;
    }
    const size_t back = static_cast<size_t>(-i) - 1;
    return back < scan.beforeCount ? scan.before[back] : cardMaskNoByte;
}

inline bool isDigit(int c) {
    return c >= '0' && c <= '9';
}
inline bool isLetter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// A digit, or one this masker masked ('*'): a run that holds one is a masked
// number's rest, so that a masked copy masked again finds nothing more.
inline bool isNumberChar(int c) {
    return isDigit(c) || c == '*';
}
inline bool isLineEnd(int c) {
    return c == '\r' || c == '\n';
}
inline bool isHexLetter(int c) {
    return (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A character of the text and the byte it stands at.
struct Char {
    ptrdiff_t at;
    int c;  // cardMaskNoByte at the stream's ends, notYet past the buffer
};

// Whether two characters side by side (b the one after a) belong to one text:
// where narrow text meets UTF-16 text, or UTF-16 text changes its alignment,
// they join nothing (an 'x' before "4\0 1\0" is not glued to the '4').
// notYet when the bytes that tell lie past the buffer.
enum class Seam { none, seam, undecided };
inline Seam seamBetween(const Scan& scan, Char a, Char b) {
    if (b.at - a.at != 1) return Seam::none;
    if (isNarrowAt(scan, a.at - 3) && isNarrowAt(scan, b.at + 3)) return Seam::none;
    // UTF-16LE text begins at b: a lone zero byte after it, and another
    // character with its own after that. Or UTF-16BE text ends at a.
    const int high = byteAt(scan, b.at + 1);
    if (high == notYet) return Seam::undecided;
    if (high == 0) {
        const int next = byteAt(scan, b.at + 2);
        const int nextHigh = byteAt(scan, b.at + 3);
        if (next == notYet || nextHigh == notYet) return Seam::undecided;
        if (next > 0 && nextHigh == 0) return Seam::seam;
    }
    const bool bigEndian =
        byteAt(scan, a.at - 1) == 0 && byteAt(scan, a.at - 2) > 0 && byteAt(scan, a.at - 3) == 0;
    return bigEndian ? Seam::seam : Seam::none;
}
inline bool glued(const Scan& scan, Char a, Char b) {
    return seamBetween(scan, a, b) == Seam::none;
}

// The character at or after i, and the one before i.
inline Char charFrom(const Scan& scan, ptrdiff_t i) {
    if (isNarrowAt(scan, i)) return {i, static_cast<unsigned char>(scan.data[i])};
    if (isInsideWide(scan.wide, i) && isInsideWide(scan.wide, i + 1)) {
        const ptrdiff_t at = ((i - scan.wide.parity) & 1) == 0 ? i : i + 1;
        return {at, static_cast<unsigned char>(scan.data[at])};
    }
    for (;; ++i) {
        const int b = byteAt(scan, i);
        if (b != 0) return {i, b};
        // A lone zero byte is the other half of a UTF-16 character.
        const int next = byteAt(scan, i + 1);
        if (next == notYet) return {i, notYet};
        if (next == 0 || byteAt(scan, i - 1) == 0) return {i, 0};
    }
}

inline Char charBefore(const Scan& scan, ptrdiff_t i) {
    if (isNarrowAt(scan, i - 1)) return {i - 1, static_cast<unsigned char>(scan.data[i - 1])};
    if (isInsideWide(scan.wide, i - 1) && isInsideWide(scan.wide, i - 2)) {
        const ptrdiff_t at = ((i - 1 - scan.wide.parity) & 1) == 0 ? i - 1 : i - 2;
        return {at, static_cast<unsigned char>(scan.data[at])};
    }
    for (ptrdiff_t j = i - 1;; --j) {
        const int b = byteAt(scan, j);
        if (b != 0) return {j, b};
        const int next = byteAt(scan, j + 1);
        if (next == notYet) return {j, notYet};
        if (next == 0 || byteAt(scan, j - 1) == 0) return {j, 0};
    }
}
inline Char charAfter(const Scan& scan, Char c) {
    return charFrom(scan, c.at + 1);
}

// A joined number: runs of digits (groups) and what joins them.
constexpr size_t mostGroups = 48;
constexpr size_t mostDigits = 96;
// A longer run of digits joins nothing and is never a card number.
constexpr size_t longestGroup = 22;
// How far a joined number reaches from its first digit, in bytes.
constexpr ptrdiff_t longestSequence = 720;

enum class JointKind : uint8_t {
    plain,    // up to three characters neither letters nor digits, or an encoded blank
    lineEnd,  // a line end among them: the number goes on on the next line
    dump,     // a hex dump's line end, with its ASCII column and the next line's offset
};

struct Joint {
    JointKind kind;
    int only;            // its one character, or -1
    bool blank = false;  // blanks only (a dump's bytes stand one or two apart)
};

struct Group {
    ptrdiff_t start;
    ptrdiff_t end;  // past its last character
    uint16_t firstDigit;
    uint8_t digits;
    bool masked;   // holds a '*'
    Joint before;  // the joint before it (the first group's is none)
};

// How a joined number's reading ended.
enum class Finish : uint8_t { broken, undecided };

struct Sequence {
    Group groups[mostGroups];
    size_t count = 0;
    char digits[mostDigits];
    ptrdiff_t digitAt[mostDigits];
    size_t digitCount = 0;
    Finish finish = Finish::broken;
    bool pairs = false;  // read as a hex dump's bytes
    Char after{0, 0};    // the first character after its last group
};

// A line end between a group of fewer than four digits and one of fewer than
// ten joins no number: no written shape crosses it (a table's rows).
inline bool endsAtLine(size_t digitsBefore, size_t digitsAfter) {
    return digitsBefore < 4 && digitsAfter < 10;
}

// Keeps the stretch without zero bytes known around p (card_mask.cpp): there
// each byte is a character, read without looking for UTF-16.
void findNarrowStretch(Scan& scan, size_t p);

// Reads the joined number whose first digit is at start.
void readSequence(const Scan& scan, ptrdiff_t start, Sequence& sequence);
// Whether nothing but joints (an encoded blank a cut left unfinished among
// them) stands between c and the stream's end.
bool onlyJointsToTheEnd(const Scan& scan, Char c);

// Track 1's format code: a 'B' alone (no letter or digit before it) right
// before a PAN's first digit, the track's '%' before it or not.
inline bool isFormatCode(const Scan& scan, Char code) {
    const int before = charBefore(scan, code.at).c;
    return code.c == 'B' && !isLetter(before) && !isNumberChar(before);
}

// Card field names (card_mask_context.cpp).
bool isNameBefore(const Scan& scan, ptrdiff_t p);
bool hasCardContext(const Scan& scan, ptrdiff_t p);

// Tracks (card_mask_tracks.cpp): the track a PAN of one group begins (after
// lengthDigits digits that state the track's length), masked from its seventh
// digit to the track's end; none when it begins none.
enum class Outcome { none, masked, held };
Outcome maskTrack(Scan& scan, const Sequence& sequence, size_t group, size_t lengthDigits,
                  CardMaskCounts& counts);

// Whether a copy's end masks the start of a PAN it may have cut.
enum class CutEnd { whole, masked };

// Whether a scan reads hex views: the text their bytes make is scanned
// without.
enum class HexViews { read, skip };

// The walk over one buffer (card_mask.cpp); the stream keeps its bytes before
// and its counts.
size_t scanBuffer(CardMaskStream& stream, char* data, size_t size, StreamEnd end, CutEnd cut,
                  HexViews hex = HexViews::read);

// Hex views (card_mask_hex.cpp) from resume's point: masks what they show and
// returns how far they are decided (the buffer's size, or where a view's
// segment begins that the buffer does not hold whole, *held saying whether a
// view goes on there).
struct HexResume {
    size_t decided = 0;
    bool continues = false;
};
size_t maskHexViews(Scan& scan, const HexResume& resume, CutEnd cut, CardMaskCounts& counts,
                    HexResume* held);

// The numbers of one joined number decided and masked (card_mask_windows.cpp).
void decideSequence(Scan& scan, const Sequence& sequence, CardMaskCounts& counts);
// The digits of a one-group sequence that end at an EMV separator 'D', as a
// PAN with its track 2 equivalent data; false when they are none.
bool maskSeparatorTail(Scan& scan, const Sequence& sequence, CardMaskCounts& counts);
// A long run of digits glued after a hex letter: the value a TLV length
// byte at its start states (an EMV tag 5A's PAN in hex, more hex glued after).
bool maskTlvValue(Scan& scan, ptrdiff_t p, CardMaskCounts& counts);
// At a copy's end: the last digits, when they may begin a PAN.
void maskCutEnd(Scan& scan, const Sequence& sequence, CardMaskCounts& counts);

// Whether a window's masked digit at index of count digits is masked.
inline bool masksDigit(size_t index, size_t count) {
    return index >= panKeptLeading && index + panKeptTrailing < count;
}

}  // namespace cardmask
