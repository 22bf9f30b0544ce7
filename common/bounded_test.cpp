/*
 * Checks bounded helpers that search, copy, fill, measure and append text, and a tokenizer that
 * splits text in place. Tests of the writing helpers mostly hand over a Guarded buffer, then look
 * at the returned pointer, the bytes within the capacity and the guard bytes behind it. The
 * tokenizer keeps its position between calls: a call with a text starts a scan and calls with null
 * go on with it, so the order of calls within a test matters. Each tokenizer test begins with a
 * text of its own and so does not depend on the test before.
 */
#include "common/bounded.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A destination with guard bytes after its capacity, to show that nothing is
// written at or beyond it.
constexpr char guard = '\x5A';
// An overrun of up to eight bytes still lands inside the vector, where guardIntact can report it
// instead of the heap being damaged.
constexpr size_t guardBytes = 8;

struct Guarded {
    // The vector starts as all guard bytes, then the first `usable` ones are overwritten:
    // Guarded(4) holds "####" and eight guards. There is no terminator anywhere, so a test that
    // needs a string in it must write one first.
    explicit Guarded(size_t usable, char fill = '#')
        : capacity(usable), bytes(usable + guardBytes, guard) {
        std::memset(bytes.data(), fill, usable);
    }
    char* data() { return bytes.data(); }
    // With capacity 0 the scan covers the whole buffer, which the capacity 0 test relies on.
    bool guardIntact() const {
        for (size_t i = capacity; i < bytes.size(); ++i) {
            if (bytes[i] != guard) return false;
        }
        return true;
    }
    size_t capacity;
    std::vector<char> bytes;
};

// --- findChar ---------------------------------------------------------------

TEST(FindChar, FindsFirstOccurrence) {
    char text[] = "abcb";
    EXPECT_EQ(findChar(text, 'b'), text + 1);
    EXPECT_EQ(findChar(text, 'a'), text);
}

// The terminator counts as part of the searched text, so in "ab" it is found at offset 2 rather
// than reported as missing.
TEST(FindChar, ZeroCharacterFindsTerminator) {
    char text[] = "ab";
    EXPECT_EQ(findChar(text, '\0'), text + 2);
}

TEST(FindChar, MissingCharacterFindsNothing) {
    char text[] = "ab";
    EXPECT_EQ(findChar(text, 'x'), nullptr);
    EXPECT_EQ(findChar("", 'x'), nullptr);
}

// The assignment compiles only if a writable array gives back a non-const pointer; the zero
// written at offset 1 then cuts "a:b" to "a".
TEST(FindChar, ResultIsWritable) {
    char text[] = "a:b";
    *findChar(text, ':') = '\0';
    EXPECT_STREQ(text, "a");
}

// --- copyBounded and copyBoundedCount ---------------------------------------

struct CopyCase {
    const char* source;
    size_t capacity;
    size_t count;  // 0: copyBounded, otherwise copyBoundedCount
    const char* expected;
};

// A result holds the smallest of capacity - 1, the source's length and the count, if one is given.
// For {"abcdefg", 4, 4} that is 3, "abc", since the terminator takes the fourth byte. As count 0
// selects copyBounded, a row cannot ask copyBoundedCount for zero characters.
TEST(CopyBounded, Table) {
    const CopyCase cases[] = {
        {"abcdefg", 5, 0, "abcd"},
        {"abcdefg", 8, 0, "abcdefg"},
        {"abcdefg", 1, 0, ""},
        {"abcdefg", 7, 0, "abcdef"},
        {"abcdefg", 100, 0, "abcdefg"},
        {"", 1, 0, ""},
        {"", 5, 0, ""},
        {"abcdefg", 10, 3, "abc"},
        {"abcdefg", 4, 4, "abc"},
        {"ab", 10, 5, "ab"},
        {"abcdefg", 1, 3, ""},
        {"abcdefg", 8, 7, "abcdefg"},
        {"abcdefg", 8, 100, "abcdefg"},
        {"abcdefg", 5, 1, "a"},
        {"", 5, 3, ""},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " capacity " + std::to_string(c.capacity) + " count " +
                     std::to_string(c.count));
        // A new buffer for each row, so that a terminator left by one row cannot hide a missing
        // one in the next.
        Guarded destination(c.capacity);
        char* result = c.count == 0
                           ? copyBounded(destination.data(), c.capacity, c.source)
                           : copyBoundedCount(destination.data(), c.capacity, c.source, c.count);
        EXPECT_EQ(result, destination.data());
        EXPECT_STREQ(destination.data(), c.expected);
        EXPECT_TRUE(destination.guardIntact());
    }
}

