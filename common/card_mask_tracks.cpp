// Magnetic-track data after a PAN of one group, masked from the PAN's seventh
// digit to the track's end:
//   track 1  %B<PAN>^<name>^<YYMM>...?   or  B<PAN>^<name>^<YYMM>...
//   track 2  ;<PAN>=<YYMM>...?           or  <PAN>=<YYMM>...
//   EMV's track 2 equivalent  <PAN>D<YYMM>...
// The name is 0 to 26 characters of the track 1 set (blank to '_', without
// '^', '%' and '?'). Without its start sentinel a track's YYMM must hold a
// month 01 to 12. Its end: for track 1 begun with '%', the '?' that ends it
// after track 1 characters only; otherwise the end of the digits after the
// YYMM, never past the longest track (ISO/IEC 7813: 76 characters from the
// 'B' on track 1, 37 from the PAN on track 2). Sentinels and field separators
// stay as they are.
#include <cstddef>

#include "common/card_mask_scan.h"

namespace cardmask {
namespace {

constexpr size_t track1DataChars = 76;
constexpr size_t track1NameChars = 26;
enum class Sentinel { absent, present };

bool isTrack1Char(int c) {
    return c >= 0x20 && c <= 0x5F && c != '%' && c != '?';
}

// YYMM from c: four digits, and a month 01 to 12 unless a sentinel began the
// track; *past is the character after them.
Outcome expiry(const Scan& scan, Char c, Sentinel sentinel, Char* past) {
    int month = 0;
    for (size_t i = 0; i < 4; ++i, c = charAfter(scan, c)) {
        if (c.c == notYet) return Outcome::held;
        if (!isDigit(c.c)) return Outcome::none;
        if (i >= 2) month = month * 10 + (c.c - '0');
    }
    *past = c;
    if (sentinel == Sentinel::present) return Outcome::masked;
    return month >= 1 && month <= 12 ? Outcome::masked : Outcome::none;
}

// The digits from c on, no further than limit characters counted from used.
Outcome digitsEnd(const Scan& scan, Char c, size_t used, size_t limit, Char* end) {
    for (; used < limit; ++used, c = charAfter(scan, c)) {
        if (c.c == notYet) return Outcome::held;
        if (!isDigit(c.c)) break;
    }
    *end = c;
    return Outcome::masked;
}

// Masks from the PAN's seventh digit to end. The field separators stay: a
// masked copy then breaks where the track did, so that what stood beside it
// reads the same when the copy is masked again.
Outcome maskThrough(Scan& scan, const Sequence& sequence, const Group& pan, Char end,
                    CardMaskCounts& counts) {
    Char c{sequence.digitAt[pan.firstDigit + panKeptLeading], 0};
    for (c = charFrom(scan, c.at); c.at < end.at; c = charAfter(scan, c))
        if (c.c != '^' && c.c != '=') scan.data[c.at] = '*';
    ++counts.tracks;
    return Outcome::masked;
}

size_t charsBetween(const Scan& scan, Char from, Char to) {
    size_t n = 0;
    for (; from.at < to.at; from = charAfter(scan, from)) ++n;
    return n;
}

Outcome track2(Scan& scan, const Sequence& sequence, const Group& pan, Char separator,
               CardMaskCounts& counts) {
    const Sentinel sentinel = separator.c == '=' && charBefore(scan, pan.start).c == ';'
                                  ? Sentinel::present
                                  : Sentinel::absent;
    Char date = charAfter(scan, separator);
    Char past{0, 0};
    const Outcome dated = expiry(scan, date, sentinel, &past);
    if (dated != Outcome::masked) return dated;
    Char end{0, 0};
    const size_t used = pan.digits + 5;
    if (digitsEnd(scan, past, used, track2DataChars, &end) == Outcome::held) return Outcome::held;
    return maskThrough(scan, sequence, pan, end, counts);
}

// The '^' that ends track 1's name from c, or none.
Outcome nameEnd(const Scan& scan, Char c, Char* end) {
    for (size_t i = 0; i <= track1NameChars; ++i, c = charAfter(scan, c)) {
        if (c.c == notYet) return Outcome::held;
        if (c.c == '^') {
            *end = c;
            return Outcome::masked;
        }
        if (!isTrack1Char(c.c)) return Outcome::none;
    }
    return Outcome::none;
}

// With its start sentinel, track 1 ends at its '?' after track 1 characters.
Outcome endSentinel(const Scan& scan, Char c, size_t used, Char* end) {
    for (; used <= track1DataChars; ++used, c = charAfter(scan, c)) {
        if (c.c == notYet) return Outcome::held;
        if (c.c == '?') {
            *end = c;
            return Outcome::masked;
        }
        if (used == track1DataChars || !isTrack1Char(c.c)) break;
    }
    return Outcome::none;
}

Outcome track1(Scan& scan, const Sequence& sequence, const Group& pan, Char caret,
               CardMaskCounts& counts) {
    const Char code = charBefore(scan, pan.start);
    const Sentinel sentinel =
        charBefore(scan, code.at).c == '%' ? Sentinel::present : Sentinel::absent;
    Char name{0, 0};
    const Outcome named = nameEnd(scan, charAfter(scan, caret), &name);
    if (named != Outcome::masked) return named;
    Char past{0, 0};
    const Outcome dated = expiry(scan, charAfter(scan, name), sentinel, &past);
    if (dated != Outcome::masked) return dated;
    const size_t used = 1 + charsBetween(scan, charFrom(scan, pan.start), past);
    Char end{0, 0};
    Outcome ended = Outcome::none;
    if (sentinel == Sentinel::present) ended = endSentinel(scan, past, used, &end);
    if (ended == Outcome::held) return ended;
    if (ended == Outcome::none &&
        digitsEnd(scan, past, used, track1DataChars, &end) == Outcome::held)
        return Outcome::held;
    return maskThrough(scan, sequence, pan, end, counts);
}

}  // namespace

Outcome maskTrack(Scan& scan, const Sequence& sequence, size_t group, size_t lengthDigits,
                  CardMaskCounts& counts) {
    Group pan = sequence.groups[group];
    if (lengthDigits != 0) {
        // A track's stated length glued before it: no sentinel or format code there.
        pan.start = sequence.digitAt[pan.firstDigit + lengthDigits];
        pan.firstDigit = static_cast<uint16_t>(pan.firstDigit + lengthDigits);
        pan.digits = static_cast<uint8_t>(pan.digits - lengthDigits);
        const Char next = charFrom(scan, pan.end);
        if (next.c != '=' && next.c != 'D' && next.c != 'd') return Outcome::none;
        return track2(scan, sequence, pan, next, counts);
    }
    const Char next = charFrom(scan, pan.end);
    const bool formatCode = isFormatCode(scan, charBefore(scan, pan.start));
    if (formatCode && next.c == '^') return track1(scan, sequence, pan, next, counts);
    if (formatCode) return Outcome::none;
    if (next.c == '=' || next.c == 'D' || next.c == 'd')
        return track2(scan, sequence, pan, next, counts);
    return Outcome::none;
}

}  // namespace cardmask
