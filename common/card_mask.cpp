#include "common/card_mask.h"

#include <cstddef>

#include "common/card_issuers.h"

namespace {

// Past the buffer's end while the stream goes on: the answer is not known yet.
constexpr int notYet = -2;
// No such end in the bytes a track may hold.
constexpr ptrdiff_t notFound = -1;

// Track lengths from ISO/IEC 7813: 79 and 40 characters with both sentinels
// and the check character.
constexpr size_t track1DataChars = 76;  // from the format code 'B'
constexpr size_t track2DataChars = 37;  // from the PAN's first digit
constexpr size_t track1NameChars = 26;
constexpr size_t panKeptLeading = 6;
constexpr size_t panKeptTrailing = 4;
// Reads go at most track1DataChars - 1 bytes past a PAN's first digit.
static_assert(track1DataChars - 1 <= cardMaskMaxHeld);

enum class StreamEnd { ahead, reached };
enum class Sentinel { absent, present };

// One buffer under scan. before: the bytes before it as read; trackEnd and
// trackTail: the end of the last masked track and its last two bytes as read.
struct Scan {
    char* data;
    size_t size;
    StreamEnd end;
    int before[2];
    size_t trackEnd;
    int trackTail[2];
};

enum class Outcome { none, masked, held };

struct Step {
    Outcome outcome;
    size_t next;  // where the scan goes on
};

bool isDigit(int c) {
    return c >= '0' && c <= '9';
}
bool isLetter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isTokenChar(int c) {
    return isDigit(c) || isLetter(c);
}
bool isTrack1Char(int c) {
    return c >= 0x20 && c <= 0x5F && c != '%' && c != '?';
}

// The byte at i, cardMaskNoByte past the stream's end, notYet past the buffer's.
int ahead(const Scan& scan, size_t i) {
    if (i < scan.size) return static_cast<unsigned char>(scan.data[i]);
    return scan.end == StreamEnd::reached ? cardMaskNoByte : notYet;
}

// The byte `back` (1 or 2) places before p as it was read, before any masking.
int behind(const Scan& scan, size_t p, size_t back) {
    if (p < back) return scan.before[back - p - 1];
    const size_t i = p - back;
    if (i < scan.trackEnd && i + 2 >= scan.trackEnd) return scan.trackTail[scan.trackEnd - i - 1];
    return static_cast<unsigned char>(scan.data[i]);
}

size_t runEnd(const Scan& scan, size_t p) {
    while (p < scan.size && isDigit(scan.data[p])) ++p;
    return p;
}

// A PAN ends where no letter follows and no decimal point with a digit after it.
Outcome rightEdge(const Scan& scan, size_t end) {
    const int next = ahead(scan, end);
    if (next == notYet) return Outcome::held;
    if (isLetter(next)) return Outcome::none;
    if (next != '.') return Outcome::masked;
    const int after = ahead(scan, end + 1);
    if (after == notYet) return Outcome::held;
    return isDigit(after) ? Outcome::none : Outcome::masked;
}

// count digits (at least 4), any of count digits: the ones before
// panKeptLeading and from the last panKeptTrailing stay.
bool masksDigit(size_t index, size_t count) {
    return index >= panKeptLeading && index + panKeptTrailing < count;
}

void maskRange(Scan& scan, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) scan.data[i] = '*';
}

// YYMM at p: four digits, and a month 01 to 12 unless the track had its sentinel.
Outcome expiry(const Scan& scan, size_t p, Sentinel sentinel) {
    for (size_t i = 0; i < 4; ++i) {
        const int c = ahead(scan, p + i);
        if (c == notYet) return Outcome::held;
        if (!isDigit(c)) return Outcome::none;
    }
    if (sentinel == Sentinel::present) return Outcome::masked;
    const int month = (scan.data[p + 2] - '0') * 10 + (scan.data[p + 3] - '0');
    return month >= 1 && month <= 12 ? Outcome::masked : Outcome::none;
}

// The end of the digits from p, not past limit; notYet when undecided.
ptrdiff_t digitsEnd(const Scan& scan, size_t p, size_t limit) {
    for (; p < limit; ++p) {
        const int c = ahead(scan, p);
        if (c == notYet) return notYet;
        if (!isDigit(c)) break;
    }
    return static_cast<ptrdiff_t>(p);
}

Step maskTrack(Scan& scan, size_t pan, size_t end, CardMaskCounts& counts) {
    scan.trackTail[0] = static_cast<unsigned char>(scan.data[end - 1]);
    scan.trackTail[1] = static_cast<unsigned char>(scan.data[end - 2]);
    scan.trackEnd = end;
    maskRange(scan, pan + panKeptLeading, end);
    ++counts.tracks;
    return {Outcome::masked, end};
}