TEST(CopyBounded, CutSourceIsTerminatedAtLastByte) {
    char destination[5];
    // Without a byte kept back for the terminator, 'e' would land at index 4.
    copyBounded(destination, sizeof destination, "abcdefg");
    EXPECT_EQ(destination[4], '\0');
}

// --- copyBytesBounded and fillBounded ---------------------------------------

TEST(CopyBytesBounded, CopiesMinimumOfCapacityAndCountWithoutTerminator) {
    Guarded destination(4);
    // Six bytes are asked for and four fit. The result is compared by length because no terminator
    // follows it.
    EXPECT_EQ(copyBytesBounded(destination.data(), 4, "abcdef", 6), destination.data());
    EXPECT_EQ(std::string(destination.data(), 4), "abcd");
    EXPECT_TRUE(destination.guardIntact());

    Guarded other(6);
    // The count is the smaller limit here; the four '#' show that the rest is not padded with
    // zeros.
    copyBytesBounded(other.data(), 6, "xy", 2);
    EXPECT_EQ(std::string(other.data(), 6), "xy####");
}

TEST(CopyBytesBounded, CopiesFrontToBack) {
    // Overlapping, destination after source: a front-to-back copy repeats the
    // first byte.
    char bytes[] = "abcdef";
    // Index 1 receives 'a' and is then the source for index 2, and so on; a copy that allowed for
    // overlap would give "aabcde". Only indexes 1 to 5 are written, so the terminator at 6
    // survives.
    copyBytesBounded(bytes + 1, 5, bytes, 5);
    EXPECT_STREQ(bytes, "aaaaaa");
}

TEST(CopyBytesBounded, ZeroCountCopiesNothing) {
    Guarded destination(3);
    copyBytesBounded(destination.data(), 3, "abc", 0);
    EXPECT_EQ(std::string(destination.data(), 3), "###");
}

TEST(FillBounded, FillsMinimumOfCapacityAndCountWithoutTerminator) {
    Guarded destination(4);
    EXPECT_EQ(fillBounded(destination.data(), 4, '0', 10), destination.data());
    EXPECT_EQ(std::string(destination.data(), 4), "0000");
    EXPECT_TRUE(destination.guardIntact());

    Guarded other(6);
    fillBounded(other.data(), 6, ' ', 3);
    EXPECT_EQ(std::string(other.data(), 6), "   ###");
}

// 0x141 does not fit a byte; its low byte, 0x41, is 'A'.
TEST(FillBounded, UsesLowByteOfValue) {
    char bytes[2] = {0, 0};
    fillBounded(bytes, 2, 0x141, 2);
    EXPECT_EQ(bytes[0], 'A');
    EXPECT_EQ(bytes[1], 'A');
}

// --- lengthBounded ----------------------------------------------------------

TEST(LengthBounded, Table) {
    const char abc[] = "abc";
    EXPECT_EQ(lengthBounded(abc, 4), 3u);
    EXPECT_EQ(lengthBounded(abc, 3), 0u);  // terminator outside the first 3 bytes
    EXPECT_EQ(lengthBounded(abc, 100), 3u);
    // An empty text gives 0, and so does a text without a terminator inside the capacity: the
    // result alone does not tell the two apart.
    EXPECT_EQ(lengthBounded("", 1), 0u);

    // Exactly capacity bytes and no terminator: nothing past them is read.
    const char unterminated[3] = {'a', 'b', 'c'};
    EXPECT_EQ(lengthBounded(unterminated, sizeof unterminated), 0u);
    EXPECT_EQ(lengthBounded(unterminated, 1), 0u);
}

// --- appendBounded ----------------------------------------------------------

struct AppendCase {
    const char* initial;
    size_t capacity;
    const char* source;
    const char* expected;
};

// The capacity covers the old text, the added part and the terminator. With "abc" in 6 bytes there
// is room for 6 - 1 - 3 = 2 more characters, giving "abcde"; in 4 bytes there is none and the text
// stays as it was.
TEST(AppendBounded, Table) {
    const AppendCase cases[] = {
        {"abc", 6, "defgh", "abcde"},
        {"abc", 4, "defgh", "abc"},
        {"abc", 9, "defgh", "abcdefgh"},
        {"abc", 20, "defgh", "abcdefgh"},
        {"abc", 5, "defgh", "abcd"},
        {"abc", 6, "", "abc"},
        {"", 4, "defgh", "def"},
        {"", 1, "defgh", ""},
        {"C:\\A", 260, "\\Log", "C:\\A\\Log"},
    };
    for (const AppendCase& c : cases) {
        SCOPED_TRACE(std::string(c.initial) + " + " + c.source + " capacity " +
                     std::to_string(c.capacity));
        Guarded destination(c.capacity);
        // Each row's initial text and terminator must fit its capacity, or this copy itself would
        // hit the guard bytes.
        std::memcpy(destination.data(), c.initial, std::strlen(c.initial) + 1);
        EXPECT_EQ(appendBounded(destination.data(), c.capacity, c.source), destination.data());
        EXPECT_STREQ(destination.data(), c.expected);
        EXPECT_TRUE(destination.guardIntact());
    }
}

