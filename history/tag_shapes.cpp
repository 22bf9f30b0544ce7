/*
 * Decides whether a history value may stay unmasked. The tag gives a shape, hasTagShape tests the
 * value's form against it, and historyValueKeptWhole then also turns down a value with an issued
 * card number among its digits. Both tests are needed, since a card number can have the very form
 * of a merchant code or a hash. The checks work on pointer and length, so values may hold zero
 * bytes.
 */
#include "history/tag_shapes.h"

#include "common/card_issuers.h"
#include "common/desk_numbers.h"

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLetterOrDigit(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool allAre(const char* value, size_t length, bool (*test)(char)) {
    // No characters at all pass, so a caller that needs some must check the length itself.
    // isSerial relies on this when no zero bytes follow the text.
    for (size_t i = 0; i < length; ++i)
        if (!test(value[i])) return false;
    return true;
}

// 1 to most characters, each passing test.
bool isCode(const char* value, size_t length, size_t most, bool (*test)(char)) {
    return length >= 1 && length <= most && allAre(value, length, test);
}

unsigned twoDigits(const char* at) {
    return static_cast<unsigned>(at[0] - '0') * 10 + static_cast<unsigned>(at[1] - '0');
}

// YYMMDD, then hhmmss when count is 12; all zeros stand for no date.
bool isDateDigits(const char* value, size_t length, size_t count) {
    if (length != count || !allAre(value, length, isDigit)) return false;
    // This goes before the month test, which would turn "000000" down for its month 0. With count
    // 12 the time must be zeros too.
    if (allAre(value, length, [](char c) { return c == '0'; })) return true;
    const unsigned month = twoDigits(value + 2), day = twoDigits(value + 4);
    // "161301" fails here on month 13. This is a check of form: the day may go up to 31 in every
    // month.
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    return count == 6 ||
           (twoDigits(value + 6) < 24 && twoDigits(value + 8) < 60 && twoDigits(value + 10) < 60);
}

// The serial's characters, then zero bytes to its end: the export writes it
// up to the first zero byte.
bool isSerial(const char* value, size_t length) {
    if (length > 16) return false;
    size_t text = 0;
    while (text < length && value[text] != '\0') ++text;
    // An empty value, or one that starts with a zero byte, leaves text at 0 and fails isCode.
    return isCode(value, text, 16, isLetterOrDigit) &&
           allAre(value + text, length - text, [](char c) { return c == '\0'; });
}

bool isHash(const char* value, size_t length) {
    return length >= 32 && length <= tagShapeMostBytes && length % 2 == 0 &&
           allAre(value, length, isHexDigit);
}

// Whether a run of digits, bounded by non-digits or the value's ends, is a
// card number an issuer hands out.
bool holdsCardNumber(const char* value, size_t length) {
    for (size_t at = 0; at < length;) {
        size_t end = at;
        while (end < length && isDigit(value[end])) ++end;
        // The run is judged as a whole: in "abcdef4111111111111111abcdef0123" it is the 16 digits
        // in the middle. A run longer than cardNumberMaxDigits is not searched for a shorter
        // number inside it.
        const size_t run = end - at;
        if (run >= cardNumberMinDigits && run <= cardNumberMaxDigits &&
            isIssuedCardNumber(value + at, run))
            return true;
        // On a non-digit end has not moved, so the step of one keeps the loop going.
        at = end == at ? at + 1 : end;
    }
    return false;
}

}  // namespace

bool hasTagShape(TagShape shape, const char* value, size_t length) {
    switch (shape) {
        case TagShape::number:
            return length >= 1 && length <= 4;
        case TagShape::amount:
            return length == 12 && allAre(value, length, isDigit);
        case TagShape::date:
            return isDateDigits(value, length, 6);
        case TagShape::dateTime:
            return isDateDigits(value, length, 12);
        case TagShape::accessKey:
            // isValidAccessKey is given no length, so the count must be settled before it is
            // called.
            return length == accessKeyDigits && allAre(value, length, isDigit) &&
                   isValidAccessKey(value);
        case TagShape::reference:
            return isCode(value, length, 12, isLetterOrDigit);
        case TagShape::authorization:
            return isCode(value, length, 6, isLetterOrDigit);
        case TagShape::logicalNumber:
            return isCode(value, length, 8, isLetterOrDigit);
        case TagShape::merchantCode:
            return isCode(value, length, 15, isDigit);
        case TagShape::serial:
            return isSerial(value, length);
        case TagShape::hash:
            return isHash(value, length);
        case TagShape::none:
            break;
    }
    return false;
}

bool historyValueKeptWhole(uint16_t tag, const char* value, size_t length) {
    // 378282246310005 has the 15 digits a merchant code may have, but is a card number, so it is
    // not kept.
    return hasTagShape(historyTagShape(tag), value, length) && !holdsCardNumber(value, length);
}
