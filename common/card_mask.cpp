#include "common/card_mask.h"

#include <cstddef>

#include "common/card_issuers.h"
#include "common/card_mask_scan.h"

namespace cardmask {

// Track 1 lengths from ISO/IEC 7813: 79 characters with both sentinels and the
// check character, 76 of them from the format code 'B'.
constexpr size_t track1DataChars = 76;
constexpr size_t track1NameChars = 26;
// Reads go at most track1DataChars - 1 bytes past a PAN's first digit, in
// UTF-16LE two bytes each.
static_assert(2 * (track1DataChars - 1) <= cardMaskMaxHeld);
// A run of digits that reaches the buffer's end keeps this many of its last
// digits held: an EMV 'D' after them may make the last 19 a PAN.
constexpr size_t heldRunTail = cardNumberMaxDigits;

int behind(const Scan& scan, size_t p, size_t back) {
    if (p < back) {
        const size_t k = back - p - 1;
        return k < scan.beforeCount ? scan.before[k] : cardMaskNoByte;
    }
    const size_t i = p - back;
    if (i < scan.trackEnd && i + 2 >= scan.trackEnd) return scan.trackTail[scan.trackEnd - i - 1];
    return static_cast<unsigned char>(scan.data[i]);
}

size_t runEnd(const Scan& scan, size_t p) {
    while (p < scan.size && isDigit(scan.data[p])) ++p;
    return p;
}

void maskRange(Scan& scan, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) scan.data[i] = '*';
}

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

Outcome rightEdge(const Scan& scan, size_t end) {
    const int next = ahead(scan, end);
    if (next == notYet) return Outcome::held;
    // A masked digit after it: the rest of a longer number this masker masked.
    if (isLetter(next) || next == '*') return Outcome::none;
    if (next != '.') return Outcome::masked;
    const int after = ahead(scan, end + 1);
    if (after == notYet) return Outcome::held;
    return isNumberChar(after) ? Outcome::none : Outcome::masked;
}

bool masksDigit(size_t index, size_t count) {
    return index >= panKeptLeading && index + panKeptTrailing < count;
}

namespace {

bool isTrack1Char(int c) {
    return c >= 0x20 && c <= 0x5F && c != '%' && c != '?';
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
    if (edge == Outcome::held) return {edge, p};
    if (edge == Outcome::none) return {edge, p + digits};
    for (size_t i = 0; i < digits; ++i)
        if (masksDigit(i, digits)) scan.data[p + i] = '*';
    ++counts.numbers;
    return {Outcome::masked, p + digits};
}

// A barcode or a company's number that a PAN's length and checks also allow,
// with no card field name before it.
bool isDeskNumber(const Scan& scan, size_t p, size_t digits) {
    const char* number = scan.data + p;
    const bool lookalike =
        (digits == 13 && isValidEan13(number)) || (digits == 14 && isValidCnpj(number));
    return lookalike && !hasCardContext(scan, p);
}

// The run of digits at p, whose byte before is not a digit.
Step candidate(Scan& scan, size_t p, CardMaskCounts& counts) {
    const int before = behind(scan, p, 1);
    const int beforeThat = behind(scan, p, 2);
    // 'B' after '%', or alone before a PAN and its '^', is track 1's format
    // code; other letters are a name before the digits, or make them part of
    // a longer token. A masked digit ('*') counts as the digit it was.
    const bool formatCode =
        before == 'B' && (beforeThat == '%' || !(isTokenChar(beforeThat) || beforeThat == '*'));
    const bool fraction = before == '.' && isNumberChar(beforeThat);
    if (fraction || (isLetter(before) && !formatCode && !isNameBefore(scan, p)))
        return {Outcome::none, runEnd(scan, p)};

    size_t digits = 0;
    int next = ahead(scan, p);
    for (; isDigit(next) && digits <= cardNumberMaxDigits; next = ahead(scan, p + ++digits)) {
    }
    if (digits > cardNumberMaxDigits) return {Outcome::none, p + digits};
    if (next == notYet) return {Outcome::held, p};
    if (digits == 4 && !formatCode && isGroupJoint(next)) return groupedNumber(scan, p, counts);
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
    if (isDeskNumber(scan, p, digits)) return {Outcome::none, p + digits};
    return plainNumber(scan, p, digits, counts);
}

// Whether a whole run of digits, and the byte after it, may begin a PAN or track.
bool mayBeginNumber(size_t digits, char next) {
    return (digits >= cardNumberMinDigits && digits <= cardNumberMaxDigits) ||
           (digits == 4 && isGroupJoint(next));
}

bool isSeparatorD(char c) {
    return c == 'D' || c == 'd';
}

// The checks at a run's first digit p: tag 5A's PAN after a hex letter, or a
// PAN, grouped PAN or track.
Step runStart(Scan& scan, size_t p, size_t run, CardMaskCounts& counts) {
    if (hexValue(behind(scan, p, 1)) >= 10) {
        const Step step = emvPan(scan, p, counts);
        if (step.outcome != Outcome::none) return step;
    }
    if (run == scan.size || mayBeginNumber(run - p, scan.data[run]))
        return candidate(scan, p, counts);
    return {Outcome::none, run};
}

// Where the scan of one buffer stands: the first byte not yet passed, and
// the first one a UTF-16LE text may begin at (past the last one read as such).
struct Passed {
    size_t narrow;
    size_t wide;
};

// Back over the UTF-16LE digits before the character at d, not before floor.
size_t wideRunStart(const char* data, size_t d, size_t floor) {
    while (d >= floor + 2 && data[d - 1] == 0 && isDigit(data[d - 2])) d -= 2;
    return d;
}

// The first digit of the run that holds the digit at d, narrow or UTF-16LE.
// A UTF-16LE run begins where its digits do, whatever was read narrow before.
size_t runStartFrom(const Scan& scan, size_t d, Passed passed) {
    const char* data = scan.data;
    const bool wide = (d >= passed.wide + 2 && data[d - 1] == 0 && isDigit(data[d - 2])) ||
                      (d + 1 < scan.size && data[d + 1] == 0);
    if (wide) return wideRunStart(data, d, passed.wide);
    while (d > passed.narrow && isDigit(data[d - 1])) --d;
    return d;
}

// The first byte from p that may begin a PAN: a run of four digits or more,
// or a UTF-16LE digit; a non-digit four bytes on passes them all.
size_t nextDigit(const Scan& scan, size_t p, Passed passed) {
    const char* data = scan.data;
    while (p + 3 < scan.size) {
        if (isDigit(data[p + 3])) return runStartFrom(scan, p + 3, passed);
        if (data[p + 3] == 0 && isDigit(data[p + 2])) return runStartFrom(scan, p + 2, passed);
        p += 4;
    }
    while (p < scan.size && !isDigit(data[p])) ++p;
    return p;
}

// A run of one digit before a zero byte: a digit of UTF-16LE text.
bool isWideDigit(const Scan& scan, size_t p, size_t run) {
    return run == p + 1 && (run == scan.size || scan.data[run] == 0);
}

// A UTF-16LE digit that ends the buffer may begin a number of the next one:
// held from the first digit of its run, as a copy of the whole would read it.
size_t heldWideDigits(const Scan& scan, size_t ready, size_t wideFloor) {
    const size_t size = scan.size;
    if (size < 2 || scan.data[size - 1] != 0 || !isDigit(scan.data[size - 2])) return ready;
    size_t start = wideRunStart(scan.data, size - 2, wideFloor);
    if (start + 2 * heldRunTail < size) start = size - 2 * heldRunTail;
    return start < ready ? start : ready;
}

void keepBefore(CardMaskStream& stream, const Scan& scan, size_t ready) {
    size_t count = 0;
    for (; count < cardMaskLookBehind; ++count) {
        const int c = behind(scan, ready, count + 1);
        if (c == cardMaskNoByte) break;
        stream.before[count] = static_cast<unsigned char>(c);
    }
    stream.beforeCount = count;
}

}  // namespace

