#include "common/desk_numbers.h"

#include <cstddef>

namespace {

int digitAt(const char* digits, size_t i) {
    return digits[i] - '0';
}

int twoDigits(const char* digits, size_t i) {
    return digitAt(digits, i) * 10 + digitAt(digits, i + 1);
}

// A mod-11 check digit over count digits, weights 2 to wrapAt from the right.
int mod11Check(const char* digits, size_t count, int wrapAt) {
    int sum = 0;
    int weight = 2;
    for (size_t i = count; i-- > 0;) {
        sum += digitAt(digits, i) * weight;
        weight = weight == wrapAt ? 2 : weight + 1;
    }
    const int rest = sum % 11;
    return rest < 2 ? 0 : 11 - rest;
}

// The IBGE codes of Brazil's states, as an access key begins.
bool isStateCode(int code) {
    static const int codes[] = {11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27,
                                28, 29, 31, 32, 33, 35, 41, 42, 43, 50, 51, 52, 53};
    for (int known : codes)
        if (known == code) return true;
    return false;
}

// The fiscal documents that carry a 44-digit key: NF-e 55, CT-e 57, MDF-e 58,
// CF-e SAT 59, NFC-e 65, CT-e OS 67.
bool isKeyModel(int model) {
    return model == 55 || model == 57 || model == 58 || model == 59 || model == 65 || model == 67;
}

// A mod-10 check digit over count digits, weights 2 and 1 from the right.
int mod10Check(const char* digits, size_t count) {
    int sum = 0;
    int weight = 2;
    for (size_t i = count; i-- > 0;) {
        const int product = digitAt(digits, i) * weight;
        sum += product / 10 + product % 10;
        weight = 3 - weight;
    }
    return (10 - sum % 10) % 10;
}

}  // namespace

bool isValidAccessKey(const char* digits) {
    const int month = twoDigits(digits, 4);
    return isStateCode(twoDigits(digits, 0)) && month >= 1 && month <= 12 &&
           isKeyModel(twoDigits(digits, 20)) &&
           mod11Check(digits, accessKeyDigits - 1, 9) == digitAt(digits, accessKeyDigits - 1);
}

bool isValidGtin(const char* digits, size_t count) {
    if (count != 8 && count != 12 && count != 13 && count != 14) return false;
    int sum = 0;
    // Weight 3 on the digit next to the check digit, then 1 and 3 in turn.
    for (size_t i = 0; i + 1 < count; ++i)
        sum += digitAt(digits, i) * ((count - 1 - i) % 2 == 1 ? 3 : 1);
    return (10 - sum % 10) % 10 == digitAt(digits, count - 1);
}

bool isValidCnpj(const char* digits) {
    return mod11Check(digits, 12, 9) == digitAt(digits, 12) &&
           mod11Check(digits, 13, 9) == digitAt(digits, 13);
}

bool isValidBankSlipLine(const char* digits) {
    // Fields of 9, 10 and 10 digits, each followed by its check digit.
    return mod10Check(digits, 9) == digitAt(digits, 9) &&
           mod10Check(digits + 10, 10) == digitAt(digits, 20) &&
           mod10Check(digits + 21, 10) == digitAt(digits, 31);
}

bool isValidUtilityBillLine(const char* digits) {
    // The third digit says how the blocks are checked: 6 or 7 mod 10, 8 or 9 mod 11.
    const int valueKind = digitAt(digits, 2);
    if (digitAt(digits, 0) != 8 || valueKind < 6) return false;
    for (size_t block = 0; block < 4; ++block) {
        const char* at = digits + 12 * block;
        const int check = valueKind <= 7 ? mod10Check(at, 11) : mod11Check(at, 11, 9);
        if (check != digitAt(at, 11)) return false;
    }
    return true;
}
