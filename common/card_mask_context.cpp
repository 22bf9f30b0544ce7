// Card field names before a number: letters glued right before its digits
// that name it (PAN, EV...), and a name with its separators before it that
// says a PAN follows, which no exception for the desk's numbers outweighs.
#include <cstddef>
#include <cstring>

#include "common/card_mask_scan.h"

namespace cardmask {
namespace {

// Between a field name and its value: "pan=", "pan: ", "\"pan\": \"",
// "\"pan\" : \"", "<pan>".
constexpr size_t mostSeparators = 5;
bool isValueSeparator(int c) {
    return c == '=' || c == ':' || c == '"' || c == '\'' || c == ' ' || c == '>' || c == '\t';
}

int lowered(int c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// Card field names as the product's logs and exports write them ("cartao" with
// its tilde in Windows-1252, in capitals, and in UTF-8 too). A name of three letters must
// begin after a non-letter (not "japan"); a longer one may end a camel-case
// name (numeroCartao).
constexpr const char* cardFieldNames[] = {
    "pan",           "card",       "cartao",      "cart\xE3o", "cart\xC3o",
    "cart\xC3\xA3o", "cardnumber", "card_number", "cardno",    "card_no",
};

// Names written right before a PAN with nothing between: a card field name,
// or the history export's event column (EV). Other letters glued to digits
// are an identifier (a crypto-head serial CH..., a hex token).
constexpr const char* gluedNames[] = {
    "pan", "ev", "card", "cartao", "cardno", "cardnumber", "numcartao", "numerocartao",
};
constexpr size_t longestGluedName = 12;

// Whether name ends right before c (a character of the text).
bool endsWithName(const Scan& scan, Char c, const char* name) {
    const size_t length = std::strlen(name);
    for (size_t i = length; i-- > 0;) {
        c = charBefore(scan, c.at);
        if (c.c < 0 || lowered(c.c) != static_cast<unsigned char>(name[i])) return false;
    }
    // A masked character ('*') may have been a letter or a digit: it glues too.
    const Char first = charBefore(scan, c.at);
    const bool joined =
        (isLetter(first.c) || isNumberChar(first.c)) && glued(scan, first, charAfter(scan, first));
    return length > 3 || !joined;
}

}  // namespace

bool isNameBefore(const Scan& scan, ptrdiff_t p) {
    Char c = charFrom(scan, p);
    size_t letters = 0;
    for (; letters <= longestGluedName; ++letters) {
        const Char before = charBefore(scan, c.at);
        if (!isLetter(before.c) || !glued(scan, before, c)) break;
        c = before;
    }
    const Char first = charBefore(scan, c.at);
    if (letters == 0 || letters > longestGluedName) return false;
    if (isNumberChar(first.c) && glued(scan, first, c)) return false;
    for (const char* name : gluedNames)
        if (std::strlen(name) == letters && endsWithName(scan, Char{p, 0}, name)) return true;
    return false;
}

bool hasCardContext(const Scan& scan, ptrdiff_t p) {
    Char c{p, 0};
    for (size_t skipped = 0; skipped < mostSeparators; ++skipped) {
        const Char before = charBefore(scan, c.at);
        if (!isValueSeparator(before.c)) break;
        c = before;
    }
    // Every name ends in one of these letters: most numbers stand after none.
    const int last = charBefore(scan, c.at).c;
    if (!isLetter(last) || std::strchr("ndorNDOR", last) == nullptr) return false;
    for (const char* name : cardFieldNames)
        if (endsWithName(scan, c, name)) return true;
    return false;
}

}  // namespace cardmask
