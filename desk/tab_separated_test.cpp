/*
 * Checks the tab-separated writer and reader against fixed texts and against each other: exact
 * escapes going out, the wider set of escapes coming in, and a full round trip of each byte value.
 */
#include "desk/tab_separated.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

TEST(TabSeparated, EscapesTheBytesThatWouldBreakARow) {
    struct Case {
        std::string value, escaped;
    } cases[] = {
        {"plain", "plain"},
        {"a\tb", "a\\tb"},
        {"line\nnext", "line\\nnext"},
        {"back\\slash", "back\\\\slash"},
        {"cr\r", "cr\\r"},
        {"nul\0end"s, "nul\\0end"},
        {"\b\f", "\\b\\f"},
        // Quotes and Windows-1252 letters pass as they are.
        {"'); DROP TABLE t; --", "'); DROP TABLE t; --"},
        {"S\xE3o Jos\xE9 \"x\"", "S\xE3o Jos\xE9 \"x\""},
        {"", ""},
    };
    // Each value goes out and comes back, so a wrong escape fails the first check even if the
    // reader would undo it.
    for (const Case& c : cases) {
        std::string text;
        appendTabSeparatedField(&text, c.value);
        EXPECT_EQ(c.escaped, text) << c.value;
        std::vector<std::string> fields;
        ASSERT_TRUE(parseTabSeparatedRow(text, &fields)) << text;
        EXPECT_EQ(std::vector<std::string>{c.value}, fields) << text;
    }
}

TEST(TabSeparated, ReadsEveryEscapeTheServerMayWrite) {
    struct Case {
        std::string row;
        std::vector<std::string> fields;
    } cases[] = {
        {"a\tb\t", {"a", "b", ""}},
        {"\\'quoted\\'", {"'quoted'"}},
        {"\\a\\v\\e\\\"\\/", {"\a\v\x1B\"/"}},
        {"\\x41\\xe9", {"A\xE9"}},
        // A backslash before no escape's letter stands for itself.
        {"\\q", {"\\q"}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> fields;
        ASSERT_TRUE(parseTabSeparatedRow(c.row, &fields)) << c.row;
        EXPECT_EQ(c.fields, fields) << c.row;
    }
    // The three ways a row is refused: nothing after the backslash, one hex digit where two are
    // needed, and letters that are not hex digits.
    for (const char* cut : {"end\\", "\\x4", "\\xZZ"}) {
        std::vector<std::string> fields;
        EXPECT_FALSE(parseTabSeparatedRow(cut, &fields)) << cut;
    }
}

TEST(TabSeparated, EveryByteComesBackInRowsOfManyFields) {
    std::string all;
    for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
    // Values chosen to be confused with escapes: two backslashes and a t must not come back as a
    // backslash and a tab, and a field of two tabs must not split into three.
    const std::vector<std::string> values = {all, "\\\\t", "\t\t", "\n", "", "\\", all + all};
    std::vector<std::string_view> views(values.begin(), values.end());
    std::string text;
    appendTabSeparatedRow(&text, views);
    ASSERT_EQ('\n', text.back());
    // The parser takes a row without its line feed; left on, it would be added to the last field
    // as an ordinary byte.
    text.pop_back();
    // With the row's own end gone, no raw line feed may be left, or a reader that splits on lines
    // would cut the row in two.
    EXPECT_EQ(std::string::npos, text.find('\n'));
    std::vector<std::string> fields;
    ASSERT_TRUE(parseTabSeparatedRow(text, &fields));
    EXPECT_EQ(values, fields);
}

}  // namespace
