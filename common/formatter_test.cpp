/*
 * Checks the text formatter against tables of formats, arguments and expected output. Each table
 * row holds its arguments as tagged values; runCases hands them to callFormatText, which rebuilds
 * a real variadic call, and then checks the returned length, the terminator, the text and the
 * guard bytes behind the buffer. The later tests call the digit helpers and fitField directly, and
 * pass formatTextArgs a list that is already started. Rows keep only pointers to their texts, so
 * the long generated ones come from textOf, which stores them until the program ends.
 */
#include "common/formatter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// One formatter argument of the table: passed to formatText as int ("d",
// "i", "c"), unsigned ("u", "x", "X") or const char* ("s").
struct Arg {
    // Tells which one of the three values below is set. The constructors are implicit, so the type
    // of a literal in a row picks the kind: 42 becomes Int, 255u Unsigned and "ab" Text.
    enum Kind { Int, Unsigned, Text } kind;
    int i = 0;
    unsigned u = 0;
    const char* s = nullptr;
    Arg(int value) : kind(Int), i(value) {}
    Arg(unsigned value) : kind(Unsigned), u(value) {}
    Arg(const char* value) : kind(Text), s(value) {}
    // Only the pointer is kept, so the string must outlive the row. A temporary string would leave
    // it dangling before the formatter reads it.
    Arg(const std::string& value) : kind(Text), s(value.c_str()) {}
};

// Calls formatText with the table's arguments as a real variadic call.
template <typename... Passed>
int callFormatText(char* output, size_t capacity, const char* format, const Arg* args, size_t count,
                   Passed... passed) {
    // Every step of this recursion moves one argument from the run-time array into the
    // compile-time pack. The compiler instantiates all three branches whatever count is, so
    // without this bound it would never stop; with it there are 1 + 3 + 9 + 27 = 40
    // instantiations.
    if constexpr (sizeof...(Passed) < 3) {
        if (count != 0) {
            switch (args->kind) {
                case Arg::Int:
                    // The new value goes behind passed, which keeps the order of the row: {"ab",
                    // 12345, "x"} reaches the formatter as const char*, int, const char*.
                    return callFormatText(output, capacity, format, args + 1, count - 1, passed...,
                                          args->i);
                case Arg::Unsigned:
                    return callFormatText(output, capacity, format, args + 1, count - 1, passed...,
                                          args->u);
                case Arg::Text:
                    return callFormatText(output, capacity, format, args + 1, count - 1, passed...,
                                          args->s);
            }
        }
    }
    // A row with a fourth argument ends up here with count still above 0. The failure is recorded,
    // and the call below still runs with the first three.
    EXPECT_EQ(count, 0u) << "the table passes at most 3 arguments";
    // The table's formats reach the formatter as data, odd ones on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    return formatText(output, capacity, format, passed...);
#pragma GCC diagnostic pop
}

// The capacity counts the terminator, while expectedReturn is the length of the text really
// stored, without it: "abcdef" with capacity 4 gives "abc" and 3.
struct FormatCase {
    const char* format;
    std::vector<Arg> args;
    size_t capacity;
    std::string expected;
    int expectedReturn;
};

// It differs from the '#' that fills the capacity itself, so leftover filling and guard can be
// told apart in a failure.
constexpr char guard = '\x5A';
// Buffers are this much larger than the capacity the formatter is told, so a short overrun lands
// in memory the test owns and can inspect.
constexpr size_t guardBytes = 16;

// The ASSERT macros return from the function they stand in, so it must be void, and a missing
// terminator or a damaged guard ends the whole table. A wrong length or text is only recorded, and
// the next row still runs.
void runCases(const std::vector<FormatCase>& cases) {
    for (const FormatCase& c : cases) {
        // All rows fail at the same source lines, so the trace is what names the row in a message.
        SCOPED_TRACE(std::string("format \"") + c.format + "\" capacity " +
                     std::to_string(c.capacity));
        // Filled with garbage: the formatter must empty it first. Guard bytes
        // after the capacity show that nothing is written past it.
        std::vector<char> output(c.capacity + guardBytes, guard);
        std::memset(output.data(), '#', c.capacity);
        const int result =
            callFormatText(output.data(), c.capacity, c.format, c.args.data(), c.args.size());
        EXPECT_EQ(result, c.expectedReturn);
        // The search is bounded by the capacity, so an unterminated output is reported before
        // anything reads on past it. A row therefore needs a capacity of at least 1; zero has its
        // own test below.
        const void* terminator = std::memchr(output.data(), '\0', c.capacity);
        ASSERT_NE(terminator, nullptr) << "output not terminated inside its capacity";
        const size_t length = static_cast<const char*>(terminator) - output.data();
        EXPECT_EQ(std::string(output.data(), length), c.expected);
        for (size_t i = c.capacity; i < output.size(); ++i) {
            ASSERT_EQ(output[i], guard) << "written past the capacity at " << i;
        }
    }
}