// Track 2 from the PAN at pan (digits long), whose '=' is known.
Step track2(Scan& scan, size_t pan, size_t digits, CardMaskCounts& counts) {
    const Sentinel sentinel = behind(scan, pan, 1) == ';' ? Sentinel::present : Sentinel::absent;
    const size_t date = pan + digits + 1;
    const Outcome dated = expiry(scan, date, sentinel);
    if (dated != Outcome::masked) return {dated, pan};
    const ptrdiff_t end = digitsEnd(scan, date + 4, pan + track2DataChars);
    if (end == notYet) return {Outcome::held, pan};
    return maskTrack(scan, pan, static_cast<size_t>(end), counts);
}

// The end of the name field from p (at its '^'), or notYet, or notFound.
ptrdiff_t nameEnd(const Scan& scan, size_t p) {
    for (size_t i = 0; i <= track1NameChars; ++i) {
        const int c = ahead(scan, p + i);
        if (c == notYet) return notYet;
        if (c == '^') return static_cast<ptrdiff_t>(p + i);
        if (!isTrack1Char(c)) return notFound;
    }
    return notFound;
}

// With its start sentinel a track 1 ends at its '?', found before limit
// after track 1 characters only; notFound when there is none, or notYet.
ptrdiff_t endSentinel(const Scan& scan, size_t p, size_t limit) {
    for (; p <= limit; ++p) {
        const int c = ahead(scan, p);
        if (c == notYet) return notYet;
        if (c == '?') return static_cast<ptrdiff_t>(p);
        if (p == limit || !isTrack1Char(c)) break;
    }
    return notFound;
}

// Track 1 from the PAN at pan (digits long) after its 'B', whose '^' is known.
Step track1(Scan& scan, size_t pan, size_t digits, CardMaskCounts& counts) {
    const Sentinel sentinel = behind(scan, pan, 2) == '%' ? Sentinel::present : Sentinel::absent;
    const ptrdiff_t name = nameEnd(scan, pan + digits + 1);
    if (name == notYet) return {Outcome::held, pan};
    if (name == notFound) return {Outcome::none, pan};
    const size_t date = static_cast<size_t>(name) + 1;
    const Outcome dated = expiry(scan, date, sentinel);
    if (dated != Outcome::masked) return {dated, pan};
    const size_t limit = pan - 1 + track1DataChars;
    ptrdiff_t end = sentinel == Sentinel::present ? endSentinel(scan, date + 4, limit) : notFound;
    if (end == notFound) end = digitsEnd(scan, date + 4, limit);
    if (end == notYet) return {Outcome::held, pan};
    return maskTrack(scan, pan, static_cast<size_t>(end), counts);
}

// An ungrouped run of digits at p, its left edge already found clear.
Step plainNumber(Scan& scan, size_t p, size_t digits, CardMaskCounts& counts) {
    const Outcome edge = rightEdge(scan, p + digits);
    if (edge != Outcome::masked) return {edge, p + digits};
    for (size_t i = 0; i < digits; ++i)
        if (masksDigit(i, digits)) scan.data[p + i] = '*';
    ++counts.numbers;
    return {Outcome::masked, p + digits};
}

// Digit groups joined by one separator, in the shapes written for people.
struct Groups {
    size_t start[5];
    size_t length[5];
    size_t count;
};

constexpr size_t groupShapes[][6] = {
    {5, 4, 4, 4, 4, 3},  // count, then each group's digits: 19
    {4, 4, 4, 4, 4},     // 16
    {3, 4, 6, 5},        // 15
    {3, 4, 6, 4},        // 14
};

// Reads up to five groups from the 4-digit group at p; false when undecided.
bool readGroups(const Scan& scan, size_t p, Groups& groups) {
    const int separator = ahead(scan, p + 4);
    groups = {{p}, {4}, 1};
    size_t at = p + 4;
    while (groups.count < 5) {
        const int joint = ahead(scan, at);
        const int first = ahead(scan, at + 1);
        if (joint == notYet || (joint == separator && first == notYet)) return false;
        if (joint != separator || !isDigit(first)) break;
        size_t length = 1;  // 7 stands for any longer group
        for (; length < 7; ++length) {
            const int c = ahead(scan, at + 1 + length);
            if (c == notYet) return false;
            if (!isDigit(c)) break;
        }
        groups.start[groups.count] = at + 1;
        groups.length[groups.count++] = length;
        at += 1 + length;
        if (length > 6) break;
    }
    return true;
}

bool fitsShape(const Groups& groups, const size_t* shape) {
    if (groups.count < shape[0]) return false;
    for (size_t g = 0; g < shape[0]; ++g)
        if (groups.length[g] != shape[g + 1]) return false;
    return true;
}

// A grouped PAN from the 4-digit group at p; the longest shape that holds wins.
Step groupedNumber(Scan& scan, size_t p, CardMaskCounts& counts) {
    Groups groups;
    if (!readGroups(scan, p, groups)) return {Outcome::held, p};
    for (const auto& shape : groupShapes) {
        if (!fitsShape(groups, shape)) continue;
        char digits[cardNumberMaxDigits];
        size_t count = 0;
        for (size_t g = 0; g < shape[0]; ++g)
            for (size_t i = 0; i < groups.length[g]; ++i)
                digits[count++] = scan.data[groups.start[g] + i];
        if (!isIssuedCardNumber(digits, count)) continue;
        const size_t end = groups.start[shape[0] - 1] + groups.length[shape[0] - 1];
        const Outcome edge = rightEdge(scan, end);
        if (edge == Outcome::held) return {Outcome::held, p};
        if (edge == Outcome::none) continue;
        for (size_t g = 0, index = 0; g < shape[0]; ++g)
            for (size_t i = 0; i < groups.length[g]; ++i, ++index)
                if (masksDigit(index, count)) scan.data[groups.start[g] + i] = '*';
        ++counts.numbers;
        return {Outcome::masked, end};
    }
    return {Outcome::none, p + 4};
}

