/*
 * Writes and reads rows of tab-separated text. Writing turns the bytes that would break a row into
 * a backslash and a letter, so a raw tab or line feed is left to mean structure alone. Reading can
 * therefore split on raw tabs in a single pass, handing each backslash to unescape, which reports
 * how many bytes it used or 0 for an escape that cannot be read.
 */
#include "desk/tab_separated.h"

namespace {

char escapeLetter(char c) {
    switch (c) {
        case '\\':
            return '\\';
        case '\t':
            return 't';
        case '\n':
            return 'n';
        case '\r':
            return 'r';
        case '\0':
            // The digit, not a zero byte: 0 is this function's answer for a byte that needs no
            // escape.
            return '0';
        case '\b':
            return 'b';
        case '\f':
            return 'f';
        default:
            return 0;
    }
}

// The byte an escape's letter stands for; 0 with known false for a letter
// that is no escape.
char escapedByte(char letter, bool* known) {
    *known = true;
    // Wider than what escapeLetter writes, so text from another writer can be read too.
    switch (letter) {
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'r':
            return '\r';
        case 'n':
            return '\n';
        case 't':
            return '\t';
        case '0':
            return '\0';
        case 'a':
            return '\a';
        case 'v':
            return '\v';
        case 'e':
            return '\x1B';
        case '\'':
        case '"':
        case '\\':
        case '/':
            return letter;
        default:
            *known = false;
            return 0;
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The escape that starts at row[at] (a backslash) onto field; the bytes it took.
size_t unescape(std::string_view row, size_t at, std::string* field) {
    // A backslash as the last byte has no letter. Since 0 can never be a real length, it serves as
    // the failure mark.
    if (at + 1 >= row.size()) return 0;
    const char letter = row[at + 1];
    if (letter == 'x') {
        // The bounds are checked before the digits are read, so a row cut after \x4 gives -1 here
        // and not a read past its end.
        const int high = at + 2 < row.size() ? hexValue(row[at + 2]) : -1;
        const int low = at + 3 < row.size() ? hexValue(row[at + 3]) : -1;
        if (high < 0 || low < 0) return 0;
        // For \xe9 that is 14 * 16 + 9 = 233, for \x41 it is 65, the letter A.
        field->push_back(static_cast<char>(high * 16 + low));
        return 4;
    }
    bool known = false;
    const char byte = escapedByte(letter, &known);
    if (known) {
        field->push_back(byte);
    } else {
        field->push_back('\\');
        field->push_back(letter);
    }
    return 2;
}

}  // namespace

// value must not point into *text, whose buffer may move as it grows.
void appendTabSeparatedField(std::string* text, std::string_view value) {
    for (char c : value) {
        const char letter = escapeLetter(c);
        if (letter) {
            text->push_back('\\');
            text->push_back(letter);
        } else {
            text->push_back(c);
        }
    }
}

void appendTabSeparatedRow(std::string* text, const std::vector<std::string_view>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        // Tabs stand between fields, not after the last. An empty list gives a bare line feed,
        // which reads back as one empty field.
        if (i > 0) text->push_back('\t');
        appendTabSeparatedField(text, fields[i]);
    }
    text->push_back('\n');
}

bool parseTabSeparatedRow(std::string_view row, std::vector<std::string>* fields) {
    // A row has at least one field, so the empty row yields one empty text and a closing tab adds
    // one more: a, tab, b, tab gives three fields. Earlier contents are dropped.
    fields->assign(1, std::string());
    for (size_t at = 0; at < row.size();) {
        const char c = row[at];
        if (c == '\t') {
            fields->emplace_back();
            ++at;
        } else if (c == '\\') {
            const size_t taken = unescape(row, at, &fields->back());
            // The fields read so far stay in *fields; a caller must not use them after false.
            if (taken == 0) return false;
            at += taken;
        } else {
            fields->back().push_back(c);
            ++at;
        }
    }
    return true;
}