// A text of `length` copies of c that lives as long as the test program.
const std::string& textOf(size_t length, char c = 'a') {
    static std::deque<std::string> texts;  // a deque keeps its elements in place
    for (const std::string& t : texts) {
        // Comparing the first character is enough, as each stored text repeats a single one. Rows
        // that ask for the same length and character share one string.
        if (t.size() == length && t[0] == c) return t;
    }
    return texts.emplace_back(length, c);
}

std::string blanks(size_t n) {
    return std::string(n, ' ');
}

// The documented formatting examples, in order.
TEST(FormatText, DocumentedExamples) {
    // Padding goes around the finished number, sign included, which explains the odd-looking rows:
    // -42 in "%05d" becomes "00-42", and 7 in "%-03d" gets its zeros on the right as "700". In
    // "50% off" no conversion letter follows the percent sign, so the rest of the format is
    // swallowed and "50" remains. A text of 5120 characters or more counts as empty, but its field
    // is still padded.
    runCases({
        {"%s\\Log", {"C:\\A"}, 260, "C:\\A\\Log", 8},
        {"%5s", {"ab"}, 260, "   ab", 5},
        {"%-5s", {"ab"}, 260, "ab   ", 5},
        {"%2.2s", {"abc"}, 260, "ab", 2},
        {"%2.2s", {"a"}, 260, " a", 2},
        {"%02.2s", {"5"}, 260, "05", 2},
        {"%.3s", {"abcdef"}, 260, "abcdef", 6},
        {"%05d", {42}, 260, "00042", 5},
        {"%05d", {-42}, 260, "00-42", 5},
        {"%-03d", {7}, 260, "700", 3},
        {"%.4d", {16}, 260, "0016", 4},
        {"%.2d", {5}, 260, "05", 2},
        {"%d", {0}, 260, "0", 1},
        {"%.0d", {0}, 260, "0", 1},
        {"%+d", {5}, 260, "+5", 2},
        {"%+d", {-5}, 260, "-5", 2},
        {"%d", {INT32_MIN}, 260, "-2147483648", 11},
        {"%x", {255u}, 260, "ff", 2},
        {"%X", {255u}, 260, "FF", 2},
        {"%04X", {255u}, 260, "00FF", 4},
        {"%x", {0u}, 260, "0", 1},
        {"%u", {4294967295u}, 260, "4294967295", 10},
        {"%lu", {4294967295u}, 260, "4294967295", 10},
        {"%c", {65}, 260, "A", 1},
        {"100%%", {}, 260, "100%", 4},
        {"%5%", {}, 260, "%", 1},
        {"50% off", {}, 260, "50", 2},
        {"A% sB", {"x"}, 260, "AxB", 3},
        {"%.10d", {7}, 260, "0000000007", 10},
        {"abcdef", {}, 4, "abc", 3},
        {"%s", {"abcdef"}, 4, "abc", 3},
        {"", {}, 1, "", 0},
        {"abcdef", {}, 1, "", 0},
        {"%s", {"abcdef"}, 1, "", 0},
        {"%d", {42}, 1, "", 0},
        {"%5%", {}, 1, "", 0},
        {"%s", {textOf(5120)}, 260, "", 0},
        {"%s", {textOf(6000)}, 260, "", 0},
        {"%4s", {textOf(5120)}, 260, "    ", 4},
        {"%-4s", {textOf(5120)}, 260, "    ", 4},
        {"%04s", {textOf(6000)}, 260, "0000", 4},
    });
}