// The run of digits at p, whose byte before is not a digit.
Step candidate(Scan& scan, size_t p, CardMaskCounts& counts) {
    const int before = behind(scan, p, 1);
    const int beforeThat = behind(scan, p, 2);
    // 'B' after '%', or alone before a PAN and its '^', is track 1's format
    // code; any other letter makes the digits part of a longer token.
    const bool formatCode = before == 'B' && (beforeThat == '%' || !isTokenChar(beforeThat));
    const bool fraction = before == '.' && isDigit(beforeThat);
    if (fraction || (isLetter(before) && !formatCode)) return {Outcome::none, runEnd(scan, p)};

    size_t digits = 0;
    int next = ahead(scan, p);
    for (; isDigit(next) && digits <= cardNumberMaxDigits; next = ahead(scan, p + ++digits)) {
    }
    if (digits > cardNumberMaxDigits) return {Outcome::none, p + digits};
    if (next == notYet) return {Outcome::held, p};
    if (digits == 4 && !formatCode && (next == ' ' || next == '-'))
        return groupedNumber(scan, p, counts);
    if (digits < cardNumberMinDigits || !isIssuedCardNumber(scan.data + p, digits))
        return {Outcome::none, p + digits};

    if (formatCode && next == '^') {
        const Step track = track1(scan, p, digits, counts);
        if (track.outcome != Outcome::none) return track;
    }
    if (!formatCode && next == '=') {
        const Step track = track2(scan, p, digits, counts);
        if (track.outcome != Outcome::none) return track;
    }
    if (formatCode && beforeThat != '%' && next != '^') return {Outcome::none, p + digits};
    return plainNumber(scan, p, digits, counts);
}

// Whether a whole run of digits, and the byte after it, may begin a PAN or track.
bool mayBeginNumber(size_t digits, char next) {
    return (digits >= cardNumberMinDigits && digits <= cardNumberMaxDigits) ||
           (digits == 4 && (next == ' ' || next == '-'));
}

size_t scanBuffer(CardMaskStream& stream, char* data, size_t size, StreamEnd end) {
    Scan scan{data, size, end, {stream.before[0], stream.before[1]}, 0, {0, 0}};
    size_t p = 0;
    size_t ready = size;
    while (p < size) {
        // Only a run of four digits or more begins a PAN: a non-digit four
        // bytes on passes them all; a digit there leads back to its run's start.
        if (p + 3 < size) {
            if (!isDigit(data[p + 3])) {
                p += 4;
                continue;
            }
            size_t start = p + 3;
            while (start > p && isDigit(data[start - 1])) --start;
            p = start;
        } else if (!isDigit(data[p])) {
            ++p;
            continue;
        }
        // Most runs are too short or too long for a PAN: pass them at once.
        const size_t run = runEnd(scan, p);
        if (isDigit(behind(scan, p, 1)) || (run < size && !mayBeginNumber(run - p, data[run]))) {
            p = run;
            continue;
        }
        const Step step = candidate(scan, p, stream.counts);
        if (step.outcome == Outcome::held) {
            ready = p;
            break;
        }
        p = step.next;
    }
    stream.before[1] = behind(scan, ready, 2);
    stream.before[0] = behind(scan, ready, 1);
    return ready;
}

// The digits at the end of a cut stream, when they may be a PAN's beginning.
// A run that reaches back past data's start is longer than a PAN here: the
// copy loop holds a possible PAN back whole.
void maskCutNumber(int before, char* data, size_t size, CardMaskCounts& counts) {
    constexpr size_t fewestCut = 12;
    size_t start = size;
    while (start > 0 && isDigit(data[start - 1])) --start;
    const size_t digits = size - start;
    if (digits < fewestCut || digits >= cardNumberMaxDigits) return;
    if (start == 0 && isDigit(before)) return;
    if (!isCardNumberPrefix(data + start, digits)) return;
    for (size_t i = start + panKeptLeading; i < size; ++i) data[i] = '*';
    ++counts.numbers;
}

}  // namespace

size_t maskCardsInBuffer(CardMaskStream& stream, char* data, size_t size) {
    return scanBuffer(stream, data, size, StreamEnd::ahead);
}

void maskCardsAtEnd(CardMaskStream& stream, char* data, size_t size, CardStreamEnd end) {
    const int before = stream.before[0];
    scanBuffer(stream, data, size, StreamEnd::reached);
    if (end == CardStreamEnd::cut) maskCutNumber(before, data, size, stream.counts);
}
