// Reading a joined number: runs of digits and what may join them. A joint is
// up to three characters that are neither letters nor digits (a blank as URLs,
// JSON and XML write one counts as one), with at most one line end among them;
// in a hex dump, the end of a line of bytes with its ASCII column and the next
// line's offset. The rules that decide which runs make a PAN are the windows'
// (card_mask_windows.cpp).
#include <cstddef>
#include <cstring>

#include "common/card_mask_scan.h"

namespace cardmask {
namespace {

constexpr size_t mostJointUnits = 3;
constexpr size_t longestIndent = 16;
// An ASCII column and its blanks, and a line's offset, in a hex dump.
constexpr size_t longestAsciiColumn = 40;
constexpr size_t longestOffset = 8;

enum class Read { joined, broken, undecided, full };

// Whether text begins at c: its characters one by one, case ignored.
Read textAt(const Scan& scan, Char c, const char* text, Char* past) {
    for (const char* t = text; *t; ++t, c = charAfter(scan, c)) {
        if (c.c == notYet) return Read::undecided;
        const int lower = c.c >= 'A' && c.c <= 'Z' ? c.c - 'A' + 'a' : c.c;
        if (lower != *t) return Read::broken;
    }
    *past = c;
    return Read::joined;
}

const char* const encodedBlanks[] = {"%20", "\\u0020", "&#32;", "&#x20;", "&nbsp;"};

// A blank as URLs, JSON, XML and HTML write one, at c.
Read encodedBlank(const Scan& scan, Char c, Char* past) {
    bool undecided = false;
    for (const char* blank : encodedBlanks) {
        if (blank[0] != c.c) continue;
        const Read read = textAt(scan, c, blank, past);
        if (read == Read::joined) return read;
        undecided = undecided || read == Read::undecided;
    }
    return undecided ? Read::undecided : Read::broken;
}

// Whether the characters from c to the stream's end begin an encoded blank.
bool beginsEncodedBlank(const Scan& scan, Char c) {
    for (const char* blank : encodedBlanks) {
        const char* t = blank;
        Char at = c;
        for (; *t && at.c != cardMaskNoByte; ++t, at = charAfter(scan, at)) {
            const int lower = at.c >= 'A' && at.c <= 'Z' ? at.c - 'A' + 'a' : at.c;
            if (lower != *t) break;
        }
        if (*t && at.c == cardMaskNoByte) return true;
    }
    return false;
}

// Whether a card field name stands before the number that begins at p,
// glued to it or not.
bool isNamed(const Scan& scan, ptrdiff_t p) {
    return isNameBefore(scan, p) || hasCardContext(scan, p);
}

bool isJointChar(int c) {
    return c > 0 && !isLetter(c) && !isNumberChar(c) && !isLineEnd(c);
}

// The next group's first character after a joint that ends at c.
Read groupAfter(Char c, Char* next) {
    if (c.c == notYet) return Read::undecided;
    if (!isNumberChar(c.c)) return Read::broken;
    *next = c;
    return Read::joined;
}

// A plain joint or one with a line end, from c.
Read plainJoint(const Scan& scan, Char c, Joint* joint, Char* next) {
    size_t units = 0;
    bool lineEnd = false;
    bool blank = true;
    joint->only = c.c;
    for (; units <= mostJointUnits; ++units) {
        if (c.c == notYet) return Read::undecided;
        Char past = c;
        if (isLineEnd(c.c) && !lineEnd) {
            lineEnd = true;
            blank = false;
            past = charAfter(scan, c);
            if (past.c == notYet) return Read::undecided;
            if (c.c == '\r' && past.c == '\n') past = charAfter(scan, past);
            // The next line's indentation belongs to the line end.
            for (size_t blanks = 0; blanks < longestIndent && (past.c == ' ' || past.c == '\t');
                 ++blanks)
                past = charAfter(scan, past);
        } else if (c.c == '%' || c.c == '\\' || c.c == '&') {
            blank = false;
            const Read encoded = encodedBlank(scan, c, &past);
            if (encoded == Read::undecided) return encoded;
            if (encoded == Read::broken) past = charAfter(scan, c);
        } else if (isJointChar(c.c)) {
            blank = blank && c.c == ' ';
            past = charAfter(scan, c);
        } else {
            break;
        }
        c = past;
    }
    if (units == 0 || units > mostJointUnits + (lineEnd ? 1 : 0)) return Read::broken;
    if (units > 1) joint->only = -1;
    joint->kind = lineEnd ? JointKind::lineEnd : JointKind::plain;
    joint->blank = blank && !lineEnd;
    return groupAfter(c, next);
}

// Skips the blanks after a dump's last byte and its ASCII column to the line
// end. A column that shows digits is read as text instead: the digits it
// shows may be a number of their own.
Read skipAsciiColumn(const Scan& scan, Char* c) {
    size_t blanks = 0;
    for (; c->c == ' '; ++blanks) *c = charAfter(scan, *c);
    if (c->c == notYet) return Read::undecided;
    if (isLineEnd(c->c)) return Read::joined;
    if (blanks < 2) return Read::broken;
    for (size_t n = 0; n <= longestAsciiColumn; ++n, *c = charAfter(scan, *c)) {
        if (c->c == notYet) return Read::undecided;
        if (isLineEnd(c->c)) return Read::joined;
        if (c->c < 0x20 || c->c > 0x7E || isNumberChar(c->c)) return Read::broken;
    }
    return Read::broken;
}

// A hex dump's line end after a byte: blanks and the ASCII column, the line
// end, the next line's offset (four to eight hex digits, a colon or blanks).
Read dumpJoint(const Scan& scan, Char c, Char* next) {
    Read read = skipAsciiColumn(scan, &c);
    if (read != Read::joined) return read;
    Char past = charAfter(scan, c);
    if (past.c == notYet) return Read::undecided;
    if (c.c == '\r' && past.c == '\n') past = charAfter(scan, past);
    c = past;
    size_t offset = 0;
    for (; offset < longestOffset && (isDigit(c.c) || isHexLetter(c.c)); ++offset)
        c = charAfter(scan, c);
    if (c.c == notYet) return Read::undecided;
    if (offset > 0 && offset < 4) return Read::broken;
    const bool colon = offset > 0 && c.c == ':';
    if (colon) c = charAfter(scan, c);
    size_t blanks = 0;
    for (; c.c == ' ' || c.c == '\t'; ++blanks) c = charAfter(scan, c);
    if (c.c == notYet) return Read::undecided;
    // An offset ends in a colon or two blanks: a group of four and one blank
    // begins a grouped number.
    if (offset > 0 && (blanks == 0 || (!colon && blanks < 2))) return Read::broken;
    return groupAfter(c, next);
}

// Reads the run of digits at c into the sequence; false when it does not fit.
Read readGroup(const Scan& scan, Char c, Sequence& sequence, Char* after) {
    Group& group = sequence.groups[sequence.count];
    group.start = c.at;
    group.firstDigit = static_cast<uint16_t>(sequence.digitCount);
    group.masked = false;
    size_t length = 0;
    for (Char last = c; isNumberChar(c.c); last = c, c = charAfter(scan, c), ++length) {
        const Seam seam = length == 0 ? Seam::none : seamBetween(scan, last, c);
        if (seam == Seam::undecided) return Read::undecided;
        if (seam == Seam::seam) break;
        if (length == longestGroup) return Read::broken;
        if (sequence.digitCount == mostDigits) return Read::full;
        group.masked = group.masked || c.c == '*';
        sequence.digits[sequence.digitCount] = static_cast<char>(c.c);
        sequence.digitAt[sequence.digitCount++] = c.at;
    }
    if (c.c == notYet) return Read::undecided;
    group.digits = static_cast<uint8_t>(length);
    group.end = c.at;
    *after = c;
    return Read::joined;
}

// The joint after the last group read, and where the next group begins.
// After a dump's byte a line end is the dump's own, with the next line's
// offset, before it is a plain one: an offset is no number.
Read jointAfter(const Scan& scan, Sequence& sequence, Char c, Joint* joint, Char* next) {
    const Group& last = sequence.groups[sequence.count - 1];
    if (last.digits == 2) {
        const Read dump = dumpJoint(scan, c, next);
        if (dump != Read::broken) {
            *joint = {JointKind::dump, -1};
            return dump;
        }
    }
    return plainJoint(scan, c, joint, next);
}

// Two hex digits, one of them a letter: a byte of a dump ("5A").
bool isHexToken(int high, int low) {
    const bool hex = (isHexLetter(high) || isDigit(high)) && (isHexLetter(low) || isDigit(low));
    return hex && (isHexLetter(high) || isHexLetter(low));
}

// Such a token one blank away from the group at the sequence's edge, alone
// between non-alphanumerics: its bytes stand in a hex dump ("5A 08 41 11 ...").
bool isHexTokenBefore(const Scan& scan, ptrdiff_t start) {
    const Char blank = charBefore(scan, start);
    const Char low = charBefore(scan, blank.at);
    const Char high = charBefore(scan, low.at);
    const Char edge = charBefore(scan, high.at);
    return blank.c == ' ' && isHexToken(high.c, low.c) && !isLetter(edge.c) &&
           !isNumberChar(edge.c);
}

bool isHexTokenAfter(const Scan& scan, Char blank) {
    const Char high = charAfter(scan, blank);
    const Char low = charAfter(scan, high);
    const Char edge = charAfter(scan, low);
    return blank.c == ' ' && isHexToken(high.c, low.c) && !isLetter(edge.c) &&
           !isNumberChar(edge.c);
}

bool standsInDump(const Scan& scan, const Sequence& sequence) {
    for (size_t g = 1; g < sequence.count; ++g)
        if (sequence.groups[g].before.kind == JointKind::dump) return true;
    return isHexTokenBefore(scan, sequence.groups[0].start) ||
           isHexTokenAfter(scan, sequence.after);
}

}  // namespace

// A number longer than a sequence holds ends at its last line start, so
// that the next begins with a line (an access key on each, say) rather than
// in the middle of one.
void endAtLineStart(const Scan& scan, Sequence& sequence) {
    size_t line = sequence.count;
    while (line > 1 && sequence.groups[line - 1].before.kind == JointKind::plain) --line;
    if (line > 1) sequence.count = line - 1;
    const Group& last = sequence.groups[sequence.count - 1];
    sequence.digitCount = last.firstDigit + last.digits;
    sequence.after = charFrom(scan, last.end);
}

void readSequence(const Scan& scan, ptrdiff_t start, Sequence& sequence) {
    sequence.count = 0;
    sequence.digitCount = 0;
    Char c = charFrom(scan, start);
    Joint joint{JointKind::plain, -1};
    for (;;) {
        const size_t digitsBefore = sequence.digitCount;
        Char after{0, 0};
        const Read group = readGroup(scan, c, sequence, &after);
        if (group != Read::joined) {
            sequence.digitCount = digitsBefore;
            sequence.finish = group == Read::undecided ? Finish::undecided : Finish::broken;
            if (sequence.count > 0)
                sequence.after = charFrom(scan, sequence.groups[sequence.count - 1].end);
            if (group == Read::full) endAtLineStart(scan, sequence);
            break;
        }
        Group& read = sequence.groups[sequence.count];
        // A table's rows join nothing; after a card field name a wrapped
        // line goes on with the card's digits.
        if (joint.kind == JointKind::lineEnd && sequence.count > 0 &&
            endsAtLine(sequence.groups[sequence.count - 1].digits, read.digits) &&
            !isNamed(scan, sequence.groups[0].start)) {
            sequence.digitCount = digitsBefore;
            sequence.finish = Finish::broken;
            sequence.after = charFrom(scan, sequence.groups[sequence.count - 1].end);
            break;
        }
        read.before = joint;
        ++sequence.count;
        sequence.after = after;
        Char next{0, 0};
        const Read joined = jointAfter(scan, sequence, after, &joint, &next);
        if (joined != Read::joined) {
            sequence.finish = joined == Read::undecided ? Finish::undecided : Finish::broken;
            break;
        }
        if (sequence.count == mostGroups || next.at - start > longestSequence) {
            sequence.finish = Finish::broken;
            endAtLineStart(scan, sequence);
            break;
        }
        c = next;
    }
    sequence.pairs =
        sequence.count > 0 && sequence.finish == Finish::broken && standsInDump(scan, sequence);
}

bool onlyJointsToTheEnd(const Scan& scan, Char c) {
    for (;;) {
        if (c.c == cardMaskNoByte) return true;
        if (c.c == notYet || isLineEnd(c.c)) return false;
        Char past;
        if (encodedBlank(scan, c, &past) == Read::joined) {
            c = past;
            continue;
        }
        if (beginsEncodedBlank(scan, c)) return true;
        if (isLetter(c.c)) return false;
        c = charAfter(scan, c);
    }
}

}  // namespace cardmask
