/*
 * Runs the validators of desk_numbers on fixed digit strings, mostly pairing a number whose check
 * digits hold with a near copy that must fail. The tests share no state.
 */
#include "common/desk_numbers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DeskNumbers, ProvesAnAccessKeyByItsStateMonthModelAndCheckDigit) {
    // An NF-e of state 35 (Sao Paulo), May 2012, model 55.
    const std::string key = "35120512345678000190550010000000011000000012";
    // The NFC-e row needs its own check digit: the model's first digit, at index 20, has weight 8,
    // so turning 5 into 6 takes the rest from 9 to 17 mod 11 = 6, and the digit from 2 to 11 - 6 =
    // 5.
    struct Case {
        std::string digits;
        bool valid;
    } cases[] = {
        {key, true},
        {key.substr(0, 43) + "8", false},                             // check digit
        {"99" + key.substr(2), false},                                // no state 99
        {key.substr(0, 4) + "13" + key.substr(6), false},             // month 13
        {key.substr(0, 20) + "11" + key.substr(22), false},           // no model 11
        {key.substr(0, 20) + "65" + key.substr(22, 21) + "5", true},  // NFC-e, its own digit
    };
    for (const Case& c : cases) EXPECT_EQ(isValidAccessKey(c.digits.c_str()), c.valid) << c.digits;
}

TEST(DeskNumbers, ProvesBarcodesAndCompaniesByTheirCheckDigits) {
    // The weighted sum of the first twelve digits is 73, so the check digit is 10 - 3 = 7. The
    // 14-digit code below puts a 1 of weight 3 in front: 76, hence 4.
    EXPECT_TRUE(isValidGtin("7891000315507", 13));
    EXPECT_FALSE(isValidGtin("7891000315508", 13));
    EXPECT_TRUE(isValidGtin("96385074", 8));
    EXPECT_TRUE(isValidGtin("036000291452", 12));
    EXPECT_TRUE(isValidGtin("17891000315504", 14));
    EXPECT_FALSE(isValidGtin("4111111111111111", 16));  // no barcode is that long
    EXPECT_TRUE(isValidBankSlipLine("00190500954014481606906809350314337370000000100"));
    // Only the first field's check digit differs, 4 where 001905009 gives 5.
    EXPECT_FALSE(isValidBankSlipLine("00190500944014481606906809350314337370000000100"));
    // A utility bill's four blocks, mod 10 (third digit 6) and mod 11 (8).
    EXPECT_TRUE(isValidUtilityBillLine("836200000005566780048104001809756578313001589636"));
    // Only the last digit differs, so the first three blocks pass and the fourth must refuse.
    EXPECT_FALSE(isValidUtilityBillLine("836200000005566780048104001809756578313001589637"));
    EXPECT_TRUE(isValidUtilityBillLine("858000000011023456789013012345678900012345678900"));
    // Refused for its first digit, 7 instead of 8, before a block is checked.
    EXPECT_FALSE(isValidUtilityBillLine("758000000011023456789013012345678900012345678900"));
    EXPECT_TRUE(isValidCnpj("11222333000181"));
    EXPECT_FALSE(isValidCnpj("11222333000182"));
}

}  // namespace
