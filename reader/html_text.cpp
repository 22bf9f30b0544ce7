/*
 * Turns a Windows-1252 text into UTF-8 that can stand in an HTML page. The text first takes the
 * form shownText gives it; then each byte either becomes a character reference or is mapped to its
 * Unicode code and encoded by appendUtf8.
 */
#include "reader/html_text.h"

#include <cstdint>

#include "reader/shown_text.h"

namespace {

// Windows-1252's characters from 0x80 to 0x9F; 0 for the five it leaves out.
const uint16_t high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Writes one to three bytes, enough for any Windows-1252 character; a code above 0xFFFF must not
// be given. The euro sign, 0x20AC, becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::string htmlText(const std::string& ansi) {
    const std::string shown = shownText(ansi);
    std::string out;
    out.reserve(shown.size());
    for (char c : shown) {
        // char may be signed, and a negative value would break the range tests and the table index
        // below.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '&':
                out += "&amp;";
                continue;
            case '<':
                out += "&lt;";
                continue;
            case '>':
                out += "&gt;";
                continue;
            case '"':
                out += "&quot;";
                continue;
            case '\'':
                out += "&#39;";
                continue;
            default:
                break;
        }
        uint32_t code = byte;
        // From 0xA0 up, Windows-1252 and Unicode agree, so only 0x80 to 0x9F need the table: 0xE9
        // stays 0xE9 and is written C3 A9.
        if (byte >= 0x80 && byte < 0xA0) code = high[byte - 0x80];
        // Control characters and the bytes Windows-1252 leaves out show as '?'.
        if (code == 0 || (code < 0x20 && c != '\t' && c != '\n') || code == 0x7F) code = '?';
        appendUtf8(out, code);
    }
    return out;
}
