#include "common/card_issuers.h"

#include <cstdint>

namespace {

constexpr uint32_t length(size_t digits) {
    return uint32_t{1} << digits;
}
constexpr uint32_t lengths16to19 = length(16) | length(17) | length(18) | length(19);
constexpr uint32_t lengths14to19 = length(14) | length(15) | lengths16to19;
constexpr uint32_t lengths13to19 = length(13) | lengths14to19;

// An issuer's prefixes as an inclusive range of six-digit prefixes, and the
// lengths (bit n: n digits) its cards have.
struct IssuerRange {
    uint32_t first;
    uint32_t last;
    uint32_t lengths;
};

// The international brands' ranges and lengths are the ISO/IEC 7812 issuer
// identification numbers as listed in the IIN table of Wikipedia's "Payment
// card number" page: Visa 4 (13, 16, 19 digits); Mastercard 51-55 and
// 2221-2720 (16); American Express 34, 37 (15); Diners Club International 36
// (14 to 19) and 300-305, 3095, 38-39 (16 to 19; older editions of the table
// give 14 for 300-305, 309 and 38-39, and those cards are still about, so 14
// is kept too: a 15-digit number there is no Diners card), Carte Blanche
// 300-305 (14); Discover 6011, 644-649, 65, 622126-622925 (16 to 19);
// JCB 3528-3589 (16 to 19); UnionPay 62 (16 to 19); Maestro 5018, 5020, 5038, 5893, 6304, 6759,
// 6761-6763 (12 to 19, of which this masker sees 13 to 19); Mir 2200-2204 (16 to 19). Elo and
// Hipercard publish their BINs to acquirers only; theirs are the ranges the acquirers pass on, as
// gathered in Braintree's open credit-card-type table (Elo: 16 digits; Hipercard 606282: 16) with
// the older Hipercard 3841x0 prefixes (16 or 19 digits) from the same Wikipedia table. Aura: prefix
// 50, 16 to 19 digits, as Brazilian acquirers' BIN guides give it.
constexpr IssuerRange issuerRanges[] = {
    {400000, 499999, length(13) | length(16) | length(19)},  // Visa
    {510000, 559999, length(16)},                            // Mastercard
    {222100, 272099, length(16)},                            // Mastercard 2-series
    {340000, 349999, length(15)},                            // American Express
    {370000, 379999, length(15)},                            // American Express
    {360000, 369999, lengths14to19},                         // Diners Club International
    {300000, 305999, length(14) | lengths16to19},            // Diners Club, Carte Blanche
    {309500, 309599, length(14) | lengths16to19},            // Diners Club International
    {380000, 399999, length(14) | lengths16to19},            // Diners Club International
    {601100, 601199, lengths16to19},                         // Discover
    {622126, 622925, lengths16to19},                         // Discover (UnionPay co-brand)
    {644000, 659999, lengths16to19},                         // Discover
    {352800, 358999, lengths16to19},                         // JCB
    {620000, 629999, lengths16to19},                         // UnionPay
    {220000, 220499, lengths16to19},                         // Mir
    {501800, 501899, lengths13to19},                         // Maestro
    {502000, 502099, lengths13to19},                         // Maestro
    {503800, 503899, lengths13to19},                         // Maestro
    {589300, 589399, lengths13to19},                         // Maestro
    {630400, 630499, lengths13to19},                         // Maestro
    {675900, 675999, lengths13to19},                         // Maestro
    {676100, 676399, lengths13to19},                         // Maestro
    {401178, 401179, length(16)},                            // Elo
    {431274, 431274, length(16)},                            // Elo
    {438935, 438935, length(16)},                            // Elo
    {451416, 451416, length(16)},                            // Elo
    {457393, 457393, length(16)},                            // Elo
    {457631, 457632, length(16)},                            // Elo
    {504175, 504175, length(16)},                            // Elo
    {506699, 506778, length(16)},                            // Elo
    {509000, 509999, length(16)},                            // Elo
    {627780, 627780, length(16)},                            // Elo
    {636297, 636297, length(16)},                            // Elo
    {636368, 636368, length(16)},                            // Elo
    {650031, 650033, length(16)},                            // Elo
    {650035, 650051, length(16)},                            // Elo
    {650405, 650439, length(16)},                            // Elo
    {650485, 650538, length(16)},                            // Elo
    {650541, 650598, length(16)},                            // Elo
    {650700, 650718, length(16)},                            // Elo
    {650720, 650727, length(16)},                            // Elo
    {650901, 650978, length(16)},                            // Elo
    {651652, 651679, length(16)},                            // Elo
    {655000, 655019, length(16)},                            // Elo
    {655021, 655058, length(16)},                            // Elo
    {606282, 606282, length(16)},                            // Hipercard
    {384100, 384100, length(16) | length(19)},               // Hipercard
    {384140, 384140, length(16) | length(19)},               // Hipercard
    {384160, 384160, length(16) | length(19)},               // Hipercard
    {500000, 509999, lengths16to19},                         // Aura
};

constexpr uint32_t lowestPrefix = [] {
    uint32_t lowest = issuerRanges[0].first;
    for (const IssuerRange& range : issuerRanges)
        lowest = range.first < lowest ? range.first : lowest;
    return lowest;
}();
constexpr uint32_t highestPrefix = [] {
    uint32_t highest = issuerRanges[0].last;
    for (const IssuerRange& range : issuerRanges)
        highest = range.last > highest ? range.last : highest;
    return highest;
}();

// Which two first digits some issuer's range begins with (bit n: 10 to 99).
struct TwoDigitPrefixes {
    uint64_t bits[2] = {0, 0};
};
constexpr TwoDigitPrefixes twoDigitPrefixes = [] {
    TwoDigitPrefixes prefixes;
    for (const IssuerRange& range : issuerRanges)
        for (uint32_t two = range.first / 10000; two <= range.last / 10000; ++two)
            prefixes.bits[two / 64] |= uint64_t{1} << (two % 64);
    return prefixes;
}();

bool passesLuhn(const char* digits, size_t count) {
    unsigned sum = 0;
    bool doubled = false;
    for (size_t i = count; i-- > 0;) {
        unsigned digit = static_cast<unsigned>(digits[i] - '0');
        if (doubled) digit = digit * 2 > 9 ? digit * 2 - 9 : digit * 2;
        sum += digit;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

}  // namespace

namespace {

uint32_t sixDigitPrefix(const char* digits) {
    uint32_t prefix = 0;
    for (size_t i = 0; i < 6; ++i) prefix = prefix * 10 + static_cast<uint32_t>(digits[i] - '0');
    return prefix;
}

}  // namespace

bool isCardNumberPrefix(const char* digits, size_t count) {
    if (count < 6) return false;
    const uint32_t prefix = sixDigitPrefix(digits);
    if (prefix < lowestPrefix || prefix > highestPrefix) return false;
    for (const IssuerRange& range : issuerRanges)
        if (prefix >= range.first && prefix <= range.last) return true;
    return false;
}

bool isIssuedCardNumber(const char* digits, size_t count) {
    if (count < cardNumberMinDigits || count > cardNumberMaxDigits) return false;
    const uint32_t prefix = sixDigitPrefix(digits);
    // Timestamps and reference numbers mostly fall outside every range, and
    // nine in ten fail Luhn: both cost less than the table.
    if (prefix < lowestPrefix || prefix > highestPrefix || !passesLuhn(digits, count)) return false;
    for (const IssuerRange& range : issuerRanges)
        if (prefix >= range.first && prefix <= range.last && (range.lengths & length(count)))
            return true;
    return false;
}

bool mayBeginCardNumber(char first, char second) {
    const auto two = static_cast<uint32_t>((first - '0') * 10 + (second - '0'));
    return (twoDigitPrefixes.bits[two / 64] >> (two % 64)) & 1;
}