// The rows pin down how flags, width and precision combine. For numbers the precision sets the
// least count of digits and leaves the sign out: -42 in "%-5.3d" first becomes "-042" and is then
// padded to "-042 ". For "s" and "x" the precision cuts instead, and for "x" only if there is a
// width: 255 gives " f" in "%2.1x" but "ff" in "%.1x".
TEST(FormatText, DirectiveParsing) {
    runCases({
        {"", {}, 260, "", 0},
        {"plain", {}, 260, "plain", 5},
        {"%", {}, 260, "", 0},
        {"ab%", {}, 260, "ab", 2},
        {"ab%-5", {}, 260, "ab", 2},
        {"%d%%", {12}, 260, "12%", 3},
        {"%s-%s.%s", {"a", "b", "c"}, 260, "a-b.c", 5},
        {"%ld", {-3}, 260, "-3", 2},
        {"%i", {-3}, 260, "-3", 2},
        {"%q5d", {42}, 260, "   42", 5},   // unknown characters are skipped
        {"%0 5d", {42}, 260, "   42", 5},  // a blank sets the pad back to blank
        {"% 05d", {42}, 260, "00042", 5},
        {"%00005d", {42}, 260, "00042", 5},         // zeros before any width digit are the flag
        {"%10d", {42}, 260, blanks(8) + "42", 10},  // a zero after a width digit is a digit
        {"%05.3d", {42}, 260, "00042", 5},
        {"%5.3d", {42}, 260, "  042", 5},
        {"%-5.3d", {-42}, 260, "-042 ", 5},
        {"%+05d", {42}, 260, "00+42", 5},
        {"%+.3d", {0}, 260, "+000", 4},
        {"%+u", {5u}, 260, "5", 1},  // plus has no effect on "u"
        {"%.3u", {7u}, 260, "007", 3},
        {"%-4u", {7u}, 260, "7   ", 4},
        {"%2.2d", {5}, 260, "05", 2},
        {"%2.2d", {123}, 260, "123", 3},    // the precision never cuts numbers
        {"%1d", {12345}, 260, "12345", 5},  // the width never cuts
        {"%d", {INT32_MAX}, 260, "2147483647", 10},
        {"%.12d", {INT32_MIN}, 260, "-002147483648", 13},
        {"%x", {0xDEADBEEFu}, 260, "deadbeef", 8},
        {"%X", {0x0A0B0C0Du}, 260, "A0B0C0D", 7},
        {"%-4x", {10u}, 260, "a   ", 4},
        {"%-04x", {10u}, 260, "a000", 4},
        {"%2.1x", {255u}, 260, " f", 2},  // x is cut to min(precision, width)
        {"%1.1x", {255u}, 260, "f", 1},
        {"%.1x", {255u}, 260, "ff", 2},
        {"%3c", {66}, 260, "  B", 3},
        {"%-3c", {66}, 260, "B  ", 3},
        {"%c", {0x141}, 260, "A", 1},  // the low byte of the argument
        {"%c|", {0}, 260, "|", 1},     // a zero character is an empty text
        {"%3c|", {0}, 260, "   |", 4},
        {"%5.3s", {"abcdef"}, 260, "  abc", 5},
        {"%3.5s", {"abcdef"}, 260, "abc", 3},  // the maximum is min(precision, width)
        {"%6.3s", {"abcdef"}, 260, "   abc", 6},
        {"%-6.3s", {"abcdef"}, 260, "abc   ", 6},
        {"%s", {""}, 260, "", 0},
        {"%3s", {""}, 260, "   ", 3},
        {"%s", {textOf(5119)}, 6000, textOf(5119), 5119},
        {"%.4d", {2016}, 260, "2016", 4},
        {"%2.2d%2.2d%2.2d", {16, 11, 18}, 260, "161118", 6},
    });
}

// Once the capacity is used up the rest is dropped, and the return value counts what was kept.
// With capacity 6, "%s%d%s" stores "ab", then the "123" of 12345 that still fits, and nothing of
// "x". Padding uses up room like any other text: "%5d" with capacity 3 leaves two blanks and no
// digit.
TEST(FormatText, FullOutput) {
    runCases({
        {"abc", {}, 4, "abc", 3},
        {"abcd", {}, 4, "abc", 3},
        {"ab%sX", {"cd"}, 3, "ab", 2},  // the conversion appends nothing, X ends it
        {"ab%s", {"cdef"}, 4, "abc", 3},
        {"%s%s", {"abc", "def"}, 4, "abc", 3},
        {"%s%d%s", {"ab", 12345, "x"}, 6, "ab123", 5},
        {"%5d", {1}, 3, "  ", 2},
        {"%s%%", {"abc"}, 4, "abc", 3},
        {"a%%", {}, 2, "a", 1},
        {"%s", {"abc"}, 2, "a", 1},
        {"x%d", {5}, 2, "x", 1},
    });
}

