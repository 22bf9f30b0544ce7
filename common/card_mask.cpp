// The masker's walk over one buffer: it finds each joined number, reads it
// whole (card_mask_sequence.cpp) and has its windows decided
// (card_mask_windows.cpp). A number the buffer may not hold whole yet is
// held back from its first digit, so that every decision is made on the same
// bytes however a copy cuts the stream.
#include "common/card_mask.h"

#include <cstddef>
#include <cstring>

#include "common/card_issuers.h"
#include "common/card_mask_scan.h"

namespace cardmask {
namespace {

// What a decision reads past a joined number's last group: a track's data
// from the PAN on, in UTF-16 two bytes a character.
constexpr ptrdiff_t lookAhead = 160;
static_assert(longestSequence + 2 * static_cast<ptrdiff_t>(longestGroup) + lookAhead <
              static_cast<ptrdiff_t>(cardMaskMaxHeld));

// The first digit byte from p.
size_t nextDigit(const char* data, size_t p, size_t size) {
    while (p < size && !isDigit(static_cast<unsigned char>(data[p]))) ++p;
    return p;
}

// A run of digits the scan is inside (its first digit before p): its end,
// past p, or notYet's position when it reaches the buffer's end.
Char runEnd(const Scan& scan, ptrdiff_t p) {
    Char c = charFrom(scan, p);
    for (Char next = charAfter(scan, c); isNumberChar(next.c); next = charAfter(scan, c)) {
        const Seam seam = seamBetween(scan, c, next);
        if (seam == Seam::undecided) return {next.at, notYet};
        if (seam == Seam::seam) break;
        c = next;
    }
    return charAfter(scan, c);
}

// Where the last cardNumberMaxDigits characters of a run that ends at end
// begin: an EMV separator after it may make them a PAN.
ptrdiff_t runTail(const Scan& scan, ptrdiff_t from, ptrdiff_t end) {
    Char c{end, 0};
    for (size_t n = 0; n < cardNumberMaxDigits; ++n) {
        const Char before = charBefore(scan, c.at);
        if (before.at < from || !isNumberChar(before.c)) break;
        if (n > 0 && !glued(scan, before, c)) break;
        c = before;
    }
    return c.at;
}

// A long run of digits glued to an EMV track 2 equivalent's 'D' (tag 57's
// value in hex with the tag and length glued before): its last 13 to 19
// digits are read as a number of its own.
void separatorAfterRun(Scan& scan, ptrdiff_t from, Char end, CardMaskCounts& counts) {
    if (end.c != 'D' && end.c != 'd') return;
    const ptrdiff_t tail = runTail(scan, from, end.at);
    Sequence sequence;
    for (Char c = charFrom(scan, tail); c.at < end.at; c = charAfter(scan, c)) {
        readSequence(scan, c.at, sequence);
        if (sequence.count == 1 && maskSeparatorTail(scan, sequence, counts)) return;
    }
}

void keepBefore(CardMaskStream& stream, const Scan& scan, size_t ready) {
    size_t count = 0;
    for (; count < cardMaskLookBehind; ++count) {
        const int c =
            byteAt(scan, static_cast<ptrdiff_t>(ready) - 1 - static_cast<ptrdiff_t>(count));
        if (c == cardMaskNoByte) break;
        stream.before[count] = static_cast<unsigned char>(c);
    }
    stream.beforeCount = count;
}

// Whether the buffer holds enough after a number that ends at end for its
// decisions.
bool seesEnough(const Scan& scan, ptrdiff_t end) {
    return scan.end == StreamEnd::reached || static_cast<ptrdiff_t>(scan.size) - end >= lookAhead;
}

// Whether nothing but joints stands between the sequence and the stream's
// end: a cut may have left an encoded blank unfinished.
bool endsTheStream(const Scan& scan, const Sequence& sequence) {
    return onlyJointsToTheEnd(scan, charFrom(scan, sequence.groups[sequence.count - 1].end));
}

}  // namespace

// Keeps the stretch without zero bytes known around p, for the reading ahead.
void findNarrowStretch(Scan& scan, size_t p) {
    const ptrdiff_t reach = static_cast<ptrdiff_t>(p) + static_cast<ptrdiff_t>(cardMaskMaxHeld);
    const ptrdiff_t from = static_cast<ptrdiff_t>(p) - 4;
    if (from >= scan.narrowFrom &&
        (reach <= scan.narrowTo || scan.narrowTo == static_cast<ptrdiff_t>(scan.size)))
        return;
    const size_t start = from < 0 ? 0 : static_cast<size_t>(from);
    const void* zero = std::memchr(scan.data + start, 0, scan.size - start);
    scan.narrowFrom = static_cast<ptrdiff_t>(start);
    scan.narrowTo =
        zero ? static_cast<const char*>(zero) - scan.data : static_cast<ptrdiff_t>(scan.size);
    // Before the buffer the bytes come from the stream's look-behind.
    if (from < 0) scan.narrowFrom = scan.narrowTo;
}

namespace {

// Whether the byte at j is as the stretch of that parity would have it.
bool fitsWide(const char* data, size_t j, size_t parity) {
    return (data[j] != 0) == (((j - parity) & 1) == 0);
}

// Keeps the stretch of UTF-16 text known around the digit at p, when its
// bytes are such text: most of a UTF-16 log.
void findWideStretch(Scan& scan, size_t p) {
    WideStretch& wide = scan.wide;
    const auto at = static_cast<ptrdiff_t>(p);
    const ptrdiff_t reach = at + static_cast<ptrdiff_t>(cardMaskMaxHeld);
    if (at - 4 > wide.from && (reach < wide.to || wide.to == static_cast<ptrdiff_t>(scan.size)))
        return;
    const size_t parity = p & 1;
    size_t from = p;
    while (from > 0 && p - from < 8 && fitsWide(scan.data, from - 1, parity)) --from;
    size_t to = p;
    while (to < scan.size && fitsWide(scan.data, to, parity)) ++to;
    wide = {static_cast<ptrdiff_t>(from), static_cast<ptrdiff_t>(to),
            static_cast<ptrdiff_t>(parity)};
}

// Whether a window of a written shape (card_mask_windows.cpp) may begin at
// group g of the groups whose first digits starts gives (starts[count] is
// the end): one or two groups, or more whose inner ones have four digits or
// more, of 13 digits, from two digits an issuer's number begins with.
bool mayHoldWindow(const char* digits, const size_t* starts, size_t count, size_t g) {
    const size_t first = starts[g];
    if (starts[count] - first < cardNumberMinDigits) return false;
    if (!mayBeginCardNumber(digits[first], digits[first + 1])) return false;
    for (size_t h = g + 1; h <= count; ++h) {
        if (starts[h] - first >= cardNumberMinDigits) return true;
        if (h > g + 1 && starts[h] - starts[h - 1] < 4) return false;
    }
    return false;
}

// Two hex digits at i, one of them a letter, standing alone between blanks.
bool isHexByteAt(const char* data, size_t i) {
    const auto high = static_cast<unsigned char>(data[i]);
    const auto low = static_cast<unsigned char>(data[i + 1]);
    const bool hex = (isDigit(high) || isHexLetter(high)) && (isDigit(low) || isHexLetter(low));
    const auto after = static_cast<unsigned char>(data[i + 2]);
    return hex && (isHexLetter(high) || isHexLetter(low)) && !isLetter(after) && !isDigit(after);
}

// A quick look at narrow text from the digit at p: where its joined digits
// surely end when none of their groups can begin a PAN (fewer than 13 digits
// from a group whose first two digits begin an issuer's number), so that the
// whole reading is spared; 0 when they may, or when the look cannot tell (a
// letter that may be part of an encoded blank or a dump's column, a long run,
// the buffer's end).
size_t surelyNoPan(const Scan& scan, size_t p) {
    constexpr size_t longestLook = 256;
    constexpr size_t longestJointRun = 24;
    const auto limit = static_cast<size_t>(scan.narrowTo);
    if (static_cast<ptrdiff_t>(p) < scan.narrowFrom + 3 || p + longestLook + 8 > limit) return 0;
    const char* data = scan.data;
    char digits[longestLook];
    size_t starts[longestLook];
    size_t digitCount = 0, groupCount = 0, run = 0, joint = 0;
    // The last line end between groups, and the digits of the group before it.
    size_t lineEnd = 0, beforeLineEnd = 0, lastRun = 0;
    size_t i = p;
    for (; i < p + longestLook; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (isDigit(c)) {
            if (run == 0) starts[groupCount++] = digitCount;
            digits[digitCount++] = static_cast<char>(c);
            if (++run > cardNumberMinDigits + 1) return 0;
            joint = 0;
            continue;
        }
        if (lineEnd != 0 && run != 0 && endsAtLine(beforeLineEnd, run)) {
            // The line end joins nothing: the look ends there.
            digitCount = starts[--groupCount];
            i = lineEnd;
            break;
        }
        if (c == '*' || isLetter(c)) break;
        // An encoded blank's digits ("%20", "&#32;") join, they are none of
        // the number's; a dump's line may go on after its offset: the reading
        // decides.
        const char next = data[i + 1];
        const bool encoded = (c == '%' && next == '2') ||
                             (c == '&' && (next == '#' || next == 'n')) ||
                             (c == '\\' && next == 'u');
        if (run != 0) lastRun = run;
        if (encoded || (isLineEnd(c) && lastRun == 2)) return 0;
        if (isLineEnd(c) && groupCount != 0) {
            lineEnd = i;
            beforeLineEnd = lastRun;
        }
        run = 0;
        if (++joint > longestJointRun) break;
    }
    if (i == p + longestLook) return 0;
    const auto stop = static_cast<unsigned char>(data[i]);
    const auto before = static_cast<unsigned char>(data[i - 1]);
    // An encoded blank's letters, a dump's column, a glued tag or separator:
    // the reading decides.
    const bool blanks = before == ' ' && data[i - 2] == ' ';
    if (isLetter(stop) && (before == '\\' || before == '&' || before == '#' || blanks)) return 0;
    if (stop == '*' || isLetter(static_cast<unsigned char>(data[p - 1]))) return 0;
    // A hex byte with a letter beside the digits: they may be a dump's bytes.
    if (isHexByteAt(data, i - 1) || isHexByteAt(data, i) ||
        (data[p - 1] == ' ' && isHexByteAt(data, p - 3)))
        return 0;
    starts[groupCount] = digitCount;
    for (size_t g = 0; g < groupCount; ++g)
        if (mayHoldWindow(digits, starts, groupCount, g)) return 0;
    // After a card field name any split may hold one: the reading decides.
    if (hasCardContext(scan, static_cast<ptrdiff_t>(p))) return 0;
    return i;
}

size_t walk(CardMaskStream& stream, Scan& scan, CutEnd cut) {
    CardMaskCounts& counts = stream.counts;
    size_t p = 0;
    size_t ready = scan.size;
    Sequence sequence;
    while ((p = nextDigit(scan.data, p, scan.size)) < scan.size) {
        findNarrowStretch(scan, p);
        if (!isNarrowAt(scan, static_cast<ptrdiff_t>(p))) findWideStretch(scan, p);
        const auto at = static_cast<ptrdiff_t>(p);
        const Char previous = charBefore(scan, at);
        const Seam seam = seamBetween(scan, previous, charFrom(scan, at));
        if (seam == Seam::undecided && scan.end == StreamEnd::ahead) {
            ready = p;
            break;
        }
        if (cut == CutEnd::whole && !isNumberChar(previous.c)) {
            const size_t past = surelyNoPan(scan, p);
            if (past != 0) {
                p = past;
                continue;
            }
        }
        if (isNumberChar(previous.c) && seam == Seam::none) {
            const Char end = runEnd(scan, at);
            if (end.c == notYet) {
                ready = static_cast<size_t>(runTail(scan, at, end.at));
                break;
            }
            if (!seesEnough(scan, end.at)) {
                ready = static_cast<size_t>(runTail(scan, at, end.at));
                break;
            }
            separatorAfterRun(scan, at, end, counts);
            p = static_cast<size_t>(end.at);
            continue;
        }
        readSequence(scan, at, sequence);
        if (sequence.finish == Finish::undecided && scan.end == StreamEnd::ahead) {
            ready = p;
            break;
        }
        if (sequence.count == 0) {
            // A run too long for a number: its TLV value, then read on as inside it.
            maskTlvValue(scan, at, counts);
            ++p;
            continue;
        }
        // Fewer digits than a PAN has can make none; only a copy's end may
        // still hold the start of one.
        if (sequence.digitCount < cardNumberMinDigits && cut == CutEnd::whole) {
            p = static_cast<size_t>(sequence.groups[sequence.count - 1].end);
            continue;
        }
        if (!seesEnough(scan, sequence.groups[sequence.count - 1].end)) {
            ready = p;
            break;
        }
        decideSequence(scan, sequence, counts);
        const Group& last = sequence.groups[sequence.count - 1];
        if (!last.masked && last.digits > cardNumberMaxDigits)
            separatorAfterRun(scan, last.start, sequence.after, counts);
        if (cut == CutEnd::masked && endsTheStream(scan, sequence)) {
            readSequence(scan, at, sequence);  // as the decisions left it
            maskCutEnd(scan, sequence, counts);
        }
        p = static_cast<size_t>(sequence.groups[sequence.count - 1].end);
    }
    return ready;
}

}  // namespace

size_t scanBuffer(CardMaskStream& stream, char* data, size_t size, StreamEnd end, CutEnd cut,
                  HexViews hex) {
    unsigned char before[cardMaskLookBehind];
    for (size_t i = 0; i < stream.beforeCount; ++i) before[i] = stream.before[i];
    Scan scan{data, size, end, before, stream.beforeCount, 0, 0, {}};
    // The hex views first: the walk reads the text as they left it, and no
    // further than they are decided.
    HexResume held;
    size_t viewed = size;
    if (hex == HexViews::read)
        viewed = maskHexViews(scan, {stream.hexRead, stream.hexGoesOn}, cut, stream.counts, &held);
    Scan walked = scan;
    if (viewed < size) {
        walked.size = viewed;
        walked.end = StreamEnd::ahead;
    }
    const size_t ready = walk(stream, walked, cut);
    keepBefore(stream, scan, ready);
    stream.hexRead = viewed - ready;
    stream.hexGoesOn = viewed < size && held.continues;
    return ready;
}

}  // namespace cardmask

size_t maskCardsInBuffer(CardMaskStream& stream, char* data, size_t size) {
    return cardmask::scanBuffer(stream, data, size, cardmask::StreamEnd::ahead,
                                cardmask::CutEnd::whole);
}

void maskCardsAtEnd(CardMaskStream& stream, char* data, size_t size, CardStreamEnd end) {
    cardmask::scanBuffer(
        stream, data, size, cardmask::StreamEnd::reached,
        end == CardStreamEnd::cut ? cardmask::CutEnd::masked : cardmask::CutEnd::whole);
}

const char* cardKeptName(CardKept kind) {
    switch (kind) {
        case CardKept::accessKey:
            return "chave_de_acesso";
        case CardKept::barcode:
            return "codigo_de_barras";
        case CardKept::cnpj:
            return "cnpj";
        case CardKept::bankSlip:
            return "boleto";
    }
    return "?";
}

CardMaskCounts& CardMaskCounts::operator+=(const CardMaskCounts& other) {
    numbers += other.numbers;
    tracks += other.tracks;
    for (size_t i = 0; i < cardKeptKinds; ++i) kept[i] += other.kept[i];
    return *this;
}
