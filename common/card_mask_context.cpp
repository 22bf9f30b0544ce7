// What stands around a run of digits: letters that name it, a card field name
// that says a PAN follows, and the desk's own numbers (EAN-13 barcodes, CNPJ)
// whose length and checks a PAN may share.
#include <cstddef>
#include <cstring>

#include "common/card_mask_scan.h"

namespace cardmask {
namespace {

// Between a field name and its value: "pan=", "pan: ", "\"pan\":\"", "<pan>".
constexpr size_t mostSeparators = 3;
bool isValueSeparator(int c) {
    return c == '=' || c == ':' || c == '"' || c == '\'' || c == ' ' || c == '>' || c == '\t';
}

int lowered(int c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// Card field names as the product's logs and exports write them ("cartao" with
// its tilde in Windows-1252 and in UTF-8 too). A name of
// three letters must begin after a non-letter (not "japan"); a longer one may
// end a camel-case name (numeroCartao).
constexpr const char* cardFieldNames[] = {
    "pan",        "card",        "cartao", "cart\xE3o", "cart\xC3\xA3o",
    "cardnumber", "card_number", "cardno", "card_no",
};

// Whether name ends skipped bytes before p.
bool endsWithName(const Scan& scan, size_t p, size_t skipped, const char* name) {
    const size_t length = std::strlen(name);
    for (size_t i = 1; i <= length; ++i) {
        const int c = behind(scan, p, skipped + i);
        if (c == cardMaskNoByte || lowered(c) != static_cast<unsigned char>(name[length - i]))
            return false;
    }
    // A masked character ('*') may have been a letter or a digit: it glues too.
    const int first = behind(scan, p, skipped + length + 1);
    return length > 3 || !(isTokenChar(first) || first == '*');
}

// Names written right before a PAN with nothing between: a card field name,
// or the history export's event column (EV). Other letters glued to digits
// are an identifier (a crypto-head serial CH..., a hex token).
constexpr const char* gluedNames[] = {
    "pan", "ev", "card", "cartao", "cardno", "cardnumber", "numcartao", "numerocartao",
};
constexpr size_t longestGluedName = 12;

int digitAt(const char* digits, size_t i) {
    return digits[i] - '0';
}

// A mod-11 check digit of the CNPJ over its first count digits.
int cnpjCheck(const char* digits, size_t count) {
    int sum = 0;
    int weight = static_cast<int>(count) - 7;  // 5 for the first, 6 for the second
    for (size_t i = 0; i < count; ++i) {
        sum += digitAt(digits, i) * weight;
        weight = weight == 2 ? 9 : weight - 1;
    }
    const int rest = sum % 11;
    return rest < 2 ? 0 : 11 - rest;
}

}  // namespace

bool isNameBefore(const Scan& scan, size_t p) {
    size_t letters = 0;
    while (letters < longestGluedName && isLetter(behind(scan, p, letters + 1))) ++letters;
    const int first = behind(scan, p, letters + 1);
    if (letters == 0 || isLetter(first) || isNumberChar(first)) return false;
    for (const char* name : gluedNames)
        if (std::strlen(name) == letters && endsWithName(scan, p, 0, name)) return true;
    return false;
}

bool hasCardContext(const Scan& scan, size_t p) {
    size_t skipped = 0;
    while (skipped < mostSeparators && isValueSeparator(behind(scan, p, skipped + 1))) ++skipped;
    for (const char* name : cardFieldNames)
        if (endsWithName(scan, p, skipped, name)) return true;
    return false;
}

bool isValidEan13(const char* digits) {
    int sum = 0;
    for (size_t i = 0; i < 12; ++i) sum += digitAt(digits, i) * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10 == digitAt(digits, 12);
}

bool isValidCnpj(const char* digits) {
    return cnpjCheck(digits, 12) == digitAt(digits, 12) &&
           cnpjCheck(digits, 13) == digitAt(digits, 13);
}

}  // namespace cardmask
