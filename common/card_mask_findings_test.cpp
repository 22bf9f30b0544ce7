// Inputs the masker's fuzz target once found breaking its properties
// (common/card_mask_properties.h), each as the target took it apart: the bytes
// before the planted PAN, the bytes after it, the copy loop's buffer and reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/card_mask_properties.h"

using namespace std::string_literals;

namespace {

// Turns a check's result into a string that EXPECT_EQ can compare with "". A string is needed on
// one side: with a plain pointer on both sides GoogleTest compares the addresses, not the
// characters, and two equal texts could count as different. With a string a failing row also
// prints the words of the broken property beside the expected "". The string holds its own copy,
// so the result no longer depends on how long the check's text lives.
std::string said(const char* failure) {
    // A null pointer stands for no failure and becomes "". It has to be tested before the
    // conversion, because building a std::string from a null pointer is undefined. A check that
    // returned a pointer to an empty text would look the same as one that returned null, so a
    // failure needs at least one character to be seen.
    return failure ? failure : "";
}

// One row of the table below. The rows are braced lists without field names, so they depend on the
// order of the fields here: before and after are both strings, and swapping them would still
// compile while planting the PAN between the wrong bytes. The bytes, the read sizes and the buffer
// belong together. Adding or dropping a single byte in a row moves the place where each later read
// cuts the text, and the row may then pass without reaching the case it was kept for.
struct Finding {
    // Decides the PAN's left edge: the masker looks back up to cardMaskLookBehind (256) bytes for
    // a field name, a glued letter or digit, or a dump line's offset. Empty means that the PAN is
    // the first thing in the stream. It must be a std::string made with the s suffix, since the
    // bytes include zeros: the row that begins \xff \xfe p \x00 would end after three bytes as a
    // plain C string. A literal is closed and reopened where a hex digit follows an escape,
    // because "\x00" "4" joined into one would read as the single escape \x004.
    std::string before;
    // Used twice: alone as a whole stream, and behind the planted PAN. Its first byte is glued to
    // the PAN's last digit, which matters to what the masker sees. In the row for a PAN inside an
    // access key, before ends in a lone 1 and after begins with 11, so the 13 digits 6759123456787
    // stand in the 16-digit run 1675912345678711. Where after is empty, the PAN ends the stream
    // and the row rests on the second check, as the first one is given no bytes.
    std::string after;
    // The part of the buffer beyond cardMaskMaxHeld, not the whole buffer: 153 means 8192 + 153 =
    // 8345 bytes. It must be at least 1, because maskCardsInBuffer promises progress only when it
    // is called with more than cardMaskMaxHeld bytes. The rows go from 1, the tightest buffer that
    // keeps this promise, to 300. As it is added to the constant, a row stays valid when the
    // constant changes. No row's own text reaches 8192 bytes, so each fits whole in such a buffer.
    size_t capacity;
    // How many bytes the copy loop's reads bring, which sets where the text is cut between two
    // calls of the masker. The sizes need not add up to the length of the text: one row has the
    // single size 2 for a text of well over a hundred bytes. An odd size can part the two bytes of
    // a UTF-16 character, and a size of 1 leaves the first call a lone byte to decide on. The
    // sizes in the table run from 1 to 300, and no list is empty or holds a zero.
    std::vector<size_t> reads;
    // Digits only, so a plain C string is enough here, and a literal outlives every use. The
    // number must pass the masker's own checks (13 to 19 digits, an issuer's prefix and length,
    // the Luhn digit), or there would be nothing to mask. For 4111111111111111 the doubled digits
    // give 8 + 7 * 2 = 22 and the others 8, and 30 is a multiple of ten. The rows use 13, 15, 16
    // and 19 digits, which by the rule of six and four leave 3, 5, 6 and 9 digits to mask:
    // 6759123456787 becomes 675912***6787.
    const char* pan;
};

// An EMV element's hex letters masked made "BFPAN=" read "**PAN=" on the
// masked copy: a field name before an EAN-13 that the first pass rightly kept.
// Then UTF-16LE text cut by other bytes, read otherwise through a copy loop
// than whole. The buffers are as large again as the masker may hold back (they were
// found when it held less).
const Finding findings[] = {
    {""s,
     "O\x82\xfc\x7f\x00\x00"
     "41110257134111111111111111110D2508411703251231BFPAN=412997"
     "2200334\x0d\x0a"
     "Chave 3527 31\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
     "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
     "6"
     "7 2326 8656 3551 0010 0000 123412319F\xb2"
     "701805111^p11111111111111111110D2"s,
     153,
     {30, 297, 285},
     "6759123456787"},

    {"11\x00\x00 \x00\xff\xff~\xfd"
     "14\x00"
     "4\x00"
     "4\x00"
     "4\x00 \x00"
     "4\x00"
     "1\x00"
     "1\x00"
     "\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1"
     "\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1"
     "\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1"
     "\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1"
     "\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1"
     "\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "2\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00 \x00\xff\xff~\xfdV\x09=\x1e"
     "1\x00"
     "1\x00"
     "1\x00"
     "1"
     "\x88\x00\x0d"
     "511\x00"
     "1\x00\x00 \x00\xff\xff~\xfd"
     "14\x00"
     "4\x00"
     "4\x00"
     "4\x00 \x00"
     "4\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "2\x00"
     "1\x00"
     "1"
     "\x00"
     "1\x00 \x00 \x00\xff\xff~\xfdV\x09=\x1e"
     "1\x00"
     "1\xf9"
     "f\x00"
     "1\x88\x00\x0d"
     "5"
     ""s,
     ""s,
     202,
     {234, 294},
     "378282246310005"},
    {""s,
     "\xa2\x82\xfc\x7f\x00\x00"
     "844813386O\xff\xff~\xfd\x94\x1fT!82224\x00"
     "4\x00 \x00"
     "4"
     "\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00\xfe\x7f\x00\x00\x00"
     "4\x00"
     "82224\x00"
     "4\x00"
     " \x00"
     "4\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1"
     "\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00\xfe\x7f\x00\x00\x00"
     "4\x00"
     "4"
     "\x00"
     "4\x00 \x00"
     "4\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 0\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00\xd9\xd9\xd9\xd9\xd9"
     "5"
     "555555555554444\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1"
     "\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00\xfe\x7f\x00\x00\x00"
     "4"
     "\x00"
     "4\x00"
     "4\x00 \x00"
     "4\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     " \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00\xd9\xd9\xd9\xd9"
     "\x00 \x00"
     "1\x00"
     "4\x00"
     "4\x00 \x00"
     "4\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00\xd9"
     "\xd9\xd9\xd9\xd9\xd9\xd9\xd9\xd9\xd9\xd9\xd9\xd9\xd9\xd9\xd9^\x00 \x00"
     "4\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00\xfe\x7f\x00\x00\x00"
     "4\x00"
     "4\x00"
     "4\x00 \x00"
     "4\x00"
     "1"
     "\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     " \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00\xd9\xd9\xd9\xd9\xd9\xd9X^25\x11{\x01\x00@`\x13\x00"
     "12\x00"
     "3-\xaf"
     "2 \x00 \x00"
     "1\x00"s,
     202,
     {277, 245},
     "378282246310005"},
    {"\xff\xfep\x00"
     "a\x00n\x00=\x00"
     "4\x00p\x00"
     "a\x00n\x00=\x00"
     "4\x00"
     "1\x00"
     "1\x00"
     "1"
     "\x00"
     "1\x00"
     "1\x00"
     "1\x00\x00p\x00"
     "a\x00n\x00=\x00\x90@\x02"
     "42222224\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00\x0d\x00\x0a\x00"
     "E\x00Vp\x00"
     "a\x00n\x00=\x00"
     "4\x00"
     "1\x00"
     "11\x00"
     "1"
     "\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00\x0d\x00\x0a\x00"
     "E\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00\x0d\x00\x0a\x00"
     "E\x00"
     "Vp\x00"
     "a\x00n\x00=\x00"
     "4\x00"
     "1\x00"
     "11\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1"
     "\x00"
     "1\x00"
     "1\x00\x0d\x00\x0a\x00"
     "E\x00"
     "4\x00"s,
     ""s,
     205,
     {2},
     "4111111111111111"},
    {"\xffp\x00"
     "a\x00\x00\xfen=\x00"
     "2\x00"
     "1\xfdV\xff\xff~\xfe\x17\x0e\xc0t\x00"
     "1\x00"
     "\x0d\x00\x0a\x00"
     "4\xff\x14\x00"
     "251214\x00"
     "4\x00"
     "4\x00"
     "4\x00 \x00"
     "4\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "2\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1"s,
     ""s,
     153,
     {14},
     "4111111111111111"},
    // Then what the fuzzer found in these rules' first runs:
    // a dump joint over a line of text
    {"EAN 4129972200334 CNPJ 36487603000107 PAN2319F\xb2"
     "7018057134111\xff\xff\xff"
     "11"
     "1111111111110D 5084117039F5A 11SILVA/JOAO0180571341111111123=4129972200334\x0d\x0a"
     "Chave 3527 3167 2326 8656 3551 0010 0000 1\x80\x10\x02\xfc\xfc\x7f\xef\x02\x01\x03"
     "%B4111111111111111^SILVA.JOAO^p256050\x01\x00\x00\x00\x00\x00\x00\x00"
     "5000000000"
     "\x3f\x1a\x1a\x1a\x1a\x1a\x1a\x1a\x1a\x1a\x1a\x1a\x1a\x1a\x1a\x1a\x0d\x0a;5555555\xa2"
     "55555442146=42101\x3f\x0d\x0a%B4111111111111112^SILVA/JOAO^12560505000000000\x3f\x0d"
     "\x0a;555555234 1000 0123 4566\x0d\x0aPAN4/111111111111%10D2508411"s,
     "7\x0a \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 41111055111111111111 4111.1111.1111.1111 4"
     "111  \x00\x00\x00\x00\x00\x00\x00\x84"
     "111"s,
     118,
     {298, 125},
     "378282246310005"},
    // a number kept, then masked by a later group
    {"\xff\xfep\x00"
     "a\x00n\x00=\x00 \x00"
     "3\x00"
     "1\x00"
     "1\x00"
     "1\x00\x00"
     "4\x00 \xff\xff"
     "\xff\xff\x00"
     "4\x00"
     "1\x00"
     "1\x00"
     "1\x00 B1\x00"
     "1\x00"
     "1\xf1\xf1\xf1\xf1\xf1\xf1"
     "\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1t\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1\xf1"
     "\xf1\xf1\xf1\xf1\xf1\xf1"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "CCCCCCCCCCCCCCCCCCCCCC"
     "C,CCCCCCCCC1\x00 \x00"
     "21  1111  1111NPJ 364876030001071\x00"
     "1\x00\x00 \x00\xff\xff"
     "~\x00\x00\x00\x00\x00\x00\x00o\xfd"
     "14\x00"
     "4\x00"
     "4\x00"
     "4\x00 \x00"
     "4\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1"
     "\x00"
     "1\x00 \x00\xff\xff~\xfdV\x09=qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq"
     "qqqq\x1e"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00\x0d\x00\x0a\x00"
     "4\x00"
     "14\x00"
     "4\x00"
     "4\x00"
     "\x19\x00"
     "4\x00"
     "4\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "2\x00"
     "1\x00"
     "1\x00"
     "1\x00 ======================================================"
     "=\x7f\x00\x00"
     "4111====="s,
     "==================''''================================\x00"s,
     9,
     {29},
     "378282246310005"},
    // a track masked before a company number
    {""s,
     "\xa2\x82\xfc\x7f\x00\x00"
     "8\xd9\xd9"
     "319F\xb2"
     "701\xc8 36487603000107 PAN=4129972"
     "200110D2501 1\xc8 36487603000107 PAN=4129972200110D25114 8656 3\xce"s,
     38,
     {37, 142},
     "6759123456787"},
    // the quick look past a dump's line end
    {"p\x10\x01\x01\x00"
     "202116PJ 34487B03828A2200\xd0\xd3"
     "0700107 PAN=41\xff\xffi\xff"
     "167 2326 8656 \xff\xff\xff\xff"
     "1)7 2326 8656 33\xce"
     "51 \x0a    040 10000 1234 1"
     "000  36487603000107 1000 014623 456P107603000107 PAN=41\xff\xff\xff\xf8\xff"
     "167 "
     "2326 8656 \xff\xff\xff\xff"
     "1)7 2326 8656 3\xce"
     "51 0010 0\x09\x09\x09\x09\x09\x09"
     "\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09"
     "\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09"
     "\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\xff\xff"
     "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x09\x09\x09\x09\x09\x09\x09"
     "\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09"s,
     ""s,
     141,
     {298},
     "378282246310005"},
    // the quick look through an encoded blank's digits
    {"p\x10\x01\x01\x00"
     "202111EAN -412\x3f"
     "90334 CNPJ 36487603000107 PAN=41&#32;26030"
     "00107 PAN=41&#32;29972200334\x0d"
     "C23h62\x0a 8656 3\xce\x3f"
     "1 0010 0000 1234 100"
     "0 064 8656 3\xce"
     "51 0010 00\x3f"
     "00 1234 1000  36487603000107 1000 0\xce"
     "51 001"
     "0 03\xce"
     "51 0010 0000 1234 1000  3648763 4;600 1234 109972200334\x0d"
     "C23h62\x0a"
     " 8656 3\xce\x3f"
     "1 0010 0000 1234 1000 064 8656 3\xce"
     "51 0010 00\x3f"
     "00 1234 10"
     "00  36487603000107 1000 0\xce"
     "51 0010 03\xce"
     "51 0010 0000 1234 1000  3648763 4;"
     "600 1"s,
     "234 1000 064 8656 3\xce"
     "51 0000 \x11"
     "234 1000 012"s,
     118,
     {145},
     "5078601870000127985"},
    // a PAN inside an access key
    {"p4111111111111111%\x8f#\xee\xff\x7f\x00\x00"
     "1 1111 1111 1111 111 4111 1111 4111 "
     "1"s,
     "11 14111 4111 1111 11111 111 41111 4111\xe8 1111 11111 111 1111 1555555555551 123"
     "41214111 4111\xe8 1111 11111 111 1111 155555555"s,
     297,
     {142, 122},
     "6759123456787"},
    // Hex views: a track element whose stated length reached into the next
    // line's digits and masked only their start; then BCD runs that a masked
    // copy showed shorter, ending or beginning at a masked digit.
    {"6=00ll00*\x00"
     "1\x00"
     "500111111111111111\x00\x00\x01"
     "170325\x01u\x06\x04Pa\x00\x00"
     "5"
     "11121 119F\x7f\x00\x00"
     "41110057134111111135250412345678000190550010000000011000000012"
     "D2511121 119F5A 119F12019F\xb2"
     "701-8057134111111111111111110D25084117\x0a\x00"s,
     "\xa2\x82\xfc\x7f\x00\x00"
     "4111005713.4111111111111111\x00\x00\x01"
     "1703\x18"
     "517130D%1"
     "1111111111111110D25084117\x0a\x00\x5c&\xa2\x82\xfc\x7f\x00\x00"
     "4111005713.41111111111"
     "1111\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
     "\x00\x00\x00"
     "00,573\x0c"
     "5531V\xf2\x04\x00\x00\x00"s,
     50,
     {60},
     "4111111111111111"},
    {"EAN 412997220033\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1"s,
     "\xa2\x82\xfc\x7f\x00\x00"
     "41110057134111111111111111110D25]08413\x00 \x00"
     "1\x00"
     "1"
     "\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x5c&\xa2\x82\xfc\x7f\x00\x00"
     "41110057"
     "134111111111111111110D25]08411703251231BF\xb2"
     "70180571v\x00\x00\x00\x00\x00\x00\x00"
     "349312\xb2"
     "1F701805713411111111\xd9\xd9\xd9\xd9\xd9\xd9\xd9\xd9^\x00 \x00"
     "3\x00"
     "1"
     "\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "11703251231BF\xb2"
     "70180571v"
     "\x00\x00\x00\x00\x00\x00\x00"
     "349312\xb2"
     "1F701805713411111111\xd9\xd9\xd9\xd9\xd9\xd9"
     "\xd9\xd9^\x00 \x00"
     "3\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "2\x00\x00\xff.\x00"
     "1111\xde\xdf"
     "\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf"
     "\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf"
     "\xdf\xdf\xdf\xdf\xdf\xdf\xdf"s,
     12,
     {1, 12, 12},
     "2204123456789015"},
    {""s,
     "\xa2\x82\xfc\x7f\x00\x00"
     "41110057134111111111111111110D25\x0a)\x11\x00Pa\x00\x00"
     "084"
     "117032512\x01\x00\x00\x00"
     "82246\xff\xff\xff\xff"
     "05712\x00"
     "9F\xb2"
     "01111\xa4"
     "1\xff"
     "\xfep11111111111111110D000000010542922807111\xa4"
     "1\xff\xfep111\xb2"
     "701\xc8\xfep1AN4 "
     "1\x93\x93\x93\x93\x93\x93\x93\x93\x93\x93\x93\x93\x93\x93\x93\x93\x93\x93\x93\x93 1111"
     "111111111110D000000010542922807111\xa4"
     "1\xff\xfep111\xb2"
     "701\xc8\xc7"
     "51\x12"
     "319F"
     "\xb2"
     "70180571341111111111111195204410D000000010542922807PAN=\x00\x00\x00\x00\x00\x00"
     "\x00\x10"
     "44487D25084117032512311\xa4"
     "1\xff\xfep111\xb2"
     "701\xc8\xc7"
     "51\x12"
     "319F"
     "\xb2"
     "70180571341111111111111195204410D0000000105429228079520\x00\x00\x00\x00\x00\x00"
     "\x00\x10"
     "44487D25084117019F\xb2"
     "70180571341_1111111111111111"s,
     11,
     {294, 169, 42, 269},
     "4111111111111111"},
    // After a card field name any split may make a PAN: the quick look
    // skipped what the reading masks, in one copy and not in another.
    {"EAN 41290334 CNPJ 36487603000107 PAN=4129972200J036\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0"
     "\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0"
     "487603000107 PAN=41     "
     "=                       \x0a                     29&722603000107 PA0003000107 PAN=2064"
     "986100J 36487603000107 PAN5412997220033\xfa\xfa"s,
     "\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xda\xfa\xb8\xb8\xb8"
     "429749?5>>>>>>>>>\xb2[4111111-CNPJ 3"
     "6487603000107 PAN=412997220    290334\x0d"
     "B23h62\x0a 8656 3\xce?1 0010\xfe\xff\xff"
     "\xff 0000 \x5c&701\xc8\xd7\xcc"
     "23 4566\x0d\x0aPAN41111NPJ 36\x1d"
     "4876031107 PAN11"
     "\x0d\x0aPAN4111111>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>\xb9>>>>>555555555"
     "44441111  1112  "s,
     210,
     {294},
     "378282246310005"},
    {"EAN 41290334 CNPJ 364\x00"
     "07 PAN=4129972200J036\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0"
     "\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0"
     "487603000107 PAN=41     =   "
     "                    \x0a                     2\xb9"
     "97\xdf"
     "20003000107 PAN=2064986100"
     "J 36487%20603000107 PA\x91"
     "541299\xd0\xcd\xcd\xcf\xcf\xcc\xcc\x05\xfa"s,
     "\xfa\xfa\xfa\xfa\xfa\xfa\xfa\xda\xfa\xb8\xb8\xb8"
     "429749?5>>\xbe>>>>>>\xb2[4107 PAN111"
     "111-CNPJ 36487603000107 PAN=4129972200334\x0d"
     "B23h62\x0a 8v56 1\xce?1 0010 0000 \x5c&"
     "701\xc8\xd7\xcc"
     "23 4566\x0d\x0aPAN41111NPJ 36\x1d"
     "4876031111\x0d\x0aPAN4111111>>>>>>"
     ">>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>:>>>>>\xe8>>>>>>\x80\xda\x11\x00Pa\x00\x00"
     "5444"
     "4\xeb"
     "111  1112  "s,
     210,
     {294},
     "378282246310005"},
    {"p\x10(.1255555%55555410:31:02.123 111 1111 ts=1765((((:02.123 NSU=000123456789 valor"
     "\x1d"
     "12.50 pan=41111 111 1111 1111 ts=1765(((\xe2(((((:02.123 NSU=004123456789((((((("
     "(\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
     "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
     "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
     "2.50 pan=411"
     "11 111 1111 1111 ts=1765(((\xe2(((((:02.123 NSU=000123456789((((((((((((4443 NSB1-12-1"
     "8 %10:31:0\xd4\xd1"
     "123 N11 1110 \x89\x8c=1765(((\xe2(("s,
     ""s,
     117,
     {81},
     "4111111111111111"},
    // A dump's line end took a grouped PAN's first group for the next line's
    // offset: an offset ends in a colon or two blanks.
    {"EAN 412997220033\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 \x00"
     "1\xbb\x00"
     "1\x00"
     "1\x00"
     "1"
     "%\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00\xd9\xd9\x00 \x00"
     "1\x00"
     "4\x00"
     "4\x00 \xff\x01"
     "\x00 \x00"
     "1\x00"
     "1\x00"
     "1\x00"
     "1 0010 001111PA.411112222VVVVVVVVVVVVVVVVVVVVVVVVVVVVV"
     "VVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVV00 12 31114000((((( 00                         "
     "   =          SILVA/JOAO\x0d\x0a"
     "4111 1111 1111 1111PA.411112\x12"
     "22VVVVVVVVVVVVVVRV"
     "VVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVV2r22222;EV41111111.11111172200334"
     "\x0d\x0a"
     "Chave 3527 31\x0c"
     "7 2\xcd\xcd\xc9\xdf\xc7\xc9\xca\xd2 35"s,
     "51 0010 00 123401 00 0123 4566\x0d\x0a"
     "4111 1111 11  1111  1111"s,
     174,
     {278, 277},
     "4111111111111111"},
    // BCD track data before a 'D' masked to 37 digits of a run that went on
    // over the next line: the rest of the run goes with it.
    {"6=00ll00*\x00"
     "1\x00"
     "500111111111111111\x00\x00\x01"
     "170325\x01u\x06\x04Pa\x00\x00"
     "5"
     "11121 119F\x7f\x00\x00"
     "41\xcf\xce\xcf\xcf\xca\xc8\xce\xd0"
     "41D%11111111105555555D250l"
     "00*\x00"
     "1\x00"
     "50011111111111p\x10\x01\x01"
     "4111111111111111.\x00\x00\x00"
     "00\xff\xfe"
     ":+314111 111 11110z]111 11\x00=00:+311 11110z]1\x00\x00\x00\x00\x00\x00&\xa2\x82\xfc"
     "\x7f\x00\x00"
     "4111005713.4111111111111111110D25084117\x0a\x00"s,
     "\xa2\x82\xfc\x7f\x00\x00"
     "411111\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
     "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
     "00,573\x0c"
     "5531V\xf2\x04\x00\x00\x00\x00;"
     "\x00\x00"
     "184117\x0a\x00\x5c&\xa2\x82\xfc\x7f\x00\x00"
     "4111005713.4;111111111111102321"
     "D25084117\x0a\x00\x5c&\xa2\x82\xfc\x7f\x00\x00"
     "411111\x00\x00\x00\x00\x00\x00\x00\x00"
     "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf"
     "\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf"
     "\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\xdf\x00\x00\x00\x00\x00"
     "00,573\x0c"
     "5531V\xf2\x04"
     "\x00\x00\x00"s,
     58,
     {55},
     "4111111111111111"},
    // A stated length's value ran from one glued hex token into the next and
    // masked the start of a PAN there: glued tokens are values of their own.
    {"9F534111111111111\x15"
     "1D1*1021111111111111111110D5555555555554444E\x00"
     "B841170325123"
     "71\xb2"
     "0F12371\xb2"
     "41111111111111110FB18057134123"s,
     "\xa2"
     "1(11\x11"
     "1.110D21111\x00"
     "111\x00\x00"
     "a0\x00\x0d\xcd\x80"
     "638F\xb2"
     "7011111"
     "\x15"
     "1D1*1021111111111111111110D5555555555554444E\x00"
     "B84117032512371\xb2"
     "0F12371"
     "\xb2"
     "0FB18057134123\x5c&\xa2"
     "1(11\x11"
     "1.110D21111\x00"
     "111\x00\x00"
     "a0\x00\x0d\xcd"
     "\x80"
     "319F\xb2"
     "7018&\x00\x00\x00\x00\x00"
     "2\x00\x80"
     "3\xb2"
     "F891071&\x00\x00\x00\x00"
     "\x00"
     "2\x00\x00\x00\x00"
     "18&\x00\x00\x00\x00\x00"
     "2\x00\x80"
     "319F\xb2"
     "7018&\x00\x00"
     "\x00\x00\x00"
     "2\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
     "19F\xb2"
     "7"s,
     300,
     {45, 238},
     "4111111111111111"},
    // A token read as a view's byte only when a blank followed it: the masked
    // track after it made it one on the masked copy.
    {"6310005571P5\x19"
     "f\xff\x7f\x00\x00"
     "3411111151163100035P5\x19"
     "f\xff\x7f\x00\x00"
     "341"
     "111115116310005571P5\x19"
     "f\xff\x7f\x00\x00"
     "34&#32;151111111111\xb0"
     "D 51'\x00\x00HHH"
     "\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7"
     "\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7"
     "\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7"
     "\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7"
     "\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7"
     "4111111111111111-----------2512-----"
     "----------------------------------------------------B---------------------------------"
     "-\xd3\xd8------------\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7\xc7HHK^X"
     "^111112111111111\xff:B5078601870000123992^zX^1"s,
     "16362970000457013111 B5078601870000123992^X1^1111"s,
     93,
     {50, 199},
     "2204123456789015"},
    // An element's value ran from spaced bytes into the next line's glued
    // token; then a line's offset read as bytes once its first byte was masked.
    {"\xff\xff\xff 9f 02 5a 08 41 1\x11  11 11\x0a"
     "0008  11 11 1\xce\xce\xd8\xd2"
     "08111\x00"
     "G\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xce\x08\x0d\x00\x08\xff\xff\xff"
     "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff+\xff\xff\xff\xff\xff"
     "\xffp\x00\x00"
     "4\x00\x00"
     "1 1\x00 \x00tlv=9F 27 01 80   \xc3\xc3 '58 0a 41 11  11 11"
     "\x0a"
     "00\xb0  9f 02 5a 08 41 11  11 15\x0a"
     "0008  "s,
     " 11 11\x18"
     "11 57 10\xc3\xc3\xc3\xc3\xc3\xc3+\xc3\xc3\xc3 4\x8a 11 11 11 11 11 11 11 5"
     "F 24 03 2\xff\x06\xbf\xd4"
     "5 11 31\x0d\x0a"
     "000058 0a 41 11  11 11\x0a"
     "0008  11 11 11"
     " 11.57 10 60 62  9f 0!2 5a 08 41 11  11b\xff 9    \xc3\xc3 '58 0a 41 11  11 11\x0a"
     "00"
     "\xb0  9f 02 5a 08 41 11  11 11\x0a"
     "0008  \x5c"
     "1 11 11\x18"
     "11 57 10 60 62 82 11 92 3"
     ".6 92 32\x82 d3 40\x0d\x0a\x00\x00"s,
     9,
     {1},
     "4111111111111111"},
    {"\xff\xff\xff 9f 0!2 5\x00\x00\x00\x00\x00\x00\x00\x00\x00"
     "a 08 41 11  11 11\x0a"
     "00 %"
     "10:30:02.12\x00\x0a                             \x00\x00"
     "8222.\x00\xff\xff 9f 0!2 5i "
     "08 41 11  11 11\x0a"
     "00 %10:3020:21.\x00\x0a                             2512\x00\x00"
     "8221.\x00\x00\x00\x00"
     "0\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
     "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
     "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
     "8  1"
     "0 11 0005084117032512319F\xb2"
     "7\x1b"
     "1\xc8\xc7"
     "5701805713411111111 80 5A 08 08111"
     "\x00\x07\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3"
     "111\x00\xc3\xc3"
     "\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3\xc3"
     "\xc3\xc3\x0a   \xe0\xc3\xc3 5a 08 41 11 11  11\x0a"
     "0008  11 11 11 11&"s,
     "57 10 60 62 82 11 92 26 1\x0a"
     "0008  11 11 36487603000107 62 82 11 92 26 92\x00"
     "4\x00"
     "1 !3 40\x0d\x0a\x00\x00"s,
     9,
     {1},
     "4111111111111111"},
    // A line too long for one piece of a view went on at a token of its own,
    // taken as a new line's: an element's value ran into it.
    {"p\x10\x01\x01\x00"
     "21]25-02 117F5A08411403782822463178282246310005 117F5A0841140378282"
     "2463178282246117F5A08411403782822463178282246310005 117F5A084114037828"s,
     ""s,
     118,
     {257, 30, 211, 163},
     "6362970000457013"},
    // A BCD length deep in its run read as one once masked digits before it
    // ended the run on the masked copy.
    {"9F5A410005571.34111111111111111110D00841140\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2"
     "\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2"
     "\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2"
     "\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\x0e\x00\x00\x00\x00\x00 \x00"
     "1\x00"
     "1\x00\xb2"
     "70180"
     "57134111111-111111111251225084117032512320F\xb2"
     "7\x1b"
     "1\xc8\xc7"
     "5713411111111111111"
     "1110D2511\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2"
     "\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2"
     "3\xc9"
     "\xc7"
     "282246310\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2\xe2"
     "\xe2\xe2\xe2\xe2\xe2\xe2\x0e\x00\x00\x00\x00\x00 \x00"
     "1/JOAO133\x08\x00"
     "456787) 1"
     "\xcf"
     "46&2#x20v@64876030006&#x2000000010: v\x00\xfe"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 \xef"
     "07\x0d\x0a"
     "aaaaaa00123'56787 25121\xcf"
     "46&#x20v\x00\xfe"
     "1\x00"
     "1\x00"
     "1\x00"
     "1\x00 "
     "\x00"
     "1\x00"
     "9"s,
     "F5A08411111111111111163555555551111111110D\x0e\x00\x00\x00\x00mkn\xe1\xff\x7f\x00\x00"
     "\xc9\xc9"
     "F\x0d\x0a"
     "110e\x00\xff\xfc"
     "D"s,
     174,
     {245, 154, 232},
     "6759123456787"},
    // A number after a dump line's bytes and two blanks, taken for its ASCII
    // column: a masked track's byte masked one of its digits there.
    {"pP\x01\x01\x00"
     "202511\xf3\xf3\xf3\xf3\xf3\xf3\xf3\xf3\xf3\xf3\xf3\xf3\xf3\xf3\xf3\xf3"
     "\xf3\xf3\xf3\xf3\xf3\xf3\xf3\xf3\xf3\xf3\xf3\xf3\xf3\xf3\xf3\xf3.0\x00\x00\x00\x09\x00"
     "\x00*\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
     "4\x00"
     "0\xff"
     "1\xf9\xf9\xf9\xf9"
     "\xf9\xf9\xf9\xf9\xf9\xf9\xf9\xf9\xf9\xf9\xf9\xf9\xf9\xf9\xf9\xf9\x00"
     "7\xce\xc8\xdf"
     "\xce"
     "0:31:02.\x11"
     "23102511\xf3\xf3\xf3\xf3\xf3\xf3\xf3\xf3\xf3\xf3\xf3"
     "1 11 11\x91"
     "57 10 60 62 82 11 \xc6\xcd 26 92 32 d3 40\x0d\x0a"
     "030008  11 11 11 163629700004570131"
     " 57 10 60 62 82 1197 92 26 93 32 d3 40\x0d\x0a"
     "03143373700000001\x09\x00\x00*\x00\x00"
     "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
     "4\x00"
     "0\xff"
     "1\xf9\xf9\xf9\xf9\xf9\xf9\xf9"
     "\xf9\xf9\xf9\xf9\xf9\xf9\xf9\xf9\xf9\xf9\xf9\xf9\xf9\x00"
     "7\xce\xc8\xdf\xce"
     "0:31:02."
     "\x11"
     "2311 11 11\x91"
     "57 10 60 62 82 11 92 26 92 32 d3 40\x0d\x0a"
     "030008  11 11 11 16"
     "3629700004570131 "s,
     "\xa2\xa2\xa2\xa2\xa2\xa2"
     "57 10 60 62 82 11 90008  11 11 11 11 57 10 60 62 82 11 92 26"
     " 92 32 d NSU=00"s,
     257,
     {2},
     "378282246310005"},
    // A token longer than a line's room read as hex though a letter was glued
    // to its end: a masked track made one so on the masked copy.
    {"\x90@\x02\xff\xfeG5021111^1X^1WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW1110786018700"
     "00123992^1111\x00 \x00"
     "1\x00"
     "1\x00"
     "1^X^211\x00"
     "1"s,
     "\xa2\x82"
     "0000123992^X^11111B5078601870000123992^1111\x00 \x00"
     "1\x00"
     "1\x00"
     "1^X^211"
     "\x00"
     "1\x5c&\xa2\x82\xfc\x7f\x00"
     "B5078601870000123992^X^111112111111111\xff\xf6"
     "B507"
     "8601870000123992^XOOOOOOOOOOOOOOOOOOO^11111B5078601870000123992?X^1111 111\x00\xae\x00"
     " \x00"
     "1000123992^X/1601870000123992^1111\x00 \x00"
     "1\x00"
     "1\x00"
     "12^1992^X^211^X/^211"
     "  |.&..|1111^1X^\xd8"
     "2^1992^X^212^1992^X^21111111\xff\xfe"s,
     117,
     {37},
     "6362970000457013"},
    // A masked track's separators turned into '*' glued what stood beside it
    // into one run of hex digits on the masked copy, read from other nibbles.
    {"B5018700123992^X^111188B5078601870000123"s, ""s, 1, {300}, "4111111111111111"},
    {"B50786018700123992^X^1111c101439009370555555"s, ""s, 1, {300}, "4111111111111111"},
};

// Runs each row through two checks: its after bytes alone as a stream, then the same bytes with
// before and the PAN in front. The checks come from the header that states the masker's
// properties, so a row added to the table is tested without any change here. Both results are
// compared with EXPECT_EQ, not ASSERT_EQ: a failure in one row or one check still lets the others
// run, which shows whether a change to the masker broke a single rule or several.
TEST(CardMaskFindings, KeepEveryPropertyOfAMaskedCopy) {
    // The rows do not depend on each other and nothing declared in the loop outlives its turn, so
    // their order is free. Not every row is about cuts. The last two have a read size of 300 and
    // far shorter texts: the first of them is 40 bytes before a 16-digit PAN, 56 in all, so one
    // read can take it whole. What such a row guards is the reading of the masked copy, where a
    // '*' put in place of a separator can join what stood on both sides of it.
    for (const Finding& finding : findings) {
        // Names the row in the message of either check, as the table has no names or numbers. It
        // has to stand inside the loop and before both checks, since a trace lasts until the end
        // of its scope. PrintToString writes unprintable bytes as escapes and, being given a
        // std::string, goes on past zero bytes. The bar marks where the PAN is planted, but it is
        // not unique: one row has bars of its own in after. The PAN, the buffer and the reads are
        // not in the message and must be looked up in the matching row.
        SCOPED_TRACE(::testing::PrintToString(finding.before + "|" + finding.after));
        // Declared inside the loop so that each row hands the first check a new one, with nothing
        // left in it from the row before. The second check does not receive it.
        cardmaskcheck::Masked masked;
        // The stream here starts at after's first byte, with no PAN and nothing to look back at.
        // The first row shows what is at stake. Its 4129972200334 passes both the EAN-13 check
        // digit and Luhn, so only a card field name before it settles what it is. In "BFPAN=" the
        // F is glued to the three-letter name, so endsWithName refuses it and the number may stay
        // whole. Once the hex letters are masked the text reads "**PAN=", and unless '*' glues as
        // a letter does, a second pass would find the name and mask the number.
        EXPECT_EQ(said(cardmaskcheck::checkCopy(finding.after, cardMaskMaxHeld + finding.capacity,
                                                finding.reads, &masked)),
                  "");
        // The same buffer and read sizes now meet a longer text, so the cuts fall elsewhere in
        // after. In the first row before is empty and the PAN has 13 digits: with these in front
        // as they stand, a read of 30 bytes reaches only 17 bytes into after, where the check
        // above would have had all 30. The left edge of after changes too, since its first letter
        // O now follows a digit. A letter glued behind a PAN does not keep it from being masked. A
        // row can therefore pass one of the two checks and fail the other, and both are needed.
        EXPECT_EQ(
            said(cardmaskcheck::checkPlanted(finding.before, finding.pan, finding.after,
                                             cardMaskMaxHeld + finding.capacity, finding.reads)),
            "");
    }
}

}  // namespace
