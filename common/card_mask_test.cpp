#include "common/card_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/card_issuers.h"
#include "common/card_mask_testing.h"

using namespace std::string_literals;

namespace {

Masked maskWhole(const std::string& source) {
    return copyMasked(source, source.size() + 1, {source.size() + 1});
}

struct Row {
    std::string input;
    std::string expected;
    uint64_t numbers;
    uint64_t tracks;
};

// Whole, split in two at every position, and through the smallest buffer.
void expectMasked(const Row& row) {
    SCOPED_TRACE(row.input);
    const Masked whole = maskWhole(row.input);
    EXPECT_EQ(whole.text, row.expected);
    EXPECT_EQ(whole.counts.numbers, row.numbers);
    EXPECT_EQ(whole.counts.tracks, row.tracks);
    for (size_t split = 1; split < row.input.size(); ++split) {
        const Masked halves =
            copyMasked(row.input, row.input.size() + 1, {split, row.input.size()});
        ASSERT_EQ(halves.text, row.expected) << "split at " << split;
        ASSERT_EQ(halves.counts.numbers, row.numbers) << "split at " << split;
        ASSERT_EQ(halves.counts.tracks, row.tracks) << "split at " << split;
    }
    const Masked small = copyMasked(row.input, cardMaskMaxHeld + 1, {cardMaskMaxHeld + 1});
    EXPECT_EQ(small.text, row.expected);
    // With text after it, a buffer holds enough for the walk's quick look.
    const std::string after = "\r\n" + std::string(400, '.');
    const Masked padded = maskWhole(row.input + after);
    EXPECT_EQ(padded.text, row.expected + after);
}

TEST(CardMask, MasksEachBrandsNumbers) {
    const Row rows[] = {
        {"4111111111111111", "411111******1111", 1, 0},        // Visa
        {"4222222222222", "422222***2222", 1, 0},              // Visa, 13 digits
        {"4111111111111111110", "411111*********1110", 1, 0},  // Visa, 19 digits
        {"5555555555554444", "555555******4444", 1, 0},        // Mastercard
        {"2221000000000009", "222100******0009", 1, 0},        // Mastercard 2-series
        {"2720990000000007", "272099******0007", 1, 0},        // its last prefix
        {"378282246310005", "378282*****0005", 1, 0},          // American Express
        {"30569309025904", "305693****5904", 1, 0},            // Diners
        {"36000000000008", "360000****0008", 1, 0},            // Diners 36
        {"6011111111111117", "601111******1117", 1, 0},        // Discover
        {"6011000000000000001", "601100*********0001", 1, 0},  // Discover, 19 digits
        {"3530111333300000", "353011******0000", 1, 0},        // JCB
        {"6362970000457013", "636297******7013", 1, 0},        // Elo
        {"5066990000000002", "506699******0002", 1, 0},        // Elo
        {"6500310000000005", "650031******0005", 1, 0},        // Elo
        {"6062825624254001", "606282******4001", 1, 0},        // Hipercard
        {"3841000000000000004", "384100*********0004", 1, 0},  // Hipercard, 19 digits
        {"5078601870000127985", "507860*********7985", 1, 0},  // Aura
        {"6759123456787", "675912***6787", 1, 0},              // Maestro, 13 digits
        {"58931234567890121", "589312*******0121", 1, 0},      // Maestro, 17 digits
        {"6761123456789011", "676112******9011", 1, 0},        // Maestro
        {"6212345678901232", "621234******1232", 1, 0},        // UnionPay
        {"2204123456789015", "220412******9015", 1, 0},        // Mir
        {"3800000000000006", "380000******0006", 1, 0},        // Diners 38, 16 digits
    };
    for (const Row& row : rows) expectMasked(row);
}

TEST(CardMask, MasksGroupedNumbersKeepingTheSeparators) {
    const Row rows[] = {
        {"4111 1111 1111 1111", "4111 11** **** 1111", 1, 0},
        {"5555-5555-5555-4444", "5555-55**-****-4444", 1, 0},
        {"3782 822463 10005", "3782 82**** *0005", 1, 0},
        {"3056 930902 5904", "3056 93**** 5904", 1, 0},
        {"4111 1111 1111 1111 110", "4111 11** **** ***1 110", 1, 0},
        // The 19-digit shape fails Luhn: the 16 digits before it still count.
        {"4111 1111 1111 1111 123", "4111 11** **** 1111 123", 1, 0},
        // A group before a PAN is a neighbour, not a longer number.
        {"cartao 1234 4111 1111 1111 1111 ok", "cartao 1234 4111 11** **** 1111 ok", 1, 0},
        {"4111.1111.1111.1111", "4111.11**.****.1111", 1, 0},
        {"4111\t1111\t1111\t1111", "4111\t11**\t****\t1111", 1, 0},
        {"4111  1111  1111  1111", "4111  11**  ****  1111", 1, 0},
        {"3782  822463  10005", "3782  82****  *0005", 1, 0},
        // A run longer than any group ends the groups before it.
        {"4111  1111  1111  4111111111111111", "4111  1111  1111  411111******1111", 1, 0},
        // The joints of one number need not be alike.
        {"4111 1111-1111 1111", "4111 11**-**** 1111", 1, 0},
        {"4111  1111 1111 1111", "4111  11** **** 1111", 1, 0},
        {"4111/1111_1111|1111", "4111/11**_****|1111", 1, 0},
        // Two points, or a point among other joints, are no decimal point.
        {"resp=3975 6229.6992.6068N", "resp=3975 62**.****.6068N", 1, 0},
        {"4111]1111.1111]1111", "4111]11**.****]1111", 1, 0},
        {"4111%201111+1111&#32;1111", "4111%2011**+****&#32;1111", 1, 0},
        {"PAN=41&#32;29972200334", "PAN=41&#32;2997***0334", 1, 0},  // its digits glue through
        {"4111 1111\r\n1111 1111", "4111 11**\r\n**** 1111", 1, 0},
        {"4111 1111\r\n        1111 1111", "4111 11**\r\n        **** 1111", 1, 0},
        {"pan 41111111\r\n11111111", "pan 411111**\r\n****1111", 1, 0},
        // After a card field name, any split and any wrapped line.
        {"pan=4 111 11 1111 1 111 11", "pan=4 111 11 **** * *11 11", 1, 0},
        {"cartao: 411\n11111 11111111", "cartao: 411\n111** ****1111", 1, 0},
        {"\"pan\": \"50041048 58 2 42527\"", "\"pan\": \"500410** ** * *2527\"", 1, 0},
        {"\"cartao\" : \"411 11111 11111111\"", "\"cartao\" : \"411 111** ****1111\"", 1, 0},
        {"cart\xE3o5 893 786316515231;", "cart\xE3o5 893 78******5231;", 1, 0},
    };
    for (const Row& row : rows) expectMasked(row);
}

TEST(CardMask, MasksNumbersWhereLogsPutThem) {
    const Row rows[] = {
        {"4111111111111111 aprovada\r\n", "411111******1111 aprovada\r\n", 1, 0},
        {"cartao: 4111111111111111\r\n", "cartao: 411111******1111\r\n", 1, 0},
        {"pan=5555555555554444&nsu=123456", "pan=555555******4444&nsu=123456", 1, 0},
        {"{\"pan\":\"378282246310005\",\"valor\":\"12.50\"}",
         "{\"pan\":\"378282*****0005\",\"valor\":\"12.50\"}", 1, 0},
        {"[6011111111111117,3530111333300000]", "[601111******1117,353011******0000]", 2, 0},
        {"fim da frase 4111111111111111.", "fim da frase 411111******1111.", 1, 0},
        {"2025-12-17 10:31:02.123 PAN 4111 1111 1111 1111 12/25",
         "2025-12-17 10:31:02.123 PAN 4111 11** **** 1111 12/25", 1, 0},
        // A field name or tag right before it.
        {"PAN4111111111111111;EV5555555555554444", "PAN411111******1111;EV555555******4444", 2, 0},
        {"numero_cartao4111111111111111", "numero_cartao411111******1111", 1, 0},
        // ISO 8583 fields with their length glued before the PAN.
        {"F002=164111111111111111 F003=000000", "F002=16411111******1111 F003=000000", 1, 0},
        {"[002] 0164111111111111111", "[002] 016411111******1111", 1, 0},
        {"035:344111111111111111=25121011234567890 F041=T",
         "035:34411111**********=***************** F041=T", 0, 1},
        {"035:344111111111111111D25121011234567890 F041=T",
         "035:34411111**************************** F041=T", 0, 1},
        // Letters glued after it.
        {"pan=4111111111111111ok", "pan=411111******1111ok", 1, 0},
        {"N\xBA"
         "4111111111111111",
         "N\xBA"
         "411111******1111",
         1, 0},
    };
    for (const Row& row : rows) expectMasked(row);
}

TEST(CardMask, MasksTracksFromTheSeventhDigitToTheirEnd) {
    const Row rows[] = {
        {"%B4111111111111111^SILVA/JOAO DA^25121010000000000000000000?",
         "%B411111**********^*************^**************************?", 0, 1},
        {";4111111111111111=25121010000000000000?", ";411111**********=********************?", 0,
         1},
        // Without sentinels the track ends with its digits.
        {"trilha2=4111111111111111=2512101000000000 fim",
         "trilha2=411111**********=**************** fim", 0, 1},
        {"B4111111111111111^SILVA/JOAO^2512101000000 fim",
         "B411111**********^**********^************* fim", 0, 1},
        {"%B4111111111111111^SILVA/JOAO^2512101000000 fim",
         "%B411111**********^**********^************* fim", 0, 1},
        {"{\"track1\":\"%B5555555555554444^TESTE/CARTAO^2612201123400000000?\"}",
         "{\"track1\":\"%B555555**********^************^*******************?\"}", 0, 1},
        {"{\"track2\":\";5555555555554444=26122011234?\"}",
         "{\"track2\":\";555555**********=***********?\"}", 0, 1},
        // No longer than the track's longest form: 37 characters from the PAN on
        // track 2, 76 from the 'B' on track 1.
        {"4111111111111111=2512111111111111111199999", "411111**********=********************99999",
         0, 1},
        {"B4111111111111111^SILVA/JOAO^2512" + std::string(60, '0'),
         "B411111" + std::string(10, '*') + "^" + std::string(10, '*') + "^" +
             std::string(47, '*') + std::string(17, '0'),
         0, 1},
        // A month that is none: without a sentinel only the number is masked.
        {"4111111111111111=2513 x", "411111******1111=2513 x", 1, 0},
        {";4111111111111111=2513101?", ";411111**********=*******?", 0, 1},
        // A name longer than track 1 holds: the number alone, and so after a
        // format code that begins no track.
        {"%B4111111111111111^" + std::string(27, 'A') + "^2512101?",
         "%B411111******1111^" + std::string(27, 'A') + "^2512101?", 1, 0},
        {"B4111111111111111^" + std::string(27, 'A') + "^2512101 x",
         "B411111******1111^" + std::string(27, 'A') + "^2512101 x", 1, 0},
        {"cartao B4111111111111111 x", "cartao B411111******1111 x", 1, 0},
    };
    for (const Row& row : rows) expectMasked(row);
}

TEST(CardMask, MasksEmvDataInHex) {
    const Row rows[] = {
        // Track 2 equivalent: 'D' separates the PAN from the expiry date.
        {"57:4111111111111111D25122010000000000F", "57:411111****************************F", 0, 1},
        // Glued to letters after it, a PAN is still one.
        {"57:4111111111111111D2513201", "57:411111******1111D2513201", 1, 0},
        {"t2eq=5555555555554444d2612201123", "t2eq=555555*********************", 0, 1},
        // Tag 57 in a dump: masked to the element's end (length 0x13, 38 hex digits).
        {"9F27018057134111111111111111D25122010000000000000F5F2A020986",
         "9F2701805713411111*******************************F5F2A020986", 0, 1},
        // Tag 5A: the PAN, F-padded when its length is odd.
        {"5a0855555555555544445f24032612319f1a020076", "5a08555555******44445f24032612319f1a020076",
         1, 0},
        {"820219805A08378282246310005F5F3401009F02", "820219805A08378282*****0005F5F3401009F02", 1,
         0},
        {"5A0A4111111111111111110F", "5A0A411111*********1110F", 1, 0},
        // Tag 5A's value, then tag 57 at once in the same run of digits.
        {"5A08411111111111111157134111111111111111D25122010000000000000F",
         "5A08411111******11115713411111*******************************F", 1, 1},
        // Tag 57's PAN before the separator that begins the next byte.
        {"57 10 60 62 82 11 92 26 92 32 d3 40 71 01", "57 10 60 62 82 ** ** ** 92 32 d3 40 71 01",
         1, 0},
        // Bytes two blanks apart in the middle of a line, over a line with its offset.
        {"00000000  9f 02 5a 08 41 11  11 11\n00000008  11 11 11 11 5f 24",
         "00000000  9f 02 5a 08 41 11  11 **\n00000008  ** ** 11 11 5f 24", 1, 0},
        // A line after two digits is no dump's ASCII column: its numbers are read.
        {"10D2508411 378282246310005 7\n 1", "10D2508411 378282*****0005 7\n 1", 1, 0},
        // Bytes as a dump shows them, spaced and over two lines.
        {"5A 08 41 11 11 11 11 11 11 11 5F 24", "5A 08 41 11 11 ** ** ** 11 11 5F 24", 1, 0},
        {"0000: 9F 02 5A 08 41 11 11 11  ...Z.A..\r\n0008: 11 11 11 11 5F 24 03 29  ........",
         "0000: 9F 02 5A 08 41 11 11 **  ...Z.A..\r\n0008: ** ** 11 11 5F 24 03 29  ........", 1,
         0},
        // No length byte after 57: a track 2 equivalent as text, to its digits' end.
        {"57;4111111111111111110D2512201", "57;411111*********************", 0, 1},
        // Hex is read as the bytes it shows: BCD digits after a byte of letters
        // make a PAN, or track 2 equivalent data before a 'D'.
        {"id=ab4111111111111111D2512201", "id=ab411111******************", 0, 1},
        {"md5 ab4111111111111111", "md5 ab411111******1111", 1, 0},
        // Glued dump lines and xxd's groups of two bytes; an ASCII message in hex
        // and its column.
        {"RX:\r\n9f4e065a454c564f205a084111111111\n1111119f101c5ba137c6",
         "RX:\r\n9f4e065a454c564f205a08411111****\n**11119f101c5ba137c6", 1, 0},
        {"00000000: 9f4e 0a5a 454c 564f 2043 4f4d 455a 0841  .N.ZELVO COMEZ.A\n"
         "00000010: 1111 1111 1111 1111 9f37 0407 fa9b af84  .........7......",
         "00000000: 9f4e 0a5a 454c 564f 2043 4f4d 455a 0841  .N.ZELVO COMEZ.A\n"
         "00000010: 1111 **** **11 1111 9f37 0407 fa9b af84  .........7......",
         1, 0},
        {"00000020  20 70 61 6e 3d 34 31 31  31 31 31 31 31 31 31 31  | pan=41111111111|\n"
         "00000030  31 31 31 31 31 22 7d 0d  0a                       |11111\"}..|",
         "00000020  20 70 61 6e 3d 34 31 31  31 31 31 ** ** ** ** **  | pan=411111*****|\n"
         "00000030  ** 31 31 31 31 22 7d 0d  0a                       |*1111\"}..|",
         1, 0},
        // xxd's column that begins with the blank a byte shows.
        {"00000020: 2020 2020 7061 6e3d 3637 3539 3133 3333      pan=67591333\n"
         "00000030: 3238 3531 3032 227d 0d0a                 285102\"}..",
         "00000020: 2020 2020 7061 6e3d 3637 3539 3133 ****      pan=675913**\n"
         "00000030: **** 3531 3032 227d 0d0a                 **5102\"}..",
         1, 0},
    };
    for (const Row& row : rows) expectMasked(row);
    const std::string whole[] = {
        "57:4111111111111112D2512201",                    // fails Luhn
        "5A08411111111111111299",                         // fails Luhn
        "5A09411111111111111123",                         // 18 digits: no F, no PAN
        "sha1=da39a3ee5e6b4b0d3255bfef95601890afd80709",  // hex
    };
    for (const std::string& line : whole) expectMasked({line, line, 0, 0});
}

// A barcode or a company's number that passes Luhn with a brand's prefix stays
// unless a card field name says otherwise; a 15-digit number at 38 or 39 is no
// Diners card.
TEST(CardMask, LeavesTheDesksNumbersUnlessACardFieldNamesThem) {
    const Row rows[] = {
        {"EAN 4129972200334 CNPJ 36487603000107", "EAN 4129972200334 CNPJ 36487603000107", 0, 0},
        {"cod=4000000000006;emp=36000000003820", "cod=4000000000006;emp=36000000003820", 0, 0},
        {"PAN=4129972200334 cartao: 36000000003820", "PAN=412997***0334 cartao: 360000****3820", 2,
         0},
        {"{\"numero_cartao\":\"4000000000006\"}", "{\"numero_cartao\":\"400000***0006\"}", 1, 0},
        {"<card>36487603000107</card>", "<card>364876****0107</card>", 1, 0},
        {"PAN4129972200334", "PAN412997***0334", 1, 0},
        {"cart\xE3o 4129972200334", "cart\xE3o 412997***0334", 1, 0},  // Windows-1252
        {"diners=38520000023237", "diners=385200****3237", 1, 0},      // 14 digits at 38
        {"japan=4129972200334", "japan=4129972200334", 0, 0},
        {"mcc=380000000000000 39000000000000", "mcc=380000000000000 39000000000000", 0, 0},
        // An NF-e access key as a DANFE prints it.
        {"3527 3167 2326 8656 3551 0010 0000 1234 1000 0123 4566",
         "3527 3167 2326 8656 3551 0010 0000 1234 1000 0123 4566", 0, 0},
        {"3525.0412.3456.7800.0190.5500.1000.0000.0110.0000.0012",
         "3525.0412.3456.7800.0190.5500.1000.0000.0110.0000.0012", 0, 0},
        // Four groups to a line, as a receipt prints it.
        {"3525 0412 3456 7800\r\n0190 5500 1000 0000\r\n0110 0000 0012",
         "3525 0412 3456 7800\r\n0190 5500 1000 0000\r\n0110 0000 0012", 0, 0},
        // A utility bill's line: its mod-11 blocks make a PAN of a check digit,
        // a block and the next check digit; one digit off, it proves nothing.
        {"86860181590 4 83016613186 8 09139099603 7 08246281948 0",
         "86860181590 4 83016613186 8 09139099603 7 08246281948 0", 0, 0},
        {"86860181590 4 83016613186 8 09139099603 7 08246281948 1",
         "86860181590 4 83016***186 8 09139099603 7 08246281948 1", 1, 0},
        // Forty-four digits that are no key prove nothing.
        {"3527 3167 2326 4111 1111 1111 1111 1234 1000 0123 4566",
         "3527 3167 2326 4111 11** **** 1111 1234 1000 0123 4566", 1, 0},
    };
    for (const Row& row : rows) expectMasked(row);
}

// UTF-16LE text ("pan=..." as 'p', 0, 'a', 0, ...), with or without its
// byte-order mark, at either byte alignment.
TEST(CardMask, MasksUtf16Text) {
    const Row narrow[] = {
        {"pan=4111111111111111\r\n", "pan=411111******1111\r\n", 1, 0},
        {"4111 1111 1111 1111", "4111 11** **** 1111", 1, 0},
        {";5555555555554444=2612101?", ";555555**********=*******?", 0, 1},
        {"EV4111111111111111 EAN 4129972200334", "EV411111******1111 EAN 4129972200334", 1, 0},
        {"NSU 000123456789 ts=1765967462123", "NSU 000123456789 ts=1765967462123", 0, 0},
        // A card field name with its accent keeps a barcode's digits from the exception.
        {"Cart\xE3o: 4129972200334", "Cart\xE3o: 412997***0334", 1, 0},
    };
    for (const Row& row : narrow) {
        // A stray digit byte before the text puts a digit right before its first.
        for (const std::string& front : {""s, "\xFF\xFE"s, "x"s, "\x01\x04"s, "\n\0001"s}) {
            const std::string tail = "\x3A\x04"s;  // a Cyrillic letter after it
            expectMasked({front + utf16(row.input) + tail, front + utf16(row.expected) + tail,
                          row.numbers, row.tracks});
        }
        // UTF-16BE, with its byte-order mark or at an odd offset. (A letter
        // right before it would read as UTF-16LE glued to the digits.)
        for (const std::string& front : {""s, "\xFE\xFF"s, "\x01"s, " "s}) {
            const std::string tail = "\x04\x3A"s;
            expectMasked({front + utf16be(row.input) + tail, front + utf16be(row.expected) + tail,
                          row.numbers, row.tracks});
        }
    }
}

// A copy cut in the middle of UTF-16 text ends masked as narrow text would.
TEST(CardMask, MasksTheStartOfANumberAtACutEndInUtf16) {
    for (const auto& encode : {utf16, utf16be}) {
        const std::string input = encode("pan=4111 1111 111");
        const std::string cut = encode("pan=4111 11** ***");
        EXPECT_EQ(copyMasked(input, input.size() + 1, {input.size() + 1}, CardStreamEnd::cut).text,
                  cut);
        // Cut between a character's two bytes, too.
        const std::string half = input.substr(0, input.size() - 1);
        EXPECT_EQ(copyMasked(half, half.size() + 1, {7, half.size()}, CardStreamEnd::cut)
                      .text.substr(0, cut.size() - 2),
                  cut.substr(0, cut.size() - 2));
    }
}

// Element values and export columns are scanned on their own: their bounds
// are a PAN's edges.
TEST(CardMask, MasksAValueOnItsOwn) {
    const Row rows[] = {
        {"4111111111111111", "411111******1111", 1, 0},
        {"EV4111111111111111", "EV411111******1111", 1, 0},
        {"4111111111111111=2512101", "411111**********=*******", 0, 1},
        {"5A084111111111111111", "5A08411111******1111", 1, 0},
    };
    for (const Row& row : rows) {
        const Masked value = maskOnItsOwn(row.input);
        EXPECT_EQ(value.text, row.expected);
        EXPECT_EQ(value.counts.numbers, row.numbers);
        EXPECT_EQ(value.counts.tracks, row.tracks);
    }
}

TEST(CardMask, MasksNumbersAmongBinaryBytes) {
    const Row rows[] = {
        {"\x00\x01\x10"
         "4111111111111111"
         "\xFF\xFE\x00"
         "00"s,
         "\x00\x01\x10"
         "411111******1111"
         "\xFF\xFE\x00"
         "00"s,
         1, 0},
        {"\x02\x00;5555555555554444=2612101?\x80\x00\x7F"
         "4222222222222\x00"s,
         "\x02\x00;555555**********=*******?\x80\x00\x7F"
         "422222***2222\x00"s,
         1, 1},
        {"\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"s,
         "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"s, 0, 0},
    };
    for (const Row& row : rows) expectMasked(row);
}

TEST(CardMask, LeavesWhatIsNotACardNumber) {
    const std::string lines[] = {
        "2025-12-17 10:31:02.123 evento ts=1765967462123",      // millisecond timestamp
        "ts=1765967462123456 ns=1765967462123456789",           // micro- and nanoseconds
        "NSU=000123456789 DOC=0000001234567 AUT=123456",        // NSU and references
        "ref=4111111111111112",                                 // fails Luhn
        "ref=5555555555554440 5555-5555-5555-4440",             // fails Luhn
        "autorizacao 1234567890123456 9999999999999995",        // no brand's prefix
        "3782822463100051 41111111111111111",                   // a length the brand lacks
        "valor=1234567890123456.78 valor=4111111111111111.78",  // decimals
        "taxa=0.4111111111111111",                              // a fraction
        "chave=35251212345678000190550010000012341000012345",   // a longer run
        "9994111111111111111 41111111111111119999",             // a PAN inside a run
        "sha256=9f86d0818844111111111111111a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15",  // hex
        "pedido=PED4111111111111111X sessao=s4111111111111111",                       // identifiers
        "xB4111111111111111^SILVA/JOAO^2512101",                   // 'B' inside a token
        "CH36427776187414 ch30210422730829",                       // crypto-head serials
        "34191.79001 01043.510047 91020.150008 1 84410000002000",  // bank slip line
        "411111******1111 4111 11** **** 1111",                    // masked already
        "00 5A 60 00 30 00 39 26 34 10 31 02 12 17 46 84 00",      // BCD inside a longer run
        "3d 38 38 35 30 32 35 30 36 30 30 33 38 33 31 0d",         // ASCII digits in hex
        "00000010: a100 3000 0000 0005 3821 1217 1031 0269  ..0.....8!...1.i",  // xxd's words
        "Tel (11) 4111-1111 CEP 01310-100 2025-12-17",                          // short groups
        "4111 1111 1111 1112 4111-1111 1111-1112",                   // grouped, Luhn fails
        "4111111111111112=2512101000 ;4111111111111112=2512?",       // track, PAN fails Luhn
        "EC=1020304050 TERM=ABC12345 R$ 1.234,56 1,234,567,890.12",  // other numbers
    };
    for (const std::string& line : lines) expectMasked({line, line, 0, 0});
}

// A copy loop writes at once whatever cannot begin a number; the tail held
// back starts at the first digit of a joined number whose decision needs
// more: its next joint, or the track data that may follow it.
TEST(CardMask, HoldsBackOnlyWhatCouldStillBeginOne) {
    struct Case {
        std::string data;
        size_t ready;
    } cases[] = {
        {"texto sem numeros\r\n", 19},
        // Hex digits at the end may go on into a dump's bytes.
        {"hash a1b2c3", 5},
        {"valor 12.5", 6},
        {"ts=17659", 3},  // the run may grow
        {"pan 4111 1111 1111 1111", 4},
        {"pan 4111111111111111", 4},  // a letter or '.' may follow
        {"%B4111111111111111^SILVA/JOAO^2512", 2},
        {"2025-12-17 10", 0},
        {"pan 4111111111111111 aprovada", 4},
        // Digits that may still be a hex dump's bytes (letters may follow).
        {"99999994111111111111111000000", 0},
    };
    for (Case& c : cases) {
        CardMaskStream stream;
        std::string data = c.data;
        EXPECT_EQ(maskCardsInBuffer(stream, data.data(), data.size()), c.ready) << c.data;
        EXPECT_EQ(data, c.data);
    }
}

// One long text of every kind of line through buffers of many sizes.
TEST(CardMask, AnyBufferGivesTheSameCopy) {
    std::string text;
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        text += "2025-12-17 10:31:02.123 NSU=000123456789 valor=12,50 pan=4111 1111 1111 1111\r\n";
        expected +=
            "2025-12-17 10:31:02.123 NSU=000123456789 valor=12,50 pan=4111 11** **** 1111\r\n";
        text += "T2=;5555555555554444=2612101?\x00\x01 ts=1765967462123\r\n"s;
        expected += "T2=;555555**********=*******?\x00\x01 ts=1765967462123\r\n"s;
    }
    for (size_t capacity : {cardMaskMaxHeld + 1, cardMaskMaxHeld + 100, 2 * cardMaskMaxHeld}) {
        for (size_t read : {size_t{1}, size_t{7}, size_t{64}, capacity}) {
            const Masked masked = copyMasked(text, capacity, {read});
            ASSERT_EQ(masked.text, expected) << capacity << " " << read;
            EXPECT_EQ(masked.counts.numbers, 40u);
            EXPECT_EQ(masked.counts.tracks, 40u);
        }
    }
}

