// Hex views: text that shows bytes as pairs of hex digits (a dump with or
// without line offsets and an ASCII column, its bytes spaced, in groups of
// two bytes, or glued, wrapped over lines) is read as the bytes it shows.
// What those bytes are gets the masker's rules: ASCII or UTF-16 text every
// rule of text, BCD digits a card number's, and EMV's elements that carry a
// PAN or track 2 equivalent data are masked where their digits stand. A
// masked byte's hex digits become '*' (a masked nibble's one digit), and so
// does the character the ASCII column shows for it.
//
// A view is read a segment at a time: lines of at most mostLineBytes bytes
// (a longer line is read in pieces), up to mostSegmentBytes bytes. What a
// segment decides is final up to where its text reading and its elements
// could see enough; the next segment begins at the line that holds that
// point. So every decision reads the same bytes however a copy cuts the
// stream, and what the masker holds back stays bounded.
#include <cstddef>
#include <cstdint>

#include "common/card_issuers.h"
#include "common/card_mask_scan.h"

namespace cardmask {
namespace {

constexpr size_t mostLineBytes = 32;
// A glued token longer than this is hex, whatever is glued after it.
constexpr size_t longestWord = 512;
constexpr size_t mostSegmentBytes = 512;
constexpr size_t mostSegmentLines = mostSegmentBytes / 4 + 2;
constexpr size_t shortestOffset = 4;
constexpr size_t longestOffset = 8;
constexpr size_t longestIndent = 16;
// A segment's bytes worth reading: the fewest a PAN's element holds.
constexpr size_t fewestViewBytes = 7;
// Spaced bytes of digits only are a dump's when there are this many.
constexpr size_t fewestSpacedBytes = 8;
constexpr int maskedNibble = 16;
constexpr int noNibble = -1;

// Each byte's nibble, maskedNibble for '*', noNibble otherwise.
struct Nibbles {
    int8_t of[256];
    constexpr Nibbles() : of() {
        for (int c = 0; c < 256; ++c) {
            of[c] = noNibble;
            if (c >= '0' && c <= '9') of[c] = static_cast<int8_t>(c - '0');
            if (c >= 'a' && c <= 'f') of[c] = static_cast<int8_t>(c - 'a' + 10);
            if (c >= 'A' && c <= 'F') of[c] = static_cast<int8_t>(c - 'A' + 10);
        }
        of[static_cast<int>('*')] = maskedNibble;
    }
};
constexpr Nibbles nibbles;

int nibbleOf(int c) {
    return c >= 0 && c < 256 ? nibbles.of[c] : noNibble;
}

bool isWordChar(int c) {
    return isLetter(c) || isNumberChar(c);
}

// One byte a view shows: where its two digits stand (low is none for a half
// byte a cut left), and where the ASCII column shows it (or none).
struct ShownByte {
    ptrdiff_t high;
    ptrdiff_t low;
    ptrdiff_t column;
    int nibbles[2];  // maskedNibble once masked, by this view's rules too
    // The first byte of a token that stands apart from the one before it on
    // its line: either of them glued (more than two bytes) is a value of its
    // own, and no number runs on from one into the other.
    bool apart;
};

// Where a segment's next line (or piece of a line too long for one) begins:
// a line of its own, a token of the same line, or the middle of a token.
enum class PieceAt { line, token, midToken };

struct Segment {
    ShownByte bytes[mostSegmentBytes + mostLineBytes];
    size_t count = 0;
    // Each line's (or piece's) first byte, and where its first digit stands.
    size_t lineFirst[mostSegmentLines];
    ptrdiff_t lineAt[mostSegmentLines];
    size_t lines = 0;
    bool letters = false;
    size_t spaced = 0;                // bytes that stand one to a token
    size_t lastToken = 0;             // the digits of the last token read, on whatever line
    PieceAt pieceAt = PieceAt::line;  // where the next line or piece begins
};

// How a segment's reading ended: the view goes on at next (a line or a
// piece of one), or ends (at the stream's end or not), or the buffer ends
// before it can tell.
enum class ViewEnd { goesOn, ends, endsAtStreamEnd, undecided };

enum class Last { no, yes, atCut };

// A run of hex digits and '*', read no further than a limit: *longer when it
// goes on past it (after is then its next digit).
struct Token {
    size_t chars = 0;
    Char after{0, 0};
    bool longer = false;
};

// The run of hex digits and '*' at c.
Token tokenAt(const Scan& scan, Char c, size_t limit) {
    Token token;
    for (Char last = c; nibbleOf(c.c) != noNibble; last = c, c = charAfter(scan, c)) {
        const Seam seam = token.chars > 0 ? seamBetween(scan, last, c) : Seam::none;
        if (seam == Seam::undecided) c.c = notYet;
        if (seam != Seam::none) break;
        if (token.chars == limit) {
            token.longer = true;
            break;
        }
        ++token.chars;
    }
    token.after = c;
    return token;
}

// Whether c begins a line's offset ("00000010:", "0010  "): four to eight hex
// digits, then a colon or two blanks, then the line's bytes. *bytes: where
// they begin.
enum class Offset { no, yes, undecided };

Offset offsetAt(const Scan& scan, Char c, Char* bytes) {
    const Token token = tokenAt(scan, c, longestOffset + 1);
    if (token.after.c == notYet) return Offset::undecided;
    if (token.chars < shortestOffset || token.chars > longestOffset) return Offset::no;
    Char d = token.after;
    size_t blanks = 0;
    if (d.c == ':') d = charAfter(scan, d);
    for (; d.c == ' ' && blanks < 4; ++blanks) d = charAfter(scan, d);
    if (d.c == notYet) return Offset::undecided;
    if (token.after.c != ':' && blanks < 2) return Offset::no;
    // The line's first byte may be one this masker masked: the offset stays one.
    if (nibbleOf(d.c) == noNibble) return Offset::no;
    *bytes = d;
    return Offset::yes;
}

// Where the next line of a view begins after the line end at c: its
// indentation and offset skipped, at its first digit; ends when the next line
// shows no bytes.
ViewEnd nextLine(const Scan& scan, Char c, Char* next) {
    if (c.c == '\r') c = charAfter(scan, c);
    if (c.c == '\n') c = charAfter(scan, c);
    for (size_t i = 0; (c.c == ' ' || c.c == '\t') && i < longestIndent; ++i)
        c = charAfter(scan, c);
    if (c.c == notYet) return ViewEnd::undecided;
    Char bytes{0, 0};
    const Offset offset = offsetAt(scan, c, &bytes);
    if (offset == Offset::undecided) return ViewEnd::undecided;
    if (offset == Offset::yes) c = bytes;
    if (nibbleOf(c.c) == noNibble)
        return c.c == cardMaskNoByte ? ViewEnd::endsAtStreamEnd : ViewEnd::ends;
    *next = c;
    return ViewEnd::goesOn;
}

// The ASCII column from c to the line's end: between bars, or the line's
// last characters, one a byte; each mapped to its byte where it shows it.
ViewEnd readColumn(const Scan& scan, Char c, Segment& segment, size_t first, Char* next) {
    constexpr size_t longestColumn = 4 * mostLineBytes;
    ptrdiff_t at[longestColumn];
    int shown[longestColumn];
    size_t n = 0;
    // Blanks count: a line's column may begin with the blank a byte shows.
    for (; n < longestColumn && c.c >= 0x20 && c.c < 0x7F; ++n, c = charAfter(scan, c)) {
        at[n] = c.at;
        shown[n] = c.c;
    }
    if (c.c == notYet) return ViewEnd::undecided;
    if (n == longestColumn) return ViewEnd::ends;
    // A dump's column runs to its line's end: text that stops before it is
    // no column, and shows no byte.
    if (!isLineEnd(c.c) && c.c != cardMaskNoByte) return ViewEnd::ends;
    const size_t count = segment.count - first;
    size_t from = n >= count ? n - count : 0;
    // The line's bytes and its column are parted by two blanks, and c is past
    // a third when the column begins with the blank a byte shows.
    size_t blankFirst = n + 1 == count ? 1 : 0;
    size_t bar = 0;
    while (bar < n && shown[bar] == ' ') ++bar;
    if (bar < n && shown[bar] == '|') {
        from = bar + 1;
        blankFirst = 0;
        if (n < from + count) return ViewEnd::ends;
    }
    for (size_t i = blankFirst; i < count && from + i - blankFirst < n; ++i) {
        ShownByte& byte = segment.bytes[first + i];
        const int high = byte.nibbles[0], low = byte.nibbles[1];
        const size_t k = from + i - blankFirst;
        if (high >= 0 && high < 16 && low >= 0 && low < 16 && high * 16 + low == shown[k])
            byte.column = at[k];
    }
    if (isLineEnd(c.c)) return nextLine(scan, c, next);
    return c.c == cardMaskNoByte ? ViewEnd::endsAtStreamEnd : ViewEnd::ends;
}

void addByte(Segment& segment, Char high, Char low, bool apart) {
    ShownByte& shown = segment.bytes[segment.count++];
    shown.apart = apart;
    shown.high = high.at;
    shown.low = low.c == cardMaskNoByte ? -1 : low.at;
    shown.column = -1;
    shown.nibbles[0] = nibbleOf(high.c);
    shown.nibbles[1] = low.c == cardMaskNoByte ? noNibble : nibbleOf(low.c);
    segment.letters = segment.letters || isHexLetter(high.c) || isHexLetter(low.c);
}

// Reads one line of a view (or a piece of a long one) from c, its first
// digit, into the segment; *next: where the view goes on.
ViewEnd readLine(const Scan& scan, Char c, Segment& segment, Char* next) {
    const size_t first = segment.count;
    segment.lineFirst[segment.lines] = first;
    segment.lineAt[segment.lines++] = c.at;
    size_t width = 0;
    // The last token's digits on this line: a piece that begins at a token
    // of a line too long for one piece goes on with the line's tokens.
    size_t previous = segment.pieceAt == PieceAt::token ? segment.lastToken : 0;
    const bool midToken = segment.pieceAt == PieceAt::midToken;
    segment.pieceAt = PieceAt::line;
    for (;;) {
        // No further than the line's room: a longer token goes on in a piece.
        const size_t room = 2 * (mostLineBytes - (segment.count - first));
        if (room == 0) {
            segment.pieceAt = PieceAt::token;
            *next = c;
            return ViewEnd::goesOn;
        }
        const Token token = tokenAt(scan, c, room);
        if (token.after.c == notYet) return ViewEnd::undecided;
        // A half byte ends only a stream a copy cut; letters glued after the
        // digits make them a word's. A token longer than the line's room is
        // judged by its own end, as far as a token that long can be a word's.
        Token whole = token;
        if (token.longer && !midToken) whole = tokenAt(scan, c, longestWord);
        if (whole.after.c == notYet) return ViewEnd::undecided;
        const bool half = whole.chars % 2 == 1;
        if (!whole.longer && !midToken &&
            ((half && whole.after.c != cardMaskNoByte) || isLetter(whole.after.c))) {
            if (segment.count == first) --segment.lines;
            return ViewEnd::ends;
        }
        if (width == 0) width = token.chars;
        // On a line any glued token stands apart; across a line end a glued
        // one after a line of bytes (a glued dump's last line may be short).
        const size_t chars = token.longer ? 2 * mostLineBytes : token.chars;
        const bool glued = chars > 4;
        const bool apart = midToken && previous == 0 ? false
                           : previous != 0
                               ? glued || previous > 4
                               : glued && segment.lastToken != 0 && segment.lastToken <= 4;
        previous = chars;
        segment.lastToken = chars;
        for (size_t i = 0; i < token.chars; i += 2) {
            const Char high = c;
            c = charAfter(scan, c);
            const Char low = i + 1 < token.chars ? c : Char{c.at, cardMaskNoByte};
            addByte(segment, high, low, apart && i == 0);
            if (i + 1 < token.chars) c = charAfter(scan, c);
        }
        if (token.longer) {
            segment.pieceAt = PieceAt::midToken;
            *next = c;
            return ViewEnd::goesOn;
        }
        if (token.chars == 2) ++segment.spaced;
        // What follows the token: one blank and the next, two and the next of
        // the same width (a dump's middle), or the column, or the line's end.
        Char d = c;
        size_t blanks = 0;
        for (; d.c == ' ' && blanks < 3; ++blanks) d = charAfter(scan, d);
        if (d.c == notYet) return ViewEnd::undecided;
        if (blanks == 0) {
            if (isLineEnd(d.c)) return nextLine(scan, d, next);
            return d.c == cardMaskNoByte ? ViewEnd::endsAtStreamEnd : ViewEnd::ends;
        }
        if (nibbleOf(d.c) != noNibble && blanks <= 2) {
            const Token following = tokenAt(scan, d, 2 * mostLineBytes);
            if (following.after.c == notYet) return ViewEnd::undecided;
            const int after = following.after.c;
            const bool sameWidth = following.chars == width || blanks == 1;
            // A token a letter follows is a word's; what else follows it
            // (a blank, a line end, punctuation, or the '*' of a masked
            // neighbour) leaves it a byte's.
            const bool ends = following.longer || !isLetter(after);
            if (sameWidth && ends) {
                c = d;
                continue;
            }
        }
        if (blanks >= 2) return readColumn(scan, d, segment, first, next);
        if (isLineEnd(d.c)) return nextLine(scan, d, next);
        return d.c == cardMaskNoByte ? ViewEnd::endsAtStreamEnd : ViewEnd::ends;
    }
}

// Reads lines from c until the segment is full or the view ends.
ViewEnd readSegment(const Scan& scan, Char c, Segment& segment, Char* next) {
    Char bytes{0, 0};
    const Offset offset = offsetAt(scan, c, &bytes);
    if (offset == Offset::undecided) return ViewEnd::undecided;
    if (offset == Offset::yes) c = bytes;
    for (;;) {
        const ViewEnd end = readLine(scan, c, segment, next);
        if (end != ViewEnd::goesOn) return end;
        if (segment.count >= mostSegmentBytes || segment.lines == mostSegmentLines) return end;
        c = *next;
    }
}

// A copy's end shows fewer: a tag, its length and seven digits' bytes.
bool isWorthReading(const Segment& segment, Last last) {
    constexpr size_t fewestCutBytes = 5;
    if (segment.count < (last == Last::atCut ? fewestCutBytes : fewestViewBytes)) return false;
    return segment.letters || segment.spaced >= fewestSpacedBytes;
}

int nibbleAt(const Segment& segment, size_t n) {
    return segment.bytes[n / 2].nibbles[n % 2];
}

int byteValue(const Segment& segment, size_t i) {
    const int high = segment.bytes[i].nibbles[0];
    const int low = segment.bytes[i].nibbles[1];
    if (high < 0 || high > 15 || low < 0 || low > 15) return -1;
    return high * 16 + low;
}

void maskNibble(Scan& scan, Segment& segment, size_t n) {
    ShownByte& shown = segment.bytes[n / 2];
    const ptrdiff_t at = n % 2 == 0 ? shown.high : shown.low;
    if (at >= 0) scan.data[at] = '*';
    if (shown.column >= 0) scan.data[shown.column] = '*';
    if (shown.nibbles[n % 2] != noNibble) shown.nibbles[n % 2] = maskedNibble;
}

// The bytes as text: the masker's rules over them, on their own. Returns how
// many bytes are final.
size_t maskShownText(Scan& scan, Segment& segment, Last last, CardMaskCounts& counts) {
    size_t digits = 0;
    for (size_t i = 0; i < segment.count; ++i) {
        const int value = byteValue(segment, i);
        if ((value >= '0' && value <= '9') || segment.bytes[i].nibbles[0] == maskedNibble) ++digits;
    }
    if (digits < fewestViewBytes) return segment.count;
    char text[mostSegmentBytes + mostLineBytes];
    size_t size = 0;
    for (; size < segment.count; ++size) {
        const int value = byteValue(segment, size);
        if (value < 0 && segment.bytes[size].nibbles[1] == noNibble) break;  // the cut's half byte
        text[size] = value < 0 ? '*' : static_cast<char>(value);
    }
    CardMaskStream shown;
    size_t ready = size;
    if (last == Last::no)
        ready = scanBuffer(shown, text, size, StreamEnd::ahead, CutEnd::whole, HexViews::skip);
    else
        scanBuffer(shown, text, size, StreamEnd::reached,
                   last == Last::atCut ? CutEnd::masked : CutEnd::whole, HexViews::skip);
    for (size_t i = 0; i < size; ++i) {
        const int value = byteValue(segment, i);
        if (text[i] != '*' || value < 0 || value == '*') continue;
        maskNibble(scan, segment, 2 * i);
        maskNibble(scan, segment, 2 * i + 1);
    }
    counts += shown.counts;
    return ready;
}

// The decimal nibbles from n, at most most of them, into digits.
// Whether the nibble at n begins a token that stands apart.
bool beginsApart(const Segment& segment, size_t n) {
    return n % 2 == 0 && n / 2 < segment.count && segment.bytes[n / 2].apart;
}

size_t decimalsFrom(const Segment& segment, size_t n, size_t most, char* digits) {
    size_t count = 0;
    const size_t end = 2 * segment.count;
    for (; count < most && n + count < end; ++count) {
        if (count > 0 && beginsApart(segment, n + count)) break;
        const int v = nibbleAt(segment, n + count);
        if (v < 0 || v > 9) break;
        digits[count] = static_cast<char>('0' + v);
    }
    return count;
}

// An EMV element whose value begins at byte value: a PAN (5A) or track 2
// equivalent data (57, 9F6B). Masked where its digits stand; false when it is
// none. *deferred when its value runs past the segment's end.
enum class Element { pan, track };

bool maskElement(Scan& scan, Segment& segment, size_t value, Element kind, Last last,
                 CardMaskCounts& counts, bool* deferred) {
    if (value > segment.count) {
        *deferred = last == Last::no;
        return false;
    }
    const int length = byteValue(segment, value - 1);
    if (length < 1 || length > (kind == Element::pan ? 10 : 19)) return false;
    const size_t from = 2 * value;
    const size_t end = 2 * (value + static_cast<size_t>(length));
    char digits[2 * 19] = {};
    const size_t most = end - from < cardNumberMaxDigits + 1 ? end - from : cardNumberMaxDigits + 1;
    const size_t n = decimalsFrom(segment, from, most, digits);
    // The nibbles shown: a cut may have left the last byte half.
    const size_t shown = 2 * segment.count - (segment.bytes[segment.count - 1].low < 0 ? 1 : 0);
    if (end > shown) {
        if (last == Last::no) {
            *deferred = true;
            return false;
        }
        if (last == Last::yes || from + n < shown || n < 7) return false;
        if (!isCardNumberPrefix(digits, n)) return false;
        for (size_t i = panKeptLeading; from + i < shown; ++i) maskNibble(scan, segment, from + i);
        ++(kind == Element::pan ? counts.numbers : counts.tracks);
        return true;
    }
    if (n < cardNumberMinDigits || n > cardNumberMaxDigits || from + n > end) return false;
    if (!isIssuedCardNumber(digits, n)) return false;
    if (kind == Element::pan) {
        for (size_t i = from + n; i < end; ++i)
            if (nibbleAt(segment, i) != 15) return false;
        for (size_t i = panKeptLeading; i + panKeptTrailing < n; ++i)
            maskNibble(scan, segment, from + i);
        ++counts.numbers;
        return true;
    }
    if (from + n == end || nibbleAt(segment, from + n) != 13) return false;
    // Digits glued after the value go with it, as a track's run to its end:
    // what is left of them is no number the text's rules could still read.
    size_t stop = end;
    if (nibbleAt(segment, stop - 1) == 15) {
        --stop;
    } else {
        while (stop < shown && !beginsApart(segment, stop) && nibbleAt(segment, stop) >= 0 &&
               nibbleAt(segment, stop) <= 9)
            ++stop;
    }
    for (size_t i = from + panKeptLeading; i < stop; ++i) maskNibble(scan, segment, i);
    ++counts.tracks;
    return true;
}

// The EMV elements of the segment; returns how many bytes are final.
size_t maskElements(Scan& scan, Segment& segment, Last last, CardMaskCounts& counts) {
    size_t through = segment.count;
    for (size_t i = 0; i < segment.count; ++i) {
        const int tag = byteValue(segment, i);
        Element kind = Element::pan;
        if (tag == 0x57 || (tag == 0x6B && i > 0 && byteValue(segment, i - 1) == 0x9F))
            kind = Element::track;
        else if (tag != 0x5A)
            continue;
        bool deferred = false;
        if (maskElement(scan, segment, i + 2, kind, last, counts, &deferred)) continue;
        if (deferred && i < through) through = i > 0 ? i - 1 : 0;
    }
    return through;
}

bool isNumberNibble(int nibble) {
    return (nibble >= 0 && nibble <= 9) || nibble == maskedNibble;
}

// Whether nibbles [from, from + count) are decimal and none masked.
bool isDecimal(const Segment& segment, size_t from, size_t count, char* digits) {
    return decimalsFrom(segment, from, count, digits) == count;
}

void maskNumber(Scan& scan, Segment& segment, size_t from, size_t count, CardMaskCounts& counts) {
    for (size_t i = panKeptLeading; i + panKeptTrailing < count; ++i)
        maskNibble(scan, segment, from + i);
    ++counts.numbers;
}

// Whether the four nibbles from n are a YYMM, its month 01 to 12.
bool hasExpiry(const Segment& segment, size_t n, size_t shown) {
    char date[4] = {};
    if (n + 4 > shown || !isDecimal(segment, n, 4, date)) return false;
    const int month = (date[2] - '0') * 10 + (date[3] - '0');
    return month >= 1 && month <= 12;
}

// Track 2 equivalent data: a PAN of count digits from nibble from, its
// separator 'D' and the digits after it, masked from the PAN's seventh digit
// to the data's end: every digit glued after it, as what is left of them is
// no number the text's rules could still read.
void maskTrackData(Scan& scan, Segment& segment, size_t from, size_t count, size_t shown,
                   CardMaskCounts& counts) {
    size_t end = from + count + 1;
    while (end < shown && !beginsApart(segment, end) && nibbleAt(segment, end) >= 0 &&
           nibbleAt(segment, end) <= 9)
        ++end;
    for (size_t i = from + panKeptLeading; i < end; ++i) maskNibble(scan, segment, i);
    ++counts.tracks;
}

// At a copy's end: BCD digits from nibble from to the end, when they may
// begin a PAN, masked from the seventh.
void maskCutStart(Scan& scan, Segment& segment, size_t from, size_t shown, CardMaskCounts& counts) {
    constexpr size_t fewestCut = 7;
    char digits[cardNumberMaxDigits] = {};
    const size_t n = decimalsFrom(segment, from, cardNumberMaxDigits, digits);
    if (from + n != shown || n < fewestCut || n >= cardNumberMaxDigits) return;
    if (!isCardNumberPrefix(digits, n)) return;
    for (size_t i = panKeptLeading; i < n; ++i) maskNibble(scan, segment, from + i);
    ++counts.numbers;
}

// BCD digits make a PAN as digits do in text: a byte's length before them
// that states their count (ISO 8583's LLVAR, padded or not when odd: an ASCII
// message shown as hex has no pad), or a whole run of bytes of digits. Returns how many bytes are
// final.
size_t maskBcdNumbers(Scan& scan, Segment& segment, Last last, CardMaskCounts& counts) {
    const size_t shown = 2 * segment.count - (segment.bytes[segment.count - 1].low < 0 ? 1 : 0);
    size_t through = segment.count;
    char digits[cardNumberMaxDigits + 1] = {};
    // A length begins its field: deep in a run of BCD digits (amounts, dates,
    // a message's numeric fields) a pair of them is no length.
    constexpr size_t deepestLength = 6;
    size_t runBytes = 0;
    for (size_t i = 0; i < segment.count; ++i) {
        char length[2] = {};
        // A masked byte was digits: the run goes on through it, as it did
        // before the mask.
        const bool decimal = isDecimal(segment, 2 * i, 2, length);
        const bool number = isNumberNibble(nibbleAt(segment, 2 * i)) &&
                            isNumberNibble(nibbleAt(segment, 2 * i + 1));
        runBytes = number && !segment.bytes[i].apart ? runBytes + 1 : number ? 1 : 0;
        if (!decimal || runBytes > deepestLength) continue;
        const auto stated = static_cast<size_t>((length[0] - '0') * 10 + (length[1] - '0'));
        if (stated < cardNumberMinDigits || stated > cardNumberMaxDigits) continue;
        const size_t from = 2 * i + 2;
        if (from + stated > shown) {
            if (last == Last::no && i < through) through = i;
            if (last == Last::atCut) maskCutStart(scan, segment, from, shown, counts);
            continue;
        }
        if (!isDecimal(segment, from, stated, digits)) continue;
        if (isIssuedCardNumber(digits, stated)) maskNumber(scan, segment, from, stated, counts);
    }
    // A masked digit belongs to the run it stands in: a masked copy shows no
    // shorter run of its own there.
    for (size_t s = 0; 2 * s < shown; ++s) {
        if (s > 0 && isNumberNibble(nibbleAt(segment, 2 * s - 1)) && !segment.bytes[s].apart)
            continue;
        const size_t n = decimalsFrom(segment, 2 * s, cardNumberMaxDigits + 1, digits);
        const size_t end = 2 * s + n;
        if (end < shown && nibbleAt(segment, end) == maskedNibble && !beginsApart(segment, end))
            continue;
        if (2 * s + n >= shown && last != Last::yes) {
            if (n > 0 && s < through && last == Last::no) through = s;
            if (last == Last::atCut) maskCutStart(scan, segment, 2 * s, shown, counts);
            continue;
        }
        if (n < cardNumberMinDigits || n > cardNumberMaxDigits) continue;
        const int after = end < shown && !beginsApart(segment, end) ? nibbleAt(segment, end) : 15;
        if (!isIssuedCardNumber(digits, n)) continue;
        if (after == 13 && hasExpiry(segment, 2 * s + n + 1, shown)) {
            maskTrackData(scan, segment, 2 * s, n, shown, counts);
            continue;
        }
        if (n % 2 == 0 || after == 15) maskNumber(scan, segment, 2 * s, n, counts);
    }
    return through;
}

// The line that holds byte i, or the second line when that is the first, so
// that each segment moves on.
size_t lineHolding(const Segment& segment, size_t i) {
    size_t line = 0;
    while (line + 1 < segment.lines && segment.lineFirst[line + 1] <= i) ++line;
    return line == 0 ? 1 : line;
}

// Whether a view may begin at c: the first digit of a token that stands after
// no letter or digit, with three more digits or a spaced byte after it.
enum class Begins { no, yes, undecided };

// In narrow text the bytes tell at once: most digits and letters begin no view.
Begins beginsNarrowView(const Scan& scan, ptrdiff_t p) {
    const char* d = scan.data + p;
    const auto at = [d](ptrdiff_t i) { return static_cast<unsigned char>(d[i]); };
    if (isWordChar(at(-1))) return Begins::no;
    if (nibbleOf(at(1)) == noNibble) return Begins::no;
    const bool spaced = at(2) == ' ' && nibbleOf(at(3)) != noNibble;
    const bool glued = nibbleOf(at(2)) != noNibble && nibbleOf(at(3)) != noNibble;
    return spaced || glued ? Begins::yes : Begins::no;
}

Begins beginsView(Scan& scan, Char c) {
    if (nibbleOf(c.c) == noNibble || c.c == '*') return Begins::no;
    findNarrowStretch(scan, static_cast<size_t>(c.at));
    if (isNarrowAt(scan, c.at - 1) && isNarrowAt(scan, c.at + 4))
        return beginsNarrowView(scan, c.at);
    const Char before = charBefore(scan, c.at);
    if (isWordChar(before.c) && glued(scan, before, c)) return Begins::no;
    Char next[4] = {c};
    for (size_t i = 1; i < 4; ++i) {
        next[i] = charAfter(scan, next[i - 1]);
        if (next[i].c == notYet) return Begins::undecided;
    }
    if (nibbleOf(next[1].c) == noNibble) return Begins::no;
    const bool spaced = next[2].c == ' ' && nibbleOf(next[3].c) != noNibble;
    const bool glued = nibbleOf(next[2].c) != noNibble && nibbleOf(next[3].c) != noNibble;
    return spaced || glued ? Begins::yes : Begins::no;
}

// In narrow text, whether the view that begins at p surely shows too few
// bytes to be read: its hex digits and blanks end, before ten digits, at a
// character that ends a view (not a line end, after which it may go on).
bool isSurelyShort(const Scan& scan, ptrdiff_t p) {
    constexpr size_t fewestDigits = 10;
    size_t digits = 0;
    for (ptrdiff_t i = p; digits < fewestDigits; ++i) {
        if (!isNarrowAt(scan, i)) return false;
        const auto c = static_cast<unsigned char>(scan.data[i]);
        if (nibbles.of[c] >= 0) {
            ++digits;
            continue;
        }
        if (c == ' ') continue;
        return !isLineEnd(c);
    }
    return false;
}

// Past the bytes that begin no view.
// Past the bytes that begin no view: those that are no hex digit, and those
// inside a word (a view begins after no letter or digit).
ptrdiff_t nextHexDigit(const Scan& scan, ptrdiff_t p) {
    const auto size = static_cast<ptrdiff_t>(scan.size);
    const auto* data = reinterpret_cast<const unsigned char*>(scan.data);
    // A lone zero byte is the other half of a UTF-16 character: the word goes
    // on through it; two or more join nothing.
    bool inWord = p > 0 && isWordChar(data[p - 1]);
    size_t zeros = 0;
    for (; p < size; ++p) {
        const unsigned char c = data[p];
        if (c == 0) {
            if (++zeros > 1) inWord = false;
            continue;
        }
        if (!inWord && nibbles.of[c] >= 0 && c != '*') break;
        inWord = isWordChar(c);
        zeros = 0;
    }
    return p;
}

}  // namespace

size_t maskHexViews(Scan& scan, const HexResume& resume, CutEnd cut, CardMaskCounts& counts,
                    HexResume* held) {
    ptrdiff_t p = static_cast<ptrdiff_t>(resume.decided);
    bool continuing = resume.continues;
    const auto size = static_cast<ptrdiff_t>(scan.size);
    while (p < size) {
        if (!continuing) p = nextHexDigit(scan, p);
        if (p >= size) break;
        const Char c = charFrom(scan, p);
        const Begins begins = continuing ? Begins::yes : beginsView(scan, c);
        if (begins == Begins::undecided) {
            *held = {0, false};
            return static_cast<size_t>(p);
        }
        if (begins == Begins::no || (!continuing && isSurelyShort(scan, p))) {
            ++p;
            continue;
        }
        Segment segment;
        Char next{0, 0};
        const ViewEnd end = readSegment(scan, c, segment, &next);
        if (end == ViewEnd::undecided) {
            *held = {0, continuing};
            return static_cast<size_t>(p);
        }
        if (segment.count == 0) {
            ++p;
            continuing = false;
            continue;
        }
        const bool goesOn = end == ViewEnd::goesOn;
        const Last last = goesOn                                                     ? Last::no
                          : end == ViewEnd::endsAtStreamEnd && cut == CutEnd::masked ? Last::atCut
                                                                                     : Last::yes;
        size_t through = segment.count;
        if (isWorthReading(segment, last)) {
            const size_t elements = maskElements(scan, segment, last, counts);
            const size_t bcd = maskBcdNumbers(scan, segment, last, counts);
            const size_t text = maskShownText(scan, segment, last, counts);
            through = elements < bcd ? elements : bcd;
            through = through < text ? through : text;
        }
        if (!goesOn) {
            const ShownByte& lastByte = segment.bytes[segment.count - 1];
            p = (lastByte.low >= 0 ? lastByte.low : lastByte.high) + 1;
            continuing = false;
            continue;
        }
        if (through >= segment.count || segment.lines < 2) {
            p = next.at;
        } else {
            p = segment.lineAt[lineHolding(segment, through)];
        }
        continuing = true;
    }
    *held = {0, false};
    return scan.size;
}

}  // namespace cardmask
