// EMV data as terminals log it in hex: the application PAN (tag 5A) and the
// track 2 equivalent (tag 57, or alone after a field name), whose PAN ends at
// the separator 'D'. A tag's element ends where its length byte says.
#include <cstddef>

#include "common/card_issuers.h"
#include "common/card_mask_scan.h"

namespace cardmask {
namespace {

// Track 2 equivalent data holds at most 19 bytes (38 hex digits).
constexpr int track2EquivalentBytes = 19;
// A PAN of 13 to 19 digits in whole bytes, F-padded: 7 to 10 bytes.
constexpr int fewestPanBytes = 7;
constexpr int mostPanBytes = 10;

bool isTagA(int c) {
    return c == 'A' || c == 'a';
}
bool isPadding(int c) {
    return c == 'F' || c == 'f';
}

// The element's length from its two hex digits, -1 when they are none.
int lengthByte(int high, int low) {
    const int h = hexValue(high);
    const int l = hexValue(low);
    return h < 0 || l < 0 ? -1 : h * 16 + l;
}

// Where tag 5A's value begins and its length, from the run at p: the length
// byte's digits begin the run ("5A08...") or end with a letter before it
// ("5A0A...").
bool panElement(const Scan& scan, size_t p, size_t& value, int& bytes) {
    if (isTagA(behind(scan, p, 1)) && behind(scan, p, 2) == '5') {
        value = p + 2;
        bytes = lengthByte(ahead(scan, p), ahead(scan, p + 1));
        return true;
    }
    if (isTagA(behind(scan, p, 3)) && behind(scan, p, 4) == '5') {
        value = p;
        bytes = lengthByte(behind(scan, p, 2), behind(scan, p, 1));
        return true;
    }
    return false;
}

// The hex digits of an element's value after the PAN, to its end; false when
// one is not hex; notYet's outcome when undecided.
Outcome hexUpTo(const Scan& scan, size_t from, size_t end) {
    for (size_t i = from; i < end; ++i) {
        const int c = ahead(scan, i);
        if (c == notYet) return Outcome::held;
        if (hexValue(c) < 0) return Outcome::none;
    }
    return Outcome::masked;
}

// Tag 57 before the PAN at pan (digits long, its 'D' after it): the element's
// end, or 0 when there is no such tag.
size_t track2Element(const Scan& scan, size_t pan, size_t digits) {
    if (behind(scan, pan, 4) != '5' || behind(scan, pan, 3) != '7') return 0;
    const int bytes = lengthByte(behind(scan, pan, 2), behind(scan, pan, 1));
    if (bytes < 0 || bytes > track2EquivalentBytes) return 0;
    if (2 * static_cast<size_t>(bytes) < digits + 5) return 0;  // 'D' and YYMM
    return pan + 2 * static_cast<size_t>(bytes);
}

// The PAN at pan (digits long) as a track 2 equivalent: tag 57's element, or
// alone from the run's first digit, with a clear left edge, to its digits' end.
Step equivalentAt(Scan& scan, size_t pan, size_t digits, bool runStart, CardMaskCounts& counts) {
    const size_t separator = pan + digits;
    const size_t element = track2Element(scan, pan, digits);
    if (element == 0 && !runStart) return {Outcome::none, separator};
    if (element == 0) {
        const int before = behind(scan, pan, 1);
        if (isLetter(before) && !isNameBefore(scan, pan)) return {Outcome::none, separator};
        if (before == '.' && isNumberChar(behind(scan, pan, 2))) return {Outcome::none, separator};
    }
    if (!isIssuedCardNumber(scan.data + pan, digits)) return {Outcome::none, separator};
    const Outcome dated = expiry(scan, separator + 1, Sentinel::absent);
    if (dated != Outcome::masked) return {dated, pan};
    if (element != 0) {
        const Outcome hex = hexUpTo(scan, separator + 5, element);
        if (hex != Outcome::masked) return {hex, pan};
        return maskTrack(scan, pan, element, counts);
    }
    const ptrdiff_t end = digitsEnd(scan, separator + 5, pan + track2DataChars);
    if (end == notYet) return {Outcome::held, pan};
    return maskTrack(scan, pan, static_cast<size_t>(end), counts);
}

}  // namespace

Step emvPan(Scan& scan, size_t p, CardMaskCounts& counts) {
    size_t value = 0;
    int bytes = 0;
    if (!panElement(scan, p, value, bytes)) return {Outcome::none, p};
    if (bytes < fewestPanBytes || bytes > mostPanBytes) {
        const bool undecided = ahead(scan, p) == notYet || ahead(scan, p + 1) == notYet;
        return {undecided ? Outcome::held : Outcome::none, p};
    }
    const size_t end = value + 2 * static_cast<size_t>(bytes);
    size_t digits = 0;
    for (size_t i = value; i < end; ++i) {
        const int c = ahead(scan, i);
        if (c == notYet) return {Outcome::held, p};
        if (isDigit(c) && digits == i - value)
            ++digits;
        else if (!(isPadding(c) && i + 1 == end))
            return {Outcome::none, p};
    }
    if (digits + 1 < 2 * static_cast<size_t>(bytes) ||
        !isIssuedCardNumber(scan.data + value, digits))
        return {Outcome::none, p};
    for (size_t i = 0; i < digits; ++i)
        if (masksDigit(i, digits)) scan.data[value + i] = '*';
    ++counts.numbers;
    return {Outcome::masked, end};
}

Step emvTrack2(Scan& scan, size_t separator, CardMaskCounts& counts) {
    size_t start = separator;
    while (start > 0 && separator - start < cardNumberMaxDigits && isDigit(scan.data[start - 1]))
        --start;
    const bool wholeRun =
        start == 0 ? !isNumberChar(behind(scan, 0, 1)) : !isNumberChar(scan.data[start - 1]);
    for (size_t digits = separator - start; digits >= cardNumberMinDigits; --digits) {
        const size_t pan = separator - digits;
        const Step step = equivalentAt(scan, pan, digits, wholeRun && pan == start, counts);
        if (step.outcome != Outcome::none) return step;
    }
    return {Outcome::none, separator};
}

}  // namespace cardmask