// With no terminator in the capacity there is no end to append to, so the source goes to index 0.
// The 'w' left at index 3 shows that nothing after the new terminator is touched.
TEST(AppendBounded, UnterminatedBufferIsOverwrittenFromItsStart) {
    Guarded destination(4, 'w');  // "wwww", no terminator inside the capacity
    appendBounded(destination.data(), 4, "ab");
    EXPECT_EQ(std::string(destination.data(), 4), std::string("ab\0w", 4));
    EXPECT_TRUE(destination.guardIntact());

    Guarded cut(4, 'w');
    appendBounded(cut.data(), 4, "abcdef");
    EXPECT_STREQ(cut.data(), "abc");
    EXPECT_TRUE(cut.guardIntact());
}

// --- nextToken --------------------------------------------------------------

TEST(NextToken, HostAndPort) {
    char text[] = "host:443";
    EXPECT_STREQ(nextToken(text, sizeof text, ":"), "host");
    // Null continues the scan, and the capacity passed is still that of the whole text, not of
    // what is left.
    EXPECT_STREQ(nextToken(nullptr, sizeof text, ":"), "443");
    EXPECT_EQ(nextToken(nullptr, sizeof text, ":"), nullptr);
    EXPECT_EQ(nextToken(nullptr, sizeof text, ":"), nullptr);
    EXPECT_EQ(nextToken(nullptr, sizeof text, ":"), nullptr);
    EXPECT_EQ(text[4], '\0');  // the colon has become a terminator
    EXPECT_STREQ(text, "host");
    EXPECT_STREQ(text + 5, "443");
}

// Tokens are pointers into the caller's array, not copies, so they last only as long as it does.
TEST(NextToken, TokensAreReturnedInPlace) {
    char text[] = "host:443";
    EXPECT_EQ(nextToken(text, sizeof text, ":"), text);
    EXPECT_EQ(nextToken(nullptr, sizeof text, ":"), text + 5);
}

// Colons before, between and after the tokens are skipped as runs: "a" is found at index 2, "b" at
// index 5, and the trailing colons yield nothing.
TEST(NextToken, RunsOfDelimitersMakeNoEmptyTokens) {
    char text[] = "::a::b::";
    EXPECT_STREQ(nextToken(text, sizeof text, ":"), "a");
    EXPECT_STREQ(nextToken(nullptr, sizeof text, ":"), "b");
    EXPECT_EQ(nextToken(nullptr, sizeof text, ":"), nullptr);
    EXPECT_EQ(nextToken(nullptr, sizeof text, ":"), nullptr);
}

// The delimiters are a set of characters, not a separator string: the comma ends "CIELO" and the
// blank after it is skipped as part of the same run.
TEST(NextToken, SeveralDelimiters) {
    char text[] = "  CIELO, 12";
    EXPECT_STREQ(nextToken(text, sizeof text, ", "), "CIELO");
    EXPECT_STREQ(nextToken(nullptr, sizeof text, ", "), "12");
    EXPECT_EQ(nextToken(nullptr, sizeof text, ", "), nullptr);
}

TEST(NextToken, EmptyTextOrOnlyDelimitersGiveNone) {
    char empty[] = "";
    EXPECT_EQ(nextToken(empty, sizeof empty, ":"), nullptr);
    EXPECT_EQ(nextToken(nullptr, sizeof empty, ":"), nullptr);

    char delimiters[] = ":: :";
    EXPECT_EQ(nextToken(delimiters, sizeof delimiters, ": "), nullptr);
    EXPECT_EQ(nextToken(nullptr, sizeof delimiters, ": "), nullptr);
}

TEST(NextToken, UnterminatedWithinCapacityGivesNone) {
    // Exactly 3 bytes, no terminator: the tokenizer must not read a fourth.
    char text[3] = {'a', 'b', 'c'};
    // The refused token is also left unwritten, and the scan counts as finished, so the next call
    // gives null as well.
    EXPECT_EQ(nextToken(text, sizeof text, ":"), nullptr);
    EXPECT_EQ(nextToken(nullptr, sizeof text, ":"), nullptr);
    EXPECT_EQ(std::string(text, 3), "abc");
}