// Left to the implementer: widths of 5120 or more are clamped to 5119 and
// minimum digit counts above 18 to 18.
TEST(FormatText, ClampsOversizedDirectives) {
    // The limits hold for the number read from the directive, so the long run of nines must end at
    // the limit and not wrap around. The width covers the whole field: "%-6000d|" gives one digit
    // and 5118 blanks, and the bar makes 5120. The sign comes on top of the 18 digits, hence a
    // length of 19 for "%.30d" with -7. The "%6000.6000s" row passes 5119 characters, the longest
    // text that is not taken as empty.
    runCases({
        {"%5119s", {"ab"}, 6000, blanks(5117) + "ab", 5119},
        {"%5120s", {"ab"}, 6000, blanks(5117) + "ab", 5119},
        {"%6000s", {"ab"}, 6000, blanks(5117) + "ab", 5119},
        {"%-6000d|", {5}, 6000, std::string("5").append(5118, ' ').append("|"), 5120},
        {"%099999999999999999999d", {-5}, 6000, std::string(5117, '0') + "-5", 5119},
        {"%6000.6000s", {textOf(5119, 'b')}, 6000, textOf(5119, 'b'), 5119},
        {"%6000s", {"ab"}, 100, blanks(99), 99},
        {"%6000s", {textOf(6000)}, 6000, blanks(5119), 5119},
        {"%.18d", {7}, 260, "000000000000000007", 18},
        {"%.19d", {7}, 260, "000000000000000007", 18},
        {"%.30d", {-7}, 260, "-000000000000000007", 19},
        {"%+.99999999999999d", {7}, 260, "+000000000000000007", 19},
        {"%.30d", {INT32_MIN}, 260, "-000000002147483648", 19},
        {"%.30u", {4294967295u}, 260, "000000004294967295", 18},
        {"%25.30u", {1u}, 260, "       000000000000000001", 25},
        {"%.100x", {255u}, 260, "ff", 2},
    });
}

// No room even for a terminator: nothing is written.
TEST(FormatText, CapacityZeroWritesNothing) {
    std::vector<char> output(guardBytes, guard);
    // The arguments would produce text if there were room, so the 0 comes from the capacity alone.
    EXPECT_EQ(formatText(output.data(), 0, "ab%s%d", "cd", 5), 0);
    // The third argument is the capacity. The buffer's address comes back even when nothing could
    // be stored in it.
    EXPECT_EQ(fitField(output.data(), 3, 0, "x", 0, false, ' '), output.data());
    for (char c : output) ASSERT_EQ(c, guard);
}

TEST(FormatTextArgs, TakesAStartedList) {
    // A lambda without captures can take an ellipsis, which gives the test a va_list made by
    // va_start, as a variadic caller would have. The list belongs to the lambda, so va_end stands
    // here after the formatter has returned.
    auto call = [](char* output, size_t capacity, const char* format, ...) {
        va_list arguments;
        va_start(arguments, format);
        // The caller's format, passed on as the list is.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        const int length = formatTextArgs(output, capacity, format, arguments);
#pragma GCC diagnostic pop
        va_end(arguments);
        return length;
    };
    char output[260];
    // The length adds up as "Log" 3, the backslash 1, "07" 2, "Z" 1, "10" 2 and "a" 1, in all 10.
    // The conversions read different types, so taking one with the wrong type or out of order
    // would spoil the text.
    EXPECT_EQ(call(output, sizeof output, "%s\\%2.2d%c%u%x", "Log", 7, 'Z', 10u, 10u), 10);
    EXPECT_STREQ(output, "Log\\07Z10a");
}

// Hexadecimal text has no prefix and no leading zeros, yet zero still gives one digit. The flag
// switches the letters to uppercase.
TEST(Digits, Hex) {
    EXPECT_STREQ(hexDigits(0, false), "0");
    EXPECT_STREQ(hexDigits(0, true), "0");
    EXPECT_STREQ(hexDigits(0xabcdef12u, false), "abcdef12");
    EXPECT_STREQ(hexDigits(0xabcdef12u, true), "ABCDEF12");
    EXPECT_STREQ(hexDigits(0xFFFFFFFFu, true), "FFFFFFFF");
    EXPECT_STREQ(hexDigits(0x10u, false), "10");
}

