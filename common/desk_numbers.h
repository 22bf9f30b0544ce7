// The desk's own numbers that a card number's length and Luhn digit may
// share, each proved by its own structure: an NF-e / NFC-e / CT-e / MDF-e
// access key (44 digits: the state's code, the month, the document's model
// and the mod-11 check digit), a GS1 barcode (EAN-8, UPC-A, EAN-13, GTIN-14:
// its check digit), a CNPJ (its two check digits) and a bank slip's typed line
// (47 digits, its first three fields each with its mod-10 check digit), or a
// utility bill's (arrecadacao: 48 digits beginning with 8, four blocks of
// eleven each with its check digit, mod 10 or mod 11 as its third digit says).
// digits holds count characters '0' to '9'.
#pragma once

#include <cstddef>

constexpr size_t accessKeyDigits = 44;
constexpr size_t bankSlipDigits = 47;
constexpr size_t utilityBillDigits = 48;

bool isValidAccessKey(const char* digits);
bool isValidGtin(const char* digits, size_t count);
bool isValidCnpj(const char* digits);
bool isValidBankSlipLine(const char* digits);
bool isValidUtilityBillLine(const char* digits);
