#include "history/tag_shapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string visa = "4111111111111111";
const std::string amex = "378282246310005";  // fifteen digits, as a merchant code has
const std::string nfeKey = "35161112345678000190550010000012341000012349";

struct ShapeCase {
    uint16_t tag;
    std::string value;
    bool kept;
};

bool keptWhole(const ShapeCase& c) {
    return historyValueKeptWhole(c.tag, c.value.data(), c.value.size());
}

TEST(TagShapes, AKeptTagKeepsOnlyAValueOfItsShape) {
    using namespace std::string_literals;
    const std::vector<ShapeCase> cases = {
        {3, "\x01"s, true},  // numbers: one to four bytes
        {8, "\x00\x0F\x42\x3F"s, true},
        {8, "\x00\x00\x00\x00\x00\x01"s, false},
        {4, "000000012345", true},  // amounts: twelve digits
        {81, "12345", false},
        {82, "0000000123 5", false},
        {73, "160301", true},  // dates, zeros standing for none
        {73, "000000", true},
        {73, "161301", false},
        {69, "161118093000", true},
        {77, "000000000000", true},
        {77, "1611180930", false},
        {69, "161118246000", false},
        {6, nfeKey, true},  // the fiscal document: an access key
        {6, nfeKey.substr(0, 43) + "8", false},
        {6, "12345678", false},
        {66, "123456", true},  // references: twelve letters and digits
        {67, "AB1234567890", true},
        {76, "1234567890123", false},
        {75, "12-345", false},
        {68, "A1B2C3", true},  // authorization: six
        {68, "1234567", false},
        {79, "PV123456", true},  // logical number: eight
        {79, "PV1234567", false},
        {80, "000001234567890", true},  // merchant code: fifteen digits
        {80, "MERCHANT01", false},
        {80, amex, false},               // passes as a card number
        {50, "CH00012345678901", true},  // serial: sixteen, zero bytes after
        {50, "CH0001\0\0\0\0\0\0\0\0\0\0"s, true},
        {50, "CH0001\0\0\0\0\0\0\0\0\0X"s, false},
        {50, "CH000123456789012", false},
        {50, "C" + amex, false},
        {59, std::string(40, '7'), true},  // hash: hex, 32 to 128 digits
        {59, "abcdef0123456789abcdef0123456789", true},
        {59, std::string(31, 'a'), false},
        {59, std::string(130, 'a'), false},
        {59, "abcdef" + visa + "abcdef0123", false},  // a card number among the hex
        {65, "123456", false},                        // a scanned tag keeps nothing
        {0x9F02, "000000012345", false},
    };
    for (const ShapeCase& c : cases)
        EXPECT_EQ(keptWhole(c), c.kept) << c.tag << " " << testing::PrintToString(c.value);
}

TEST(TagShapes, NoKeptTagKeepsACardNumber) {
    for (uint16_t tag = 1; tag < 256; ++tag) {
        if (historyTagPolicy(tag) == TagPolicy::scan) continue;
        for (const std::string& pan : {visa, amex, std::string("4222222222222")})
            EXPECT_FALSE(historyValueKeptWhole(tag, pan.data(), pan.size())) << tag << " " << pan;
    }
}

}  // namespace
