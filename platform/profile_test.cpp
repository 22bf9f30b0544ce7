#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "tests/support/test_machine.h"
#ifndef _WIN32
#include "platform/posix/readers.h"
#endif

namespace {

struct Got {
    uint32_t count;
    std::string text;
};

Got readSetting(const char* section, const char* key, const char* defaultValue, uint32_t size,
                const std::string& file) {
    char buffer[300];
    std::memset(buffer, '\x7f', sizeof buffer);
    uint32_t count =
        platform::readProfileString(section, key, defaultValue, buffer, size, file.c_str());
    EXPECT_EQ(buffer[size], '\x7f') << "written past the buffer";
    return {count, std::string(buffer, strnlen(buffer, size))};
}

// A settings file as the product writes it, with the cases Windows treats in
// its own way.
const char settingsText[] =
    "; the product's settings\n"
    "Global=before any section\n"
    "[Terminal]\n"
    "App00 = CIELO \n"
    "\tApp01\t=\t  REDE1\t \n"
    "app02=first\n"
    "APP02=second\n"
    ";x=semi\n"
    "#h=hash\n"
    "Quoted=\"  in quotes  \"\n"
    "Single='abc'\n"
    "Mixed=\"abc'\n"
    "OnlyQuote=\"\n"
    "Inline=value ; not a comment\n"
    "Empty=\n"
    "NoEquals\n"
    "a=b=c\n"
    "Long=0123456789\n"
    "Accent=S\xe3o Paulo \x80\n"
    "[terminal]\n"
    "Other=in the second section\n"
    "  [ Spaced ]  \n"
    "k=spaced section\n"
    "[Broken\n"
    "k=in Spaced, after its k\n";

std::string withLineEnds(const char* lineEnd) {
    std::string out;
    for (const char* c = settingsText; *c; ++c) {
        if (*c == '\n')
            out += lineEnd;
        else
            out += *c;
    }
    return out;
}

TEST(Profile, ReadsAsWindowsDoes) {
    testsupport::TestMachine machine;
    struct Row {
        const char* section;
        const char* key;
        const char* defaultValue;
        uint32_t size;
        const char* text;
    } rows[] = {
        {"Terminal", "App00", "", 260, "CIELO"},
        {"TERMINAL", "app01", "", 260, "REDE1"},
        {" Terminal\t", " App00 ", "", 260, "CIELO"},
        {"Terminal", "App02", "", 260, "first"},
        {"Terminal", ";x", "", 260, "semi"},
        {"Terminal", "#h", "", 260, "hash"},
        {"Terminal", "x", "dflt", 260, "dflt"},
        {"Terminal", "Quoted", "", 260, "  in quotes  "},
        {"Terminal", "Single", "", 260, "abc"},
        {"Terminal", "Mixed", "", 260, "\"abc'"},
        {"Terminal", "OnlyQuote", "", 260, "\""},
        {"Terminal", "Inline", "", 260, "value ; not a comment"},
        {"Terminal", "Empty", "dflt", 260, ""},
        {"Terminal", "NoEquals", "dflt", 260, "dflt"},
        {"Terminal", "a", "", 260, "b=c"},
        {"Terminal", "Long", "", 11, "0123456789"},
        {"Terminal", "Long", "", 5, "0123"},
        {"Terminal", "Long", "", 1, ""},
        {"Terminal", "Accent", "", 260, "S\xe3o Paulo \x80"},
        {"Terminal", "Other", "dflt", 260, "dflt"},
        {"Spaced", "k", "", 260, "spaced section"},
        {"Broken", "k", "dflt", 260, "dflt"},  // not a section: no ']'
        {"", "Global", "", 260, "before any section"},
        {"Nowhere", "App00", "dflt", 260, "dflt"},
        // The default loses trailing blanks and a pair of quotes, not tabs
        // or leading blanks, and is cut like a value.
        {"Terminal", "Missing", "  dd  ", 260, "  dd"},
        {"Terminal", "Missing", "\"dd\"", 260, "dd"},
        {"Terminal", "Missing", "'dd'  ", 260, "dd"},
        {"Terminal", "Missing", "\tdd\t", 260, "\tdd\t"},
        {"Terminal", "Missing", "abcdefgh", 5, "abcd"},
        {"Terminal", "Missing", "ab   cd", 4, "ab "},
        {"Terminal", "Missing", nullptr, 260, ""},
    };
    for (const char* lineEnd : {"\r\n", "\n", "\r"}) {
        std::string name = std::string("settings-") +
                           (lineEnd[1]           ? "crlf"
                            : lineEnd[0] == '\n' ? "lf"
                                                 : "cr") +
                           ".ini";
        std::string file = machine.path(name);
        machine.writeFile(file, withLineEnds(lineEnd));
        for (const Row& row : rows) {
            SCOPED_TRACE(name + " [" + row.section + "] " + row.key + " size " +
                         std::to_string(row.size));
            Got got = readSetting(row.section, row.key, row.defaultValue, row.size, file);
            EXPECT_EQ(got.text, row.text);
            EXPECT_EQ(got.count, std::string(row.text).size());
#ifndef _WIN32
            // The reader of a text in memory answers as the file reader does.
            char buffer[300];
            uint32_t count = platform::posix::profileStringFromText(
                withLineEnds(lineEnd), row.section, row.key, row.defaultValue, buffer, row.size);
            EXPECT_EQ(std::string(buffer, count), got.text);
            EXPECT_EQ(count, got.count);
#endif
        }
    }
}

// A NUL ends a name or a value: the count is the length of the text given.
// In a UTF-8 file, an invalid or cut sequence is one '?' for the bytes that
// could begin a character, so a stray Windows-1252 byte keeps its line end.
TEST(Profile, NulOrBadUtf8InAFile) {
    testsupport::TestMachine machine;
    struct Row {
        std::string content;
        const char* section;
        const char* key;
        const char* text;
    } rows[] = {
        {std::string("[S]\nA=ab\0cd\n", 12), "S", "A", "ab"},
        {std::string("[S]\nA=\"ab\0cd\"\n", 14), "S", "A", "\"ab"},
        {std::string("[S]\nA\0x=1\n", 11), "S", "A", "1"},
        {std::string("[S\0x]\nA=1\n", 11), "S", "A", "1"},
        {"\xEF\xBB\xBF[S]\r\nA=caf\xE9\r\nB=1\r\n", "S", "A", "caf?"},
        {"\xEF\xBB\xBF[S]\r\nA=caf\xE9\r\nB=1\r\n", "S", "B", "1"},
        {"\xEF\xBB\xBF[S]\nA=\xC0\x80x\xE2\x82\n", "S", "A", "??x?"},
        // Overlong forms, surrogates, codes past U+10FFFF: the lead byte and
        // the second byte make one '?'; a cut sequence at the end is one '?'.
        {"\xEF\xBB\xBF[S]\nA=\xE0\x80\x80|\xED\xA0\x80|\xF4\x90\x80\x80|\xF0\x80\x80\x80\n", "S",
         "A", "??|??|???|???"},
        {"\xEF\xBB\xBF[S]\nA=\xE0\x9F\xBF|\xF0\x8F\xBF\xBF|\xC1\xBF|\xF5\x80|"
         "\xF8\x88\x80\x80\x80\n",
         "S", "A", "??|???|??|??|?????"},
        {"\xEF\xBB\xBF[S]\nA=\xE1\x80\x41|\xF1\x80\x41|\xF1\x80\x80\x41\n", "S", "A", "?A|?A|?A"},
        {"\xEF\xBB\xBF[S]\nA=x\xE2\x82", "S", "A", "x?"},
        {"\xEF\xBB\xBF[S]\nA=x\xF0\x9F\x98", "S", "A", "x?"},
        // Valid: 1252 has the character, or it is one '?' per UTF-16 unit.
        {"\xEF\xBB\xBF[S]\nA=\xE2\x82\xAC|\xC2\xA0|\xDF\xBF|\xE0\xA0\x80|\xED\x9F\xBF|"
         "\xEE\x80\x80\n",
         "S", "A", "\x80|\xA0|?|?|?|?"},
        {"\xEF\xBB\xBF[S]\nA=\xF0\x90\x80\x80|\xF4\x8F\xBF\xBF|\xF0\x9F\x98\x80\n", "S", "A",
         "??|??|??"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(n) + " [" + row.section + "] " + row.key);
        std::string file = machine.path("nul" + std::to_string(n++) + ".ini");
        machine.writeFile(file, row.content);
        Got got = readSetting(row.section, row.key, "dflt", 260, file);
        EXPECT_EQ(got.text, row.text);
        EXPECT_EQ(got.count, std::string(row.text).size());
    }
}

// A text saved as Notepad's "Unicode" (UTF-16LE) or "Unicode big endian",
// with its byte order mark unless mark is false.
enum class Order { little, big };
std::string utf16File(Order order, std::u16string_view text, bool mark = true) {
    std::string bytes;
    std::u16string units;
    if (mark) units += u'\uFEFF';
    units += text;
    for (char16_t unit : units) {
        char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        bytes += order == Order::little ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

// Names compare in UTF-16 (the caller's names in 1252); a value comes back in
// 1252, where a character outside it becomes the nearest-looking one, or '?'.
TEST(Profile, Utf16FilesWithByteOrderMark) {
    testsupport::TestMachine machine;
    const std::u16string product = u"[S]\r\nA=caf\u00E9 \u20AC\r\nB=1\r\n";
    struct Row {
        const char* what;
        std::string content;
        const char* section;
        const char* key;
        uint32_t size;
        const char* text;
    } rows[] = {
        {"little endian", utf16File(Order::little, product), "S", "A", 260, "caf\xE9 \x80"},
        {"big endian", utf16File(Order::big, product), "s", "b", 260, "1"},
        {"big endian", utf16File(Order::big, product), "S", "A", 260, "caf\xE9 \x80"},
        {"no mark: bytes", utf16File(Order::little, product, false), "S", "A", 260, "dflt"},
        {"a mark alone", "\xFF\xFE", "S", "A", 260, "dflt"},
        {"an odd byte after the last line", utf16File(Order::little, product) + "x", "S", "B", 260,
         "1"},
        {"an odd byte after the last line", utf16File(Order::big, product) + "x", "S", "B", 260,
         "1"},
        {"lines ended by CR alone", utf16File(Order::little, u"[S]\rA=x\rB=y\r"), "S", "B", 260,
         "y"},
        {"nearest-looking characters",
         utf16File(Order::little, u"[S]\r\nA=\u0100\u0151\u0141\u2010\u2212\u03A9\uFF21\u017D\r\n"),
         "S", "A", 260, "AoL--OA\x8E"},
        {"no near character",
         utf16File(Order::little, u"[S]\r\nA=\u4E2D|\u0080|\u0081|\uFFFD|\uFEFF\r\n"), "S", "A",
         260, "?|?|\x81|?|?"},
        {"surrogates", utf16File(Order::little, u"[S]\r\nA=\U0001F600|\xD800|\xDC00x\r\n"), "S",
         "A", 260, "??|?|?x"},
        {"cut to the buffer",
         utf16File(Order::little, u"[S]\r\nA=" + std::u16string(300, u'\u0100') + u"\r\n"), "S",
         "A", 5, "AAAA"},
        {"a NUL ends the value",
         utf16File(Order::little, std::u16string(u"[S]\r\nA=ab\0cd\r\n", 13)), "S", "A", 260, "ab"},
        {"1252 names", utf16File(Order::little, u"[S\u20AC]\r\nCaf\u00E9=yes\r\n"), "S\x80",
         "caf\xE9", 260, "yes"},
        {"only ASCII letters ignore case", utf16File(Order::little, u"[S]\r\nCaf\u00E9=yes\r\n"),
         "S", "CAF\xC9", 260, "dflt"},
        {"a name outside 1252 is nobody's",
         utf16File(Order::little, u"[S]\r\nK\u0100=x\r\nL\u4E2D=y\r\n"), "S", "KA", 260, "dflt"},
        {"a name outside 1252 is nobody's",
         utf16File(Order::little, u"[S]\r\nK\u0100=x\r\nL\u4E2D=y\r\n"), "S", "L?", 260, "dflt"},
        {"a second mark is text", utf16File(Order::little, u"\uFEFF[S]\r\nA=x\r\n"), "S", "A", 260,
         "dflt"},
        {"UTF-8 nearest-looking", "\xEF\xBB\xBF[S]\r\nA=\xC4\x80\xC5\x91\xE2\x80\x90\r\n", "S", "A",
         260, "Ao-"},
        {"UTF-8 mark, then a UTF-16 one", "\xEF\xBB\xBF\xFF\xFE[S]\r\nA=x\r\n", "S", "A", 260,
         "dflt"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(n) + " " + row.what);
        std::string file = machine.path("utf16-" + std::to_string(n++) + ".ini");
        machine.writeFile(file, row.content);
        Got got = readSetting(row.section, row.key, "dflt", row.size, file);
        EXPECT_EQ(got.text, row.text);
        EXPECT_EQ(got.count, std::string(row.text).size());
    }
}

// Wine reads a last odd byte together with whatever lies after its buffer, so
// its answer is not fixed; here it is a cut character, as in a UTF-8 file.
#ifndef _WIN32
TEST(Profile, Utf16FileCutInsideACharacter) {
    testsupport::TestMachine machine;
    std::string file = machine.path("cut.ini");
    machine.writeFile(file, utf16File(Order::little, u"[S]\r\nA=ab") + "A");
    EXPECT_EQ(readSetting("S", "A", "", 260, file).text, "ab?");
    machine.writeFile(file, utf16File(Order::big, u"[S]\r\nA=ab") + "A");
    EXPECT_EQ(readSetting("S", "A", "", 260, file).text, "ab?");
}
#endif

TEST(Profile, MissingFileGivesTheDefault) {
    testsupport::TestMachine machine;
    platform::setLastError(0);
    Got got = readSetting("Terminal", "App00", "dflt ", 260, machine.path("absent.ini"));
    EXPECT_EQ(got.text, "dflt");
    EXPECT_EQ(got.count, 4u);
    EXPECT_EQ(platform::lastError(), platform::errorFileNotFound);
}

TEST(Profile, NameWithoutFolderIsInTheWindowsDirectory) {
    testsupport::TestMachine machine;
    // The Windows build shares its Windows directory with other runs.
    std::string name = "zv-profile-" + std::to_string(std::random_device()()) + ".ini";
    std::string file = "C:\\windows\\" + name;
    machine.writeFile(file, "[Client]\r\nServerAddress=host:777\r\n");
    Got got = readSetting("Client", "ServerAddress", "", 260, name);
    std::error_code error;
    std::filesystem::remove(machine.native(file), error);
    EXPECT_EQ(got.text, "host:777");
}

TEST(Profile, Utf8FileWithByteOrderMarkReadsAsWindows1252) {
    testsupport::TestMachine machine;
    std::string file = machine.path("utf8.ini");
    machine.writeFile(file, "\xEF\xBB\xBF[Sec]\r\nCity=S\xC3\xA3o \xE2\x82\xAC\r\n");
    EXPECT_EQ(readSetting("Sec", "City", "", 260, file).text, "S\xe3o \x80");
}

// Wine drops one more character when a quoted value just fills the buffer
// ("01234" in 6 bytes gives "0123"); Windows and this reader give it whole.
#ifndef _WIN32
TEST(Profile, QuotedValueThatJustFitsIsWhole) {
    testsupport::TestMachine machine;
    std::string file = machine.path("quoted.ini");
    machine.writeFile(file, "[S]\nK=\"01234\"\n");
    Got got = readSetting("S", "K", "", 6, file);
    EXPECT_EQ(got.text, "01234");
    EXPECT_EQ(got.count, 5u);
}
#endif

TEST(WindowsDrive, WindowsDirectory) {
    testsupport::TestMachine machine;
    char folder[260];
    ASSERT_EQ(platform::windowsDirectory(folder, sizeof folder), 10u);
    EXPECT_STRCASEEQ(folder, "C:\\windows");
    // Too small: the size it needs, terminator included.
    EXPECT_EQ(platform::windowsDirectory(folder, 10), 11u);
}

TEST(WindowsDrive, SerialOnlyForAnExistingDriveRoot) {
    testsupport::TestMachine machine;
    uint32_t serial = 0;
    EXPECT_TRUE(platform::volumeSerialNumber("C:\\", &serial));
    EXPECT_NE(serial, 0u);
    uint32_t again = 0;
    EXPECT_TRUE(platform::volumeSerialNumber("c:\\", &again));
    EXPECT_EQ(again, serial);
    EXPECT_FALSE(platform::volumeSerialNumber("Q:\\", &again));
    EXPECT_FALSE(platform::volumeSerialNumber("C:\\windows\\", &again));
    EXPECT_FALSE(platform::volumeSerialNumber("\\\\server\\share\\", &again));
}

// Wine reads .windows-serial only when its server starts, so the Windows build
// cannot see a file written by the test; tests/wine/ compares both on one prefix.
#ifndef _WIN32
TEST(WindowsDrive, SerialFromTheSerialFileAsWineReadsIt) {
    testsupport::TestMachine machine;
    struct Row {
        const char* content;  // nullptr: no file
        uint32_t serial;
    } rows[] = {
        {nullptr, 0x43000000},    {"1234abcd\n", 0x1234abcd},
        {"DEADBEEF", 0xdeadbeef}, {"0x1f", 0x1f},
        {" 12 ", 0x12},           {"1g2", 0x1},
        {"-1", 0xffffffff},       {"123456789", 0xffffffff},
        {"zz", 0x43000000},       {"0", 0x43000000},
        {"", 0x43000000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.content ? row.content : "(no file)");
        std::error_code error;
        std::filesystem::remove(machine.native("C:\\.windows-serial"), error);
        if (row.content) machine.writeFile("C:\\.windows-serial", row.content);
        uint32_t serial = 0;
        EXPECT_TRUE(platform::volumeSerialNumber("C:\\", &serial));
        EXPECT_EQ(serial, row.serial);
    }
}
#endif

}  // namespace