// Here the limit is met before a token has even begun.
TEST(NextToken, CapacityReachedWhileSkippingDelimiters) {
    char text[3] = {':', ':', ':'};
    EXPECT_EQ(nextToken(text, sizeof text, ":"), nullptr);
    EXPECT_EQ(nextToken(nullptr, sizeof text, ":"), nullptr);
}

TEST(NextToken, CapacityReachedAfterTokenIsFinished) {
    // A token that ends exactly at the capacity is refused...
    char a[4] = {'x', ':', 'a', 'b'};
    EXPECT_STREQ(nextToken(a, sizeof a, ":"), "x");
    EXPECT_EQ(nextToken(nullptr, sizeof a, ":"), nullptr);
    EXPECT_EQ(nextToken(nullptr, sizeof a, ":"), nullptr);

    // ...and a delimiter at capacity - 1 ends a token, after which the
    // tokenizer is finished.
    char b[4] = {'x', ':', 'a', ':'};
    EXPECT_STREQ(nextToken(b, sizeof b, ":"), "x");
    // The colon at index 3 is overwritten to end "a", and the saved position is then 4, the
    // capacity, so the next call must stop without reading.
    EXPECT_STREQ(nextToken(nullptr, sizeof b, ":"), "a");
    EXPECT_EQ(b[3], '\0');
    EXPECT_EQ(nextToken(nullptr, sizeof b, ":"), nullptr);
    EXPECT_EQ(nextToken(nullptr, sizeof b, ":"), nullptr);
}

TEST(NextToken, CapacityCountsAcrossContinuationCalls) {
    // The capacity is measured from the start of the first text, not from
    // the saved position.
    char text[] = "ab:cd:ef";
    EXPECT_STREQ(nextToken(text, 6, ":"), "ab");
    EXPECT_STREQ(nextToken(nullptr, 6, ":"), "cd");
    // "ef" starts at index 6, outside the 6 bytes. Measured from the saved position it would have
    // fitted and been returned.
    EXPECT_EQ(nextToken(nullptr, 6, ":"), nullptr);
    EXPECT_STREQ(text, "ab");
    EXPECT_STREQ(text + 3, "cd");
    EXPECT_STREQ(text + 6, "ef");
}

TEST(NextToken, DelimiterSetMayChangeBetweenCalls) {
    char text[] = "a,b:c,d";
    EXPECT_STREQ(nextToken(text, sizeof text, ","), "a");
    EXPECT_STREQ(nextToken(nullptr, sizeof text, ":"), "b");
    // The scan resumes at "c,d" with only the colon as delimiter, so the comma stays in the token.
    EXPECT_STREQ(nextToken(nullptr, sizeof text, ":"), "c,d");
    EXPECT_EQ(nextToken(nullptr, sizeof text, ":"), nullptr);
}

TEST(NextToken, NewTextStartsOver) {
    char first[] = "a:b:c";
    EXPECT_STREQ(nextToken(first, sizeof first, ":"), "a");
    char second[] = "x:y";
    // A new text drops the unread "b:c" of the first one.
    EXPECT_STREQ(nextToken(second, sizeof second, ":"), "x");
    EXPECT_STREQ(nextToken(nullptr, sizeof second, ":"), "y");
    EXPECT_EQ(nextToken(nullptr, sizeof second, ":"), nullptr);

    // After a finish by the capacity limit, too.
    char unterminated[2] = {'a', 'b'};
    EXPECT_EQ(nextToken(unterminated, sizeof unterminated, ":"), nullptr);
    char third[] = "z";
    EXPECT_STREQ(nextToken(third, sizeof third, ":"), "z");
}

TEST(NextToken, EmptyDelimiterSetSplitsOnlyAtTerminator) {
    char text[] = "a b";
    EXPECT_STREQ(nextToken(text, sizeof text, ""), "a b");
    EXPECT_EQ(nextToken(nullptr, sizeof text, ""), nullptr);
}

// --- capacity 0 -------------------------------------------------------------

// No room even for a terminator: nothing is written, and the tokenizer reads
// nothing (the sanitizers see a read of the zero-byte allocation).
TEST(Bounded, CapacityZeroTouchesNothing) {
    Guarded destination(0);
    copyBounded(destination.data(), 0, "abc");
    copyBoundedCount(destination.data(), 0, "abc", 3);
    appendBounded(destination.data(), 0, "abc");
    EXPECT_TRUE(destination.guardIntact());

    // A zero-length new still gives a non-null pointer, so the tokenizer sees a new text and not a
    // continuation.
    std::unique_ptr<char[]> text(new char[0]);
    EXPECT_EQ(nextToken(text.get(), 0, ","), nullptr);
    EXPECT_EQ(nextToken(nullptr, 0, ","), nullptr);
}

}  // namespace
