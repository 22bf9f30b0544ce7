/*
 * Checks that TabSeparatedAnswer finds the same rows and the same ending however the body is cut,
 * and that exceptionLine accepts only real exception texts. readAnswer plays the network: it feeds
 * a body in pieces of a fixed size, then calls finish() and returns the ending, the rows and the
 * exception together.
 */
#include "desk/clickhouse_answer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

struct Read {
    AnswerEnd end;
    Rows rows;
    ServerException exception;
};

// The body given in pieces of pieceSize bytes, as the network may cut it.
Read readAnswer(const std::string& body, size_t pieceSize) {
    Read read;
    TabSeparatedAnswer answer(
        [&](const std::vector<std::string>& fields) { read.rows.push_back(fields); });
    for (size_t at = 0; at < body.size(); at += pieceSize)
        answer.take(body.data() + at, std::min(pieceSize, body.size() - at));
    read.end = answer.finish(&read.exception);
    return read;
}

const char oldException[] =
    "Code: 395, e.displayText() = DB::Exception: Value passed to 'throwIf' function is non zero, "
    "e.what() = DB::Exception\n";
const char newException[] =
    "Code: 395. DB::Exception: Value passed to 'throwIf' function is non-zero: while executing "
    "'FUNCTION throwIf(equals(number, 3))'. (FUNCTION_THROW_IF_VALUE_IS_NON_ZERO) (version "
    "24.3.1)\n";
// Five lines in all, exactly what TabSeparatedAnswer holds back, so none of them reaches the sink
// as a row. The "Code: " line is the third and must be searched for within the frame.
const char framedException[] =
    "__exception__\r\nq1w2e3r4t5y6u7i8\r\n"
    "Code: 395. DB::Exception: Value passed to 'throwIf' function is non-zero. (version 25.8.1)\n"
    "112 q1w2e3r4t5y6u7i8\r\n__exception__\r\n";

TEST(ClickHouseAnswer, TellsAWholeAnswerFromOneThatFailedMidway) {
    // The second row's \\t is a backslash and a t in the body, an escaped tab inside the field: it
    // must come out as the two fields "2" and "b", tab, "c".
    const std::string rows = "1\ta\n2\tb\\tc\n";
    struct Case {
        std::string body;
        AnswerEnd end;
        unsigned code;
    } cases[] = {
        {rows, AnswerEnd::whole, 0},
        {"", AnswerEnd::whole, 0},
        {rows + oldException, AnswerEnd::exception, 395},
        {rows + newException, AnswerEnd::exception, 395},
        {rows + framedException, AnswerEnd::exception, 395},
        // An older server's text without its line feed.
        {rows + std::string(oldException, sizeof oldException - 2), AnswerEnd::exception, 395},
        {rows + "3\tcut sho", AnswerEnd::cut, 0},
        {rows + "3\tcut\\\n", AnswerEnd::malformed, 0},
        // A row that only looks like the start of one is a row.
        {rows + "Code: none\tx\n", AnswerEnd::whole, 0},
    };
    for (const Case& c : cases) {
        // Pieces of 1 byte send every line through the partial buffer; 4096 holds each of these
        // bodies whole, so complete lines are taken straight from the piece; 7 mixes both ways.
        for (size_t pieceSize : {size_t{1}, size_t{7}, size_t{4096}}) {
            const Read read = readAnswer(c.body, pieceSize);
            EXPECT_EQ(c.end, read.end) << c.body << " in pieces of " << pieceSize;
            if (c.end == AnswerEnd::exception) {
                EXPECT_EQ(c.code, read.exception.code) << c.body;
            }
            // An empty body is whole too but has no second row to look at.
            if (c.end == AnswerEnd::whole && !c.body.empty()) {
                EXPECT_EQ((std::vector<std::string>{"2", "b\tc"}), read.rows.at(1)) << c.body;
            }
        }
    }
}

TEST(ClickHouseAnswer, RowsArriveWholeWhateverThePieces) {
    std::string body;
    // Each row mixes an escaped byte (\\xE3), an escaped line feed and a raw Windows-1252 byte;
    // the escaped line feed must not end the row. Rows 0 to 94 reach the sink during take(), the
    // last five only in finish().
    for (int i = 0; i < 100; ++i) body += std::to_string(i) + "\tS\\xE3o\\nJos\xE9\n";
    const Read read = readAnswer(body, 3);
    ASSERT_EQ(AnswerEnd::whole, read.end);
    ASSERT_EQ(100u, read.rows.size());
    EXPECT_EQ((std::vector<std::string>{"99", "S\xE3o\nJos\xE9"}), read.rows.back());
}

TEST(ClickHouseAnswer, ExceptionLinesOfEitherForm) {
    ServerException exception;
    EXPECT_TRUE(exceptionLine("Code: 60, e.displayText() = DB::Exception: Table x doesn't exist",
                              &exception));
    EXPECT_EQ(60u, exception.code);
    EXPECT_TRUE(
        exceptionLine("Code: 516. DB::Exception: default: Authentication failed\r", &exception));
    EXPECT_EQ(516u, exception.code);
    // In turn: no digits, nothing after the digits, no space after the colon, a lower-case c, and
    // an exception text that does not start the line.
    for (const char* line :
         {"Code: x", "Code: 12", "Code:12. x", "code: 12. DB::Exception", "1\tCode: 1. x"})
        EXPECT_FALSE(exceptionLine(line, &exception)) << line;
}

}  // namespace