size_t scanBuffer(CardMaskStream& stream, char* data, size_t size, StreamEnd end) {
    unsigned char before[cardMaskLookBehind];
    for (size_t i = 0; i < stream.beforeCount; ++i) before[i] = stream.before[i];
    Scan scan{data, size, end, before, stream.beforeCount, 0, {0, 0}};
    CardMaskCounts& counts = stream.counts;
    size_t p = 0;
    Passed passed{0, 0};
    size_t ready = size;
    while ((p = nextDigit(scan, p, passed)) < size) {
        const size_t run = runEnd(scan, p);
        Step step{Outcome::none, run};
        const bool wide = isWideDigit(scan, p, run);
        if (wide)
            step = wideText(scan, p, counts);
        else if (!isNumberChar(behind(scan, p, 1)))
            step = runStart(scan, p, run, counts);
        if (step.outcome == Outcome::none && step.next <= run && run < size &&
            isSeparatorD(data[run])) {
            step = emvTrack2(scan, run, counts);
            if (step.outcome == Outcome::held)
                step.next = p + heldRunTail < run ? run - heldRunTail : p;
        }
        if (step.outcome == Outcome::none && run == size && end == StreamEnd::ahead) {
            // The run's end is not known yet: its last digits may still be a PAN.
            step = {Outcome::held, p + heldRunTail < run ? run - heldRunTail : p};
        }
        if (step.outcome == Outcome::held) {
            ready = step.next;
            break;
        }
        // What was masked may end inside a run (tag 5A before tag 57): the rest
        // of the run is read on; anything else passes the whole run.
        const bool within = step.outcome == Outcome::masked && step.next > p;
        p = within || step.next > run ? step.next : run;
        passed.narrow = p;
        if (wide) passed.wide = p;
    }
    if (end == StreamEnd::ahead) ready = heldWideDigits(scan, ready, passed.wide);
    keepBefore(stream, scan, ready);
    return ready;
}

namespace {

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
}  // namespace cardmask

size_t maskCardsInBuffer(CardMaskStream& stream, char* data, size_t size) {
    return cardmask::scanBuffer(stream, data, size, cardmask::StreamEnd::ahead);
}

void maskCardsAtEnd(CardMaskStream& stream, char* data, size_t size, CardStreamEnd end) {
    const int before = stream.beforeCount > 0 ? stream.before[0] : cardMaskNoByte;
    cardmask::scanBuffer(stream, data, size, cardmask::StreamEnd::reached);
    if (end == CardStreamEnd::cut) cardmask::maskCutNumber(before, data, size, stream.counts);
}

const char* cardKeptName(CardKept kind) {
    switch (kind) {
        case CardKept::accessKey:
            return "chave_de_acesso";
        case CardKept::barcode:
            return "codigo_de_barras";
        case CardKept::cnpj:
            return "cnpj";
    }
    return "?";
}

CardMaskCounts& CardMaskCounts::operator+=(const CardMaskCounts& other) {
    numbers += other.numbers;
    tracks += other.tracks;
    for (size_t i = 0; i < cardKeptKinds; ++i) kept[i] += other.kept[i];
    return *this;
}