// The second argument is the least number of digits, not of characters: -42 with 5 gives "-00042",
// six characters long. Zero takes a plus like a positive number.
TEST(Digits, Signed) {
    EXPECT_STREQ(signedDigits(0, 0, false), "0");
    EXPECT_STREQ(signedDigits(0, 0, true), "+0");
    EXPECT_STREQ(signedDigits(-1, 0, true), "-1");
    EXPECT_STREQ(signedDigits(42, 5, false), "00042");
    EXPECT_STREQ(signedDigits(-42, 5, false), "-00042");
    EXPECT_STREQ(signedDigits(INT32_MAX, 0, true), "+2147483647");
    // The magnitude 2147483648 does not fit in an int32_t, so this value breaks any conversion
    // that simply negates its argument.
    EXPECT_STREQ(signedDigits(INT32_MIN, 0, false), "-2147483648");
    EXPECT_STREQ(signedDigits(INT32_MIN, 18, false), "-000000002147483648");
    EXPECT_STREQ(signedDigits(INT32_MIN, 1000, true), "-000000002147483648");
    // The largest unsigned minimum must be limited to 18 like any other; taken as a signed number
    // it would be -1 and add no zeros.
    EXPECT_STREQ(signedDigits(5, UINT_MAX, true), "+000000000000000005");
}

// The minimum fills with zeros on the left, so 4294967295 with 12 gains two. It stops at 18, which
// is why 18 and 19 give the same text.
TEST(Digits, Unsigned) {
    EXPECT_STREQ(unsignedDigits(0, 0), "0");
    EXPECT_STREQ(unsignedDigits(0, 3), "000");
    EXPECT_STREQ(unsignedDigits(4294967295u, 0), "4294967295");
    EXPECT_STREQ(unsignedDigits(4294967295u, 12), "004294967295");
    EXPECT_STREQ(unsignedDigits(1, 18), "000000000000000001");
    EXPECT_STREQ(unsignedDigits(1, 19), "000000000000000001");
}

// The columns follow the arguments of fitField except for the capacity, which the test fixes at
// 16. A maximum of 0 means that the text is not cut.
struct FitCase {
    size_t width;
    const char* text;
    size_t maximum;
    bool leftJustify;
    char pad;
    const char* expected;
};

// A maximum cuts the text before the padding is added: "abc" with width 2 and maximum 1 becomes
// "a" and then " a", or "a*" when it is left-justified with a star.
TEST(FitField, Table) {
    const FitCase cases[] = {
        {0, "abc", 0, false, ' ', "abc"},
        {5, "abc", 0, false, ' ', "  abc"},
        {5, "abc", 0, true, ' ', "abc  "},
        {5, "abc", 0, true, '0', "abc00"},
        {2, "abc", 0, false, ' ', "abc"},  // the width never cuts
        {2, "abc", 2, false, ' ', "ab"},
        {2, "abc", 1, false, ' ', " a"},
        {2, "abc", 1, true, '*', "a*"},
        {0, "abc", 2, false, ' ', "abc"},  // a maximum without a width does nothing
        {2, "", 0, false, '0', "00"},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " width " + std::to_string(c.width));
        std::vector<char> field(16 + guardBytes, guard);
        EXPECT_EQ(fitField(field.data(), c.width, 16, c.text, c.maximum, c.leftJustify, c.pad),
                  field.data());
        EXPECT_STREQ(field.data(), c.expected);
        for (size_t i = 16; i < field.size(); ++i) ASSERT_EQ(field[i], guard);
    }
}

// With capacity 8 a width of 100 shrinks to 7, which leaves a byte for the terminator, so "ab"
// gets five dots. The capacity also limits the search for the end of the text: "abcdefghij" has no
// terminator in its first 8 bytes and is dropped whole, not cut, while "abcdefg" just fits.
TEST(FitField, ClampsWidthAndTreatsUnterminatedTextAsEmpty) {
    std::vector<char> field(8 + guardBytes, guard);
    fitField(field.data(), 100, 8, "ab", 0, false, '.');
    EXPECT_STREQ(field.data(), ".....ab");
    fitField(field.data(), 100, 8, "abcdefghij", 0, false, '.');
    EXPECT_STREQ(field.data(), ".......");
    // Without a width there is no padding either, so the field must come out empty and the dots of
    // the previous call must not show through.
    fitField(field.data(), 0, 8, "abcdefghij", 0, false, '.');
    EXPECT_STREQ(field.data(), "");
    fitField(field.data(), 0, 8, "abcdefg", 0, false, '.');
    EXPECT_STREQ(field.data(), "abcdefg");
    for (size_t i = 8; i < field.size(); ++i) ASSERT_EQ(field[i], guard);
}

}  // namespace