// A log copied while it was written may end inside a number: the digits a
// PAN's start could hold are masked from the seventh; a complete file's last
// number is judged as it is.
TEST(CardMask, MasksTheStartOfANumberAtACutEnd) {
    const struct {
        std::string input;
        std::string cut;
    } rows[] = {
        {"pan=411111111111111", "pan=411111*********"},      // 15 of 16 digits
        {"pan=411111111111", "pan=411111******"},            // 12
        {"pan=41111111111", "pan=411111*****"},              // 11
        {"pan=4111111", "pan=411111*"},                      // 7: the fewest
        {"5A 09 50 38 49 1", "5A 09 50 38 49 *"},            // half a dump's byte
        {"resp=4926\r\n    7161", "resp=4926\r\n    71**"},  // over an indented line
        {"pan=411111", "pan=411111"},                        // 6: no digit to hide
        {"pan 4111 1111 11", "pan 4111 11** **"},            // grouped
        {"4111111111\r\n", "4111111111\r\n"},                // a line end after it
        {"x 555555555555444", "x 555555*********"},          // Mastercard
        {"nsu 000123456789012", "nsu 000123456789012"},      // no issuer's prefix
        {"ts=1765967462123", "ts=1765967462123"},            // no issuer's prefix
        {"pan=4111111111111111", "pan=411111**********"},    // may go on to 19 digits
        {"DE035=33411111111111", "DE035=33411111******"},
        {"F002=164111111111", "F002=16411111****"},
        {"TAGS 9F3704A35443F65A08379320155488922", "TAGS 9F3704A35443F65A08379320*********"},
        {"5A094111111", "5A09411111*"},                            // an element's length and start
        {"ICC 571341111111111111", "ICC 5713411111********"},      // tag 57 and its length, glued
        {"EMV: 8202198057126448683", "EMV: 820219805712644868*"},  // after other elements
        {"trilha1=B4111111111111111", "trilha1=B411111**********"},  // track 1 cut after its PAN
        {"F004=164111111111",
         "F004=164111111111"},  // an amount's digits                // a track's length glued
        {"cartao 4111&#x20;1111&#x2", "cartao 4111&#x20;11**&#x2"},      // an encoded blank cut
        {"ID 6011\t3913\t2273\t8995\t", "ID 6011\t39**\t****\t****\t"},  // grouped
        {"x 4111111111111111111111", "x 4111111111111111111111"},        // longer than any PAN
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.input);
        const size_t size = row.input.size();
        EXPECT_EQ(copyMasked(row.input, size + 1, {size + 1}, CardStreamEnd::cut).text, row.cut);
        for (size_t split = 1; split < size; ++split)
            ASSERT_EQ(copyMasked(row.input, size + 1, {split, size}, CardStreamEnd::cut).text,
                      row.cut)
                << "split at " << split;
    }
    EXPECT_EQ(maskWhole("pan=411111111111111").text, "pan=411111111111111");
    EXPECT_EQ(copyMasked("pan=411111111111111", 100, {100}, CardStreamEnd::cut).counts.numbers, 1u);
}

TEST(CardIssuers, KnowsEachBrandsLengths) {
    EXPECT_TRUE(isIssuedCardNumber("4222222222222", 13));
    EXPECT_FALSE(isIssuedCardNumber("5555555555554444000", 19));  // Mastercard: 16 only
    EXPECT_FALSE(isIssuedCardNumber("2220990000000002", 16));     // before 2221
    EXPECT_FALSE(isIssuedCardNumber("2721000000000004", 16));     // after 2720
    EXPECT_FALSE(isIssuedCardNumber("1000000000000000009", 19));
    EXPECT_FALSE(isIssuedCardNumber("411111111111", 12));
    EXPECT_FALSE(isIssuedCardNumber("380000000000000", 15));  // Diners 38: 16 to 19
    EXPECT_TRUE(isIssuedCardNumber("3800000000000006", 16));
    EXPECT_TRUE(isCardNumberPrefix("411111", 6));
    EXPECT_FALSE(isCardNumberPrefix("41111", 5));
    EXPECT_FALSE(isCardNumberPrefix("000123", 6));
}

}  // namespace
