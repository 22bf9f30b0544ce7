// Whether a run of digits is a card number an issuer hands out: a length and
// an issuer prefix of a brand accepted in Brazil, and the Luhn check digit.
#pragma once

#include <cstddef>

constexpr size_t cardNumberMinDigits = 13;
constexpr size_t cardNumberMaxDigits = 19;

// digits holds count characters '0' to '9'.
bool isIssuedCardNumber(const char* digits, size_t count);

// Whether digits (count of them, at least six) could begin a card number: its
// first six lie in an issuer's range. For a number cut short at a file's end.
bool isCardNumberPrefix(const char* digits, size_t count);

// Whether a card number may begin with these two digits: most numbers of a
// log (dates, times, counts) begin none, and are passed over on that alone.
bool mayBeginCardNumber(char first, char second);
