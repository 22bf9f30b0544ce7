// Which runs of a joined number make a PAN. From each group, the windows of
// whole groups that hold 13 to 19 digits (and, in one group, the digits a
// length prefix before them states) are tried; the longest that is an issued
// card number is masked, unless it proves to be one of the desk's numbers.
// A window's shape must be one a number is written in:
//   - one group, or two (a number broken anywhere, or over a line end);
//   - more groups: those between the first and the last have four digits or
//     more, and across a line end they are fours and sixes after a four;
//   - in a hex dump, bytes of two digits (the last may be one, before 'F').
// A decimal point or comma after a number ends it unless every joint of the
// window is that character (4111.1111.1111.1111). Letters glued before the
// first digit make it an identifier, unless they name a card field or state
// the value's length (TLV). Each group is decided on its own, so that what an
// earlier one masked changes nothing of a later one's decision: a group that
// holds '*' is a masked number's rest and begins nothing.
#include <cstddef>

#include "common/card_issuers.h"
#include "common/card_mask_scan.h"
#include "common/desk_numbers.h"

namespace cardmask {
namespace {

struct Window {
    size_t first;      // its first group
    size_t last;       // its last group
    size_t digitFrom;  // its first digit in the sequence
    size_t count;      // its digits
};

// A decimal point, or a decimal comma before at most three digits (a comma
// before more joins a list).
constexpr size_t mostDecimals = 3;
bool isFraction(const Joint& joint, const Group& after) {
    if (joint.kind != JointKind::plain) return false;
    return joint.only == '.' || (joint.only == ',' && after.digits <= mostDecimals);
}

// What stands before a window's first group. A 'B' alone is track 1's format
// code: a PAN after it is masked as its track when a track follows, and as a
// number when none does.
enum class Left { clear, name, identifier, fraction };

Left leftOf(const Scan& scan, const Sequence& sequence, size_t g) {
    if (g > 0)
        return isFraction(sequence.groups[g].before, sequence.groups[g]) ? Left::fraction
                                                                         : Left::clear;
    const ptrdiff_t start = sequence.groups[0].start;
    const Char c = charBefore(scan, start);
    if (isLetter(c.c) && glued(scan, c, charFrom(scan, start))) {
        // A card field name glued before: its accented form too ("cart\xE3o").
        if (isNameBefore(scan, start) || hasCardContext(scan, start)) return Left::name;
        if (isFormatCode(scan, c)) return Left::clear;
        return Left::identifier;
    }
    const Joint point{JointKind::plain, c.c};
    if (isFraction(point, sequence.groups[0]) && isNumberChar(charBefore(scan, c.at).c))
        return Left::fraction;
    return Left::clear;
}

bool rightIsFraction(const Scan& scan, const Sequence& sequence, size_t h, int* point) {
    if (h + 1 < sequence.count) {
        *point = sequence.groups[h + 1].before.only;
        return isFraction(sequence.groups[h + 1].before, sequence.groups[h + 1]);
    }
    // After the last group a point stands before a run too long to be read.
    const Char c = sequence.after;
    *point = c.c;
    return c.c == '.' && isNumberChar(charAfter(scan, c).c);
}

// Every joint of the window is the one character c, and there are two or
// more: a single point is a decimal one.
bool jointsAre(const Sequence& sequence, const Window& w, int c) {
    if (w.last - w.first < 2) return false;
    for (size_t g = w.first + 1; g <= w.last; ++g) {
        const Joint& joint = sequence.groups[g].before;
        if (joint.kind != JointKind::plain || joint.only != c) return false;
    }
    return true;
}

// Whether a window is a whole number, or the start of one at a copy's end.
enum class Reach { whole, cutEnd };

// A byte of a dump: two digits (one, as the last, before its F padding, a
// separator or where a copy was cut), joined to the one before by a blank or
// a dump's line end.
bool isByte(const Scan& scan, const Sequence& sequence, size_t g) {
    const Group& group = sequence.groups[g];
    if (group.digits == 2) return true;
    if (group.digits != 1) return false;
    const int next = charFrom(scan, group.end).c;
    return next == 'F' || next == 'f' || next == 'D' || next == 'd' || next == cardMaskNoByte;
}

bool joinsBytes(const Joint& joint) {
    return joint.kind == JointKind::dump || joint.kind == JointKind::lineEnd || joint.blank;
}

// The value a dump's first byte or two state the length of, from group g to
// last: a decimal count of digits (ISO 8583's LLVAR in BCD), or a count of
// bytes (TLV), F-padded when odd.
bool isStatedLength(const Sequence& sequence, size_t lengthGroup, const Window& w, Reach reach) {
    const char* d = sequence.digits + sequence.groups[lengthGroup].firstDigit;
    const size_t decimal = static_cast<size_t>((d[0] - '0') * 10 + (d[1] - '0'));
    const size_t bytes = static_cast<size_t>((d[0] - '0') * 16 + (d[1] - '0'));
    // A copy's end may have cut the value: what it holds is its start.
    if (reach == Reach::cutEnd) return w.count < decimal || w.count < 2 * bytes;
    return decimal == w.count || 2 * bytes == w.count || 2 * bytes == w.count + 1;
}

// BCD digits in a dump make a PAN as digits do in text: a whole run of bytes
// of digits, the value a length byte before it states, or the digits before
// an EMV separator 'D'; never a stretch inside a longer run (a dump's times
// and counts run on).
// Bytes 30 to 39 all: ASCII digits a dump shows, not BCD ones.
bool isAsciiDigits(const Sequence& sequence, const Window& w) {
    for (size_t i = 0; i + 1 < w.count; i += 2)
        if (sequence.digits[w.digitFrom + i] != '3') return false;
    return true;
}

bool isPairWindow(const Scan& scan, const Sequence& sequence, const Window& w, Reach reach) {
    if (!sequence.pairs || isAsciiDigits(sequence, w)) return false;
    for (size_t g = w.first; g <= w.last; ++g) {
        if (!isByte(scan, sequence, g) || (g < w.last && sequence.groups[g].digits != 2))
            return false;
        if (g > w.first && !joinsBytes(sequence.groups[g].before)) return false;
    }
    // An EMV separator glued to the last digit, or beginning the next byte.
    Char next = charFrom(scan, sequence.groups[w.last].end);
    if (next.c == ' ') next = charAfter(scan, next);
    if (next.c == 'D' || next.c == 'd') return true;
    // A half byte ends a run, whether it pads the value or begins a tag ("5F").
    const bool runEnds = w.last + 1 == sequence.count || sequence.groups[w.last].digits == 1 ||
                         !joinsBytes(sequence.groups[w.last + 1].before) ||
                         sequence.groups[w.last + 1].digits != 2;
    if (!runEnds) return false;
    const auto runsOnBefore = [&](size_t g) {
        return g > 0 && joinsBytes(sequence.groups[g].before) && sequence.groups[g - 1].digits == 2;
    };
    if (!runsOnBefore(w.first)) return true;
    // The byte before states the value's length, after a tag or a length
    // of its own.
    return isStatedLength(sequence, w.first - 1, w, reach);
}

bool isWrittenShape(const Sequence& sequence, const Window& w) {
    bool lineEnd = false;
    bool regular = sequence.groups[w.first].digits == 4;
    for (size_t g = w.first + 1; g <= w.last; ++g) {
        const Group& group = sequence.groups[g];
        if (group.before.kind == JointKind::dump) return false;
        lineEnd = lineEnd || group.before.kind == JointKind::lineEnd;
        if (g == w.last) break;
        if (group.digits < 4) return false;
        regular = regular && (group.digits == 4 || group.digits == 6);
    }
    return !lineEnd || w.last - w.first == 1 || regular;
}

// A decimal point within the window: a number's one point, the others of its
// joints blanks or the other mark (thousands). Two points, or a point among
// other joints, are separators of a number written so.
bool hasFractionWithin(const Sequence& sequence, const Window& w, int* point) {
    size_t points = 0;
    for (size_t g = w.first + 1; g <= w.last; ++g)
        if (isFraction(sequence.groups[g].before, sequence.groups[g])) {
            *point = sequence.groups[g].before.only;
            ++points;
        }
    if (points != 1) return false;
    const int thousands = *point == '.' ? ',' : '.';
    for (size_t g = w.first + 1; g <= w.last; ++g) {
        const Joint& joint = sequence.groups[g].before;
        if (joint.only == *point) continue;
        if (joint.kind != JointKind::plain || (joint.only != ' ' && joint.only != thousands))
            return false;
    }
    return true;
}

// Whether none of the window's groups holds a masked digit.
bool isClear(const Sequence& sequence, const Window& w) {
    for (size_t g = w.first; g <= w.last; ++g)
        if (sequence.groups[g].masked) return false;
    return true;
}

// Whether the line that holds p begins with a dump's offset and a colon
// ("00000010: "), as xxd writes its lines.
bool isOnOffsetLine(const Scan& scan, ptrdiff_t p) {
    constexpr size_t longestLine = 80;
    Char c = charFrom(scan, p);
    for (size_t n = 0; n < longestLine; ++n) {
        const Char before = charBefore(scan, c.at);
        if (before.c < 0 || isLineEnd(before.c)) break;
        c = before;
    }
    size_t digits = 0;
    for (; digits <= 8 && (isDigit(c.c) || isHexLetter(c.c)); ++digits) c = charAfter(scan, c);
    return digits >= 4 && digits <= 8 && c.c == ':' && charAfter(scan, c).c == ' ';
}

// The hex digits of the token that holds group g: its digits and the hex
// letters glued before and after them.
size_t hexTokenLength(const Scan& scan, const Group& group) {
    size_t length = group.digits;
    Char c = charFrom(scan, group.start);
    for (Char b = charBefore(scan, c.at); isHexLetter(b.c) && glued(scan, b, c);
         c = b, b = charBefore(scan, b.at))
        ++length;
    c = charBefore(scan, group.end);
    for (Char a = charAfter(scan, c); isHexLetter(a.c) && glued(scan, c, a);
         c = a, a = charAfter(scan, a))
        ++length;
    return length;
}

// On such a line, tokens of four hex digits are a dump's pairs of bytes,
// read as bytes by the hex views: their digits make no written number.
bool isDumpWords(const Scan& scan, const Sequence& sequence, const Window& w) {
    if (w.first == w.last) return false;
    for (size_t g = w.first; g <= w.last; ++g)
        if (hexTokenLength(scan, sequence.groups[g]) != 4) return false;
    return isOnOffsetLine(scan, sequence.groups[w.first].start);
}

// Whether the window's groups may make one number, its left edge aside.
bool isShaped(const Scan& scan, const Sequence& sequence, const Window& w, Left left,
              Reach reach = Reach::whole) {
    if (!isClear(sequence, w)) return false;
    if (!isPairWindow(scan, sequence, w, reach) &&
        (!isWrittenShape(sequence, w) || isDumpWords(scan, sequence, w)))
        return false;
    int point = 0;
    if (hasFractionWithin(sequence, w, &point) && !jointsAre(sequence, w, point)) return false;
    if (left == Left::fraction && !jointsAre(sequence, w, sequence.groups[w.first].before.only))
        return false;
    if (rightIsFraction(scan, sequence, w.last, &point) && !jointsAre(sequence, w, point))
        return false;
    return true;
}

bool isIssued(const Sequence& sequence, const Window& w) {
    return isIssuedCardNumber(sequence.digits + w.digitFrom, w.count);
}

// The long numbers of the sequence that prove themselves, in whole groups:
// access keys (44 digits) and bank slips' typed lines (47). Any window that
// touches one is that number's.
struct Keys {
    size_t first[mostGroups];
    size_t last[mostGroups];
    CardKept kind[mostGroups];
    size_t count = 0;
    bool found = false;  // looked for
};

// The groups from a that hold exactly digits digits, none masked: past their
// last, or 0.
size_t groupsHolding(const Sequence& sequence, size_t a, size_t digits) {
    size_t held = 0;
    size_t b = a;
    for (; b < sequence.count && held < digits; ++b) {
        if (sequence.groups[b].masked) return 0;
        held += sequence.groups[b].digits;
    }
    return held == digits ? b : 0;
}

void findKeys(const Sequence& sequence, Keys& keys) {
    keys.found = true;
    for (size_t a = 0; a < sequence.count; ++a) {
        const char* digits = sequence.digits + sequence.groups[a].firstDigit;
        size_t past = groupsHolding(sequence, a, accessKeyDigits);
        CardKept kind = CardKept::accessKey;
        if (past == 0 || !isValidAccessKey(digits)) {
            past = groupsHolding(sequence, a, bankSlipDigits);
            kind = CardKept::bankSlip;
            if (past == 0 || !isValidBankSlipLine(digits)) {
                past = groupsHolding(sequence, a, utilityBillDigits);
                if (past == 0 || !isValidUtilityBillLine(digits)) continue;
            }
        }
        keys.first[keys.count] = a;
        keys.kind[keys.count] = kind;
        keys.last[keys.count++] = past - 1;
    }
}

// The kind of the proved number the window touches, if any.
bool touchesKey(const Sequence& sequence, Keys& keys, const Window& w, CardKept* kind = nullptr) {
    if (!keys.found) findKeys(sequence, keys);
    for (size_t k = 0; k < keys.count; ++k)
        if (w.first <= keys.last[k] && keys.first[k] <= w.last) {
            if (kind) *kind = keys.kind[k];
            return true;
        }
    return false;
}

// The exception that keeps an issued window whole, if any.
bool keptBy(const Scan& scan, const Sequence& sequence, Keys& keys, const Window& w, Left left,
            CardKept* kind) {
    if (touchesKey(sequence, keys, w, kind)) return true;
    const char* digits = sequence.digits + w.digitFrom;
    // The field name right before the number itself: what stands before the
    // groups ahead of it may change once a track there is masked.
    const bool named = left == Left::name || hasCardContext(scan, sequence.groups[w.first].start);
    if (named) return false;
    // A barcode or a company's number is written whole, on its own: joined
    // in groups, as a dump's bytes or after a length, digits are a card's.
    const bool alone =
        w.first == w.last && w.count == sequence.groups[w.first].digits && !sequence.pairs;
    if (!alone) return false;
    // A 13-digit barcode (EAN-13) only: the 14-digit ones (GTIN-14) travel on
    // cartons, not through a point of sale, and would keep one 14-digit PAN in ten.
    if (w.count == 13 && isValidGtin(digits, w.count)) {
        *kind = CardKept::barcode;
        return true;
    }
    if (w.count == 14 && isValidCnpj(digits)) {
        *kind = CardKept::cnpj;
        return true;
    }
    return false;
}

void maskWindow(Scan& scan, const Sequence& sequence, const Window& w, CardMaskCounts& counts) {
    for (size_t i = 0; i < w.count; ++i)
        if (masksDigit(i, w.count)) scan.data[sequence.digitAt[w.digitFrom + i]] = '*';
    ++counts.numbers;
}

// The windows a length prefix states inside group g: LLVAR and LLLVAR
// (decimal digits), or a TLV length byte (bytes of BCD, F-padded).
size_t prefixWindows(const Scan& scan, const Sequence& sequence, size_t g, Left left, Window* out) {
    const Group& group = sequence.groups[g];
    if (group.masked || group.digits < cardNumberMinDigits + 2) return 0;
    const char* d = sequence.digits + group.firstDigit;
    const size_t n = group.digits;
    const size_t two = static_cast<size_t>((d[0] - '0') * 10 + (d[1] - '0'));
    const size_t three = two * 10 + static_cast<size_t>(d[2] - '0');
    const size_t bytes = static_cast<size_t>((d[0] - '0') * 16 + (d[1] - '0'));
    const int next = charFrom(scan, group.end).c;
    const bool padded = next == 'F' || next == 'f';
    const bool glued = left == Left::identifier;
    size_t found = 0;
    auto add = [&](size_t from, size_t count) {
        if (count >= cardNumberMinDigits && count <= cardNumberMaxDigits && from + count <= n)
            out[found++] = {g, g, group.firstDigit + from, count};
    };
    if (two + 2 == n) add(2, two);
    if (three + 3 == n) add(3, three);
    // Track 2's length glued before it counts its separator and what follows.
    const bool separator = next == '=' || next == 'D' || next == 'd';
    if (separator && two + 2 > n && two <= track2DataChars) add(2, n - 2);
    // A length in hex bytes only glued to a tag's letters: a decimal number
    // that begins with 07 to 09 is no TLV.
    if (glued && 2 * bytes + 2 <= n) add(2, 2 * bytes);
    if (glued && padded && 2 * bytes + 1 == n) add(2, 2 * bytes - 1);
    return found;
}

// A TLV length byte of ten bytes or more ("0A" to "0F") glued before the
// group: its value begins there, whatever the tag's letters before.
bool followsLengthByte(const Scan& scan, const Sequence& sequence, size_t g) {
    const Char low = charBefore(scan, sequence.groups[g].start);
    return g == 0 && isHexLetter(low.c) && charBefore(scan, low.at).c == '0';
}

// The windows from group g; how many were written to out.
size_t windowsFrom(const Scan& scan, const Sequence& sequence, size_t g, Left left, Window* out) {
    size_t found = prefixWindows(scan, sequence, g, left, out);
    if (left == Left::identifier && !followsLengthByte(scan, sequence, g)) return found;
    // Most groups begin no issuer's number, or too few digits follow them.
    const size_t first = sequence.groups[g].firstDigit;
    if (sequence.digitCount - first < cardNumberMinDigits ||
        !isCardNumberPrefix(sequence.digits + first, panKeptLeading))
        return found;
    // After a card field name the digits are the card's however they are
    // split: no written shape needs to say so.
    const bool named =
        g == 0 && (left == Left::name || hasCardContext(scan, sequence.groups[0].start));
    size_t digits = 0;
    for (size_t h = g; h < sequence.count; ++h) {
        // A short group between others joins no written number but a dump's bytes.
        if (!named && h >= g + 2 && !sequence.pairs && sequence.groups[h - 1].digits < 4) break;
        digits += sequence.groups[h].digits;
        if (digits > cardNumberMaxDigits) break;
        const Window w{g, h, sequence.groups[g].firstDigit, digits};
        // The checks of a card number first: they are cheaper and refuse more.
        if (digits >= cardNumberMinDigits && isIssued(sequence, w) &&
            (named ? isClear(sequence, w) : isShaped(scan, sequence, w, left)))
            out[found++] = w;
    }
    return found;
}

// A window an exception kept, counted once the whole sequence is decided.
struct KeptWindow {
    Window window;
    CardKept kind;
};

// Decides the windows from group g; true with *kept when an exception kept
// its number.
bool decideGroup(Scan& scan, const Sequence& sequence, Keys& keys, size_t g, CardMaskCounts& counts,
                 KeptWindow* kept) {
    if (sequence.groups[g].masked) return false;
    const Left left = leftOf(scan, sequence, g);
    Window windows[cardNumberMaxDigits + 4];
    const size_t found = windowsFrom(scan, sequence, g, left, windows);
    bool keptOne = false;
    CardKept kind = CardKept::barcode;
    for (size_t i = found; i-- > 0;) {
        const Window& w = windows[i];
        if (!isIssued(sequence, w)) continue;
        // A track says what its PAN is: no exception outweighs it.
        const Group& group = sequence.groups[g];
        const bool endsGroup =
            w.first == w.last && w.digitFrom + w.count == group.firstDigit + group.digits;
        if (endsGroup && !touchesKey(sequence, keys, w) &&
            maskTrack(scan, sequence, g, w.digitFrom - group.firstDigit, counts) == Outcome::masked)
            return false;
        if (keptBy(scan, sequence, keys, w, left, &kind)) {
            if (!keptOne) *kept = {w, kind};
            keptOne = true;
            continue;
        }
        maskWindow(scan, sequence, w, counts);
        return false;
    }
    return keptOne;
}

// Whether a later group's number masked none of the window's digits: a
// number counts as kept only as the masked copy still shows it.
bool isStillWhole(const Scan& scan, const Sequence& sequence, const Window& w) {
    for (size_t i = 0; i < w.count; ++i)
        if (scan.data[sequence.digitAt[w.digitFrom + i]] == '*') return false;
    return true;
}

}  // namespace

void decideSequence(Scan& scan, const Sequence& sequence, CardMaskCounts& counts) {
    Keys keys;
    KeptWindow kept[mostGroups];
    size_t keptCount = 0;
    for (size_t g = 0; g < sequence.count; ++g)
        if (decideGroup(scan, sequence, keys, g, counts, &kept[keptCount])) ++keptCount;
    for (size_t k = 0; k < keptCount; ++k)
        if (isStillWhole(scan, sequence, kept[k].window)) ++counts.keptBy(kept[k].kind);
}

bool maskTlvValue(Scan& scan, ptrdiff_t p, CardMaskCounts& counts) {
    const Char tag = charBefore(scan, p);
    if (!isHexLetter(tag.c)) return false;
    char digits[2 + 2 * 10];
    ptrdiff_t at[sizeof digits];
    size_t n = 0;
    for (Char c = charFrom(scan, p); n < sizeof digits && isDigit(c.c); c = charAfter(scan, c)) {
        at[n] = c.at;
        digits[n++] = static_cast<char>(c.c);
    }
    if (n < 2) return false;
    const size_t bytes = static_cast<size_t>((digits[0] - '0') * 16 + (digits[1] - '0'));
    const size_t count = 2 * bytes;
    if (count < cardNumberMinDigits || count > cardNumberMaxDigits + 1 || 2 + count > n)
        return false;
    if (!isIssuedCardNumber(digits + 2, count)) return false;
    for (size_t i = 0; i < count; ++i)
        if (masksDigit(i, count)) scan.data[at[2 + i]] = '*';
    ++counts.numbers;
    return true;
}

bool maskSeparatorTail(Scan& scan, const Sequence& sequence, CardMaskCounts& counts) {
    const Group& group = sequence.groups[0];
    if (group.masked || group.digits < cardNumberMinDigits) return false;
    if (!isIssuedCardNumber(sequence.digits, group.digits)) return false;
    if (maskTrack(scan, sequence, 0, 0, counts) == Outcome::masked) return true;
    maskWindow(scan, sequence, {0, 0, 0, group.digits}, counts);
    return true;
}

// Whether the group before g is ISO 8583's field number 2 ("F002=", "[002]").
bool followsFieldTwo(const Sequence& sequence, size_t g) {
    if (g == 0) return false;
    const Group& field = sequence.groups[g - 1];
    size_t value = 0;
    for (size_t i = 0; i < field.digits; ++i) {
        const char d = sequence.digits[field.firstDigit + i];
        if (!isDigit(d)) return false;
        value = value * 10 + static_cast<size_t>(d - '0');
    }
    return value == 2;
}

// Whether the skipped digits before a cut's digits state a length that
// holds them: track 2's (21 to 37 characters), a PAN field's after its field
// number, a TLV length byte after its tag's letter ("5A09"), or tag 57 glued
// to its length byte ("5713"), also further into a run of digits.
bool statesCutLength(const Scan& scan, const Sequence& sequence, size_t g, size_t skip,
                     size_t digits) {
    const size_t first = sequence.groups[g].firstDigit;
    const char* length = sequence.digits + first + skip - 2;
    if (!isDigit(length[0]) || !isDigit(length[1])) return false;
    const auto decimal = static_cast<size_t>((length[0] - '0') * 10 + (length[1] - '0'));
    const auto bytes = static_cast<size_t>((length[0] - '0') * 16 + (length[1] - '0'));
    if (skip >= 4) return length[-2] == '5' && length[-1] == '7' && 2 * bytes >= digits;
    if (decimal >= 21 && decimal <= track2DataChars && decimal >= digits) return true;
    if (decimal >= digits && decimal <= cardNumberMaxDigits && followsFieldTwo(sequence, g))
        return true;
    const Char tag = charBefore(scan, sequence.groups[g].start);
    return g == 0 && isHexLetter(tag.c) &&
           glued(scan, tag, charFrom(scan, sequence.groups[0].start)) && 2 * bytes >= digits;
}

// Where a copy's end may have cut a PAN in group g: at its first digit, or
// after digits that state the length of what follows; npos when none begins
// a card number.
size_t cutStart(const Scan& scan, const Sequence& sequence, size_t g) {
    constexpr size_t fewestCut = 7;
    // Tag 57 and its length glued inside a run of hex digits that shows
    // digits only ("8202198057126448683"): as far into the run as a few
    // elements before it reach.
    constexpr size_t farthestTag = 64;
    const size_t first = sequence.groups[g].firstDigit;
    // What a length states is glued before the digits, in their own group.
    for (size_t skip = 0; skip <= farthestTag && skip < sequence.groups[g].digits; skip += 2) {
        const size_t from = first + skip;
        const size_t digits = sequence.digitCount - from;
        // A track's data may run on past a PAN's longest.
        const size_t most = skip == 0 ? cardNumberMaxDigits : track2DataChars;
        if (digits < fewestCut || digits > most) continue;
        const char* d = sequence.digits + from;
        bool clear = true;
        for (size_t i = 0; i < panKeptLeading; ++i) clear = clear && isDigit(d[i]);
        if (!clear || !isCardNumberPrefix(d, digits)) continue;
        if (skip == 0 || statesCutLength(scan, sequence, g, skip, digits)) return from;
    }
    return static_cast<size_t>(-1);
}

// A writer may pause between any two digits, for longer than a copy takes:
// whatever joins them, the digits a cut left may begin a PAN, and only an
// access key around them keeps them.
void maskCutEnd(Scan& scan, const Sequence& sequence, CardMaskCounts& counts) {
    Keys keys;
    for (size_t g = 0; g < sequence.count; ++g) {
        const size_t from = cutStart(scan, sequence, g);
        if (from == static_cast<size_t>(-1)) continue;
        const Window w{g, sequence.count - 1, from, sequence.digitCount - from};
        CardKept kind = CardKept::barcode;
        if (touchesKey(sequence, keys, w, &kind) && kind == CardKept::accessKey) return;
        // A PAN the decisions masked is counted already; its last digits may
        // still be its start.
        bool counted = false;
        for (size_t i = panKeptLeading; i < w.count; ++i) {
            char& digit = scan.data[sequence.digitAt[w.digitFrom + i]];
            counted = counted || digit == '*';
            digit = '*';
        }
        if (!counted) ++counts.numbers;
        return;
    }
}

}  // namespace cardmask
