/*
 * Checks registry reads for their result code, value type, exact bytes and reported size. The
 * first group sets values through the test machine and reads them back, so it runs on both builds;
 * the next compares reads, the drive serial and the Windows directory with a file of expectations
 * named in the environment. The last group writes whole hive files into the folder WINEPREFIX
 * names, then reads them through the file reader and, in one test, through the in-memory reader
 * too. Most reads go through readValue, which also watches for writes past the value. A hive must
 * be written before it is read, and each test creates its machine first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/platform.h"
#include "tests/support/test_machine.h"
#ifndef _WIN32
#include "platform/posix/readers.h"
#endif

using platform::RegistryRoot;

namespace {

// Relative to the root and without a leading backslash, which would make the read fail with
// errorBadPathname.
constexpr char serverKey[] = "Software\\ORVEL\\Zelvo Registry Test";

// After a failed read, type is 0 and bytes holds just the first byte of the buffer, so compare
// those two only when result is errorSuccess.
struct Read {
    uint32_t result;
    uint32_t type;
    std::string bytes;
};

// The buffer has one byte more than the capacity passed on, and all of it is filled with 0x7f. A
// value that fills the capacity therefore still has a filler byte behind it: 18 bytes in a
// capacity of 18 leave data[18] to check.
Read readValue(RegistryRoot root, const char* key, const char* name, uint32_t capacity = 260) {
    std::vector<char> data(capacity + 1, '\x7f');
    uint32_t type = 0;
    uint32_t size = capacity;
    uint32_t result = platform::readRegistryValue(root, key, name, &type, data.data(), &size);
    // Leaves before size is used as an index: after errorMoreData it is the size needed, which can
    // lie outside the buffer.
    if (result != platform::errorSuccess) return {result, 0, std::string(1, data[0])};
    EXPECT_EQ(data[size], '\x7f') << "written past the value";
    return {result, type, std::string(data.data(), size)};
}

// A stored string counts its terminator as data, so 17 characters are expected as 18 bytes.
std::string text(const std::string& chars) {
    return chars + std::string(1, '\0');
}

// ---- Both builds: values set on the test machine ---------------------------

TEST(Registry, ReadsEachValueAsStored) {
    testsupport::TestMachine machine;
    const auto hklm = RegistryRoot::localMachine;
    machine.setRegistryString(hklm, serverKey, "AppData", "C:\\Zelvo\\Servidor");
    machine.setRegistryValue(hklm, serverKey, "IniFile", platform::regExpandSz,
                             text("%WINDIR%\\Zelvo.ini"));
    // The length is given because the data holds NULs; without it the string would end after the
    // first byte. The four bytes are 42, lowest byte first.
    machine.setRegistryValue(hklm, serverKey, "Count", platform::regDword,
                             std::string("\x2a\0\0\0", 4));
    machine.setRegistryValue(hklm, serverKey, "Blob", platform::regBinary, "\x01\x02\xff");
    // The empty name is the key's default value; the rows below read it back both as "" and as a
    // null name.
    machine.setRegistryString(hklm, serverKey, "", "padr\xe3o");
    // Bytes above 0x7f must come back unchanged: in Windows-1252 these are an a with tilde, a dash
    // and the euro sign.
    machine.setRegistryString(hklm, serverKey, "City", "S\xe3o Paulo \x96 \x80 1");

    struct Row {
        const char* key;
        const char* name;
        uint32_t type;
        std::string bytes;
    } rows[] = {
        {serverKey, "AppData", platform::regSz, text("C:\\Zelvo\\Servidor")},
        // Not expanded: the caller gets the text as stored.
        {serverKey, "IniFile", platform::regExpandSz, text("%WINDIR%\\Zelvo.ini")},
        {serverKey, "Count", platform::regDword, std::string("\x2a\0\0\0", 4)},
        {serverKey, "Blob", platform::regBinary, "\x01\x02\xff"},
        {serverKey, "", platform::regSz, text("padr\xe3o")},
        {serverKey, nullptr, platform::regSz, text("padr\xe3o")},
        {serverKey, "City", platform::regSz, text("S\xe3o Paulo \x96 \x80 1")},
        // Names compare without regard to case; separators may be doubled or trail.
        {"SOFTWARE\\orvel\\zelvo registry test", "APPDATA", platform::regSz,
         text("C:\\Zelvo\\Servidor")},
        {"Software\\\\ORVEL\\Zelvo Registry Test\\", "AppData", platform::regSz,
         text("C:\\Zelvo\\Servidor")},
    };
    for (const Row& row : rows) {
        // A null name is replaced for the trace, since a std::string cannot be joined with a null
        // pointer.
        SCOPED_TRACE(std::string(row.key) + " / " + (row.name ? row.name : "(null)"));
        Read read = readValue(hklm, row.key, row.name);
        EXPECT_EQ(read.result, platform::errorSuccess);
        EXPECT_EQ(read.type, row.type);
        EXPECT_EQ(read.bytes, row.bytes);
    }
}

TEST(Registry, ValueLargerThanTheCapacityIsNotCut) {
    testsupport::TestMachine machine;
    machine.setRegistryString(RegistryRoot::localMachine, serverKey, "AppData",
                              "C:\\Zelvo\\Servidor");
    // 260 characters and the terminator make 261 bytes, so only the terminator fails to fit in
    // 260.
    machine.setRegistryString(RegistryRoot::localMachine, serverKey, "Long", std::string(260, 'x'));

    // 17 characters and the terminator fit 18 bytes exactly.
    Read exact = readValue(RegistryRoot::localMachine, serverKey, "AppData", 18);
    EXPECT_EQ(exact.result, platform::errorSuccess);
    EXPECT_EQ(exact.bytes, text("C:\\Zelvo\\Servidor"));

    // Each capacity is one byte short of the need. The call is made directly because readValue
    // does not hand back the size, which here must become the size needed.
    for (auto [name, capacity, needed] :
         {std::tuple{"AppData", 17u, 18u}, std::tuple{"Long", 260u, 261u}}) {
        SCOPED_TRACE(name);
        std::vector<char> data(capacity, '\x7f');
        uint32_t type = 0, size = capacity;
        EXPECT_EQ(platform::readRegistryValue(RegistryRoot::localMachine, serverKey, name, &type,
                                              data.data(), &size),
                  platform::errorMoreData);
        EXPECT_EQ(size, needed);
        EXPECT_EQ(data[0], '\x7f') << "a value too large is not delivered in part";
    }
}

TEST(Registry, MissingKeysAndValuesAreNotFound) {
    testsupport::TestMachine machine;
    machine.setRegistryString(RegistryRoot::localMachine, serverKey, "AppData", "x");
    // Only the name with the blank at its end is created, so a reader that trimmed key names would
    // wrongly find it under the shorter name as well.
    machine.setRegistryString(RegistryRoot::localMachine, "Software\\ORVEL\\Zelvo Trailing ",
                              "AppData", "trailing blank");

    // A forward slash does not separate keys, so that path is merely not found, while a leading
    // backslash is refused with an error of its own.
    struct Row {
        const char* key;
        const char* name;
        uint32_t result;
    } rows[] = {
        {serverKey, "VPNName", platform::errorFileNotFound},
        {"Software\\ORVEL\\Zelvo Registry Nothing", "AppData", platform::errorFileNotFound},
        {"Software/ORVEL/Zelvo Registry Test", "AppData", platform::errorFileNotFound},
        {"\\Software\\ORVEL\\Zelvo Registry Test", "AppData", platform::errorBadPathname},
        // A key name keeps its blanks: "x " and "x" are two keys.
        {"Software\\ORVEL\\Zelvo Trailing", "AppData", platform::errorFileNotFound},
        {"Software\\ORVEL\\Zelvo Trailing ", "AppData", platform::errorSuccess},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(readValue(RegistryRoot::localMachine, row.key, row.name).result, row.result);
    }
}

TEST(Registry, ReadsTheDesktopOfTheCurrentUser) {
    testsupport::TestMachine machine;
    std::string desktop = machine.makeDesktop();
    Read read = readValue(RegistryRoot::currentUser,
                          "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                          "Desktop");
    EXPECT_EQ(read.result, platform::errorSuccess);
    EXPECT_EQ(read.bytes, text(desktop));
}

// Run by tests/wine/wine_prefix_test.sh on a prefix Wine wrote itself, with
// ZV_WINE_EXPECT naming a file of expected reads (Windows path); skipped in
// the ordinary suite. One line a read:
//   HKLM|HKCU <tab> key <tab> value name <tab> type <tab> data in hex
//   SERIAL <tab> root <tab> serial in hex
//   WINDIR <tab> directory
TEST(WineWrittenPrefix, ReadsWhatWineWrote) {
    const char* expectations = std::getenv("ZV_WINE_EXPECT");
    if (!expectations) GTEST_SKIP() << "needs a prefix from tests/wine/wine_prefix_test.sh";
    std::FILE* file = platform::openStream(expectations, "rb");
    ASSERT_NE(file, nullptr) << expectations;
    std::string all;
    char chunk[512];
    // Reads until fread gives 0. The stream is binary, so a CR stays in the text and is removed
    // line by line below.
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) all.append(chunk, n);
    std::fclose(file);

    int checked = 0;
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\n', start);
        // A last line without a line end is still taken; start then passes the size and the loop
        // ends.
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> field;
        // Splits at every tab and keeps empty fields, so a line for a default value, with nothing
        // between two tabs, still has five fields. At the last field tab is npos, and substr takes
        // the rest of the line.
        for (size_t at = 0;;) {
            size_t tab = line.find('\t', at);
            field.push_back(line.substr(at, tab - at));
            if (tab == std::string::npos) break;
            at = tab + 1;
        }
        SCOPED_TRACE(line);
        // Counted before the line is understood; an unreadable line fails by itself further down.
        ++checked;
        if (field[0] == "SERIAL" && field.size() == 3) {
            uint32_t serial = 0;
            ASSERT_TRUE(platform::volumeSerialNumber(field[1].c_str(), &serial));
            EXPECT_EQ(serial, std::strtoul(field[2].c_str(), nullptr, 16));
        } else if (field[0] == "WINDIR" && field.size() == 2) {
            char folder[260];
            EXPECT_EQ(platform::windowsDirectory(folder, sizeof folder), field[1].size());
            EXPECT_EQ(std::string(folder), field[1]);
        } else if (field.size() == 5) {
            std::string bytes;
            // Two digits make a byte: "4100" becomes 0x41 and 0x00. An odd digit at the end is
            // left out.
            for (size_t k = 0; k + 1 < field[4].size(); k += 2)
                bytes += static_cast<char>(std::stoi(field[4].substr(k, 2), nullptr, 16));
            // A first field other than HKCU is read as the local machine. The default capacity
            // applies, so an expected value may have at most 260 bytes.
            Read read = readValue(
                field[0] == "HKCU" ? RegistryRoot::currentUser : RegistryRoot::localMachine,
                field[1].c_str(), field[2].c_str());
            EXPECT_EQ(read.result, platform::errorSuccess);
            EXPECT_EQ(read.type, std::stoul(field[3]));
            EXPECT_EQ(read.bytes, bytes);
        } else {
            ADD_FAILURE() << "unreadable expectation";
        }
    }
    // Without this, a file with no expectations in it would pass.
    EXPECT_GT(checked, 0);
}

// ---- Linux only: the Wine registry file format itself -----------------------
// The Windows build reads the real registry; these hives are files that only
// the Linux reader parses.
#ifndef _WIN32

std::string prefix() {
    // Asked anew at each call, so a change of WINEPREFIX during a test takes effect at once.
    const char* folder = std::getenv("WINEPREFIX");
    return folder ? folder : "";
}

// Expects text with bare LF line ends; one that already had CR would get a second.
std::string withLineEnds(const std::string& text, bool crlf) {
    std::string converted;
    for (char c : text) {
        if (c == '\n' && crlf) converted += '\r';
        converted += c;
    }
    return converted;
}

void writeHive(const char* name, const std::string& text, bool crlf) {
    // Binary mode keeps the line ends as chosen. The stream is a temporary, closed at the end of
    // this statement, so the hive is complete before a read follows.
    std::ofstream(prefix() + "/" + name, std::ios::binary | std::ios::trunc)
        << withLineEnds(text, crlf);
}

// hex(N) bytes of a text in UTF-16LE, as Wine writes a link's target.
std::string utf16Hex(const std::string& ascii) {
    // "AB" gives 41,00,42,00. The high byte is written as 00, so this holds for ASCII only.
    std::string out;
    char byte[8];
    for (char c : ascii) {
        std::snprintf(byte, sizeof byte, "%s%02x,00", out.empty() ? "" : ",", c);
        out += byte;
    }
    return out;
}

// A raw string, so the parser gets the backslashes as typed: two of them stand for one in a key
// name or value. The word LINK is no valid data; the tests that use this hive put a link target in
// its place first.
const char systemHive[] = R"(WINE REGISTRY Version 2
;; All keys relative to \\Machine

#arch=win64

[Software\\ORVEL\\Zelvo Servidor] 1797424307
#time=1d8a0b2c3d4e5f6
"AppData"="the 64-bit view"

[Software\\Wow6432Node\\ORVEL\\Zelvo Servidor] 1797424307
#time=1d8a0b2c3d4e5f6
@="padr\xe3o"
"AppData"="C:\\Zelvo\\Servidor"
"Escapes"="q\"b\\n\nr\rt\t0\0x\xe9g\x00e91\1end"
"Expand"=str(2):"%WINDIR%\\Zelvo.ini"
"Names"=str(7):"a\0b\0"
"Count"=dword:0000002a
"Blob"=hex:01,02,\
  ff
"NoTerminator"=hex(1):41,00,42,00
"OddBytes"=hex(1):41,00,42
"Wide"="\xd83d\xde00|\x4e2d|\x2013|\x20ac"
"Qword"=hex(b):88,77,66,55,44,33,22,11
"Broken"=hex:zz
"Unterminated"="abc

[Software\\Wow6432Node\\ORVEL\\Trailing ] 1797424307
"V"="trailing blank"

[Software\\Wow6432Node\\ORVEL\\Odd \[1\]] 1797424307
"V"="brackets"

[Software\\Classes\\Wow6432Node\\ZvClass] 1797424307
"V"="32-bit class"

[Software\\Wow6432Node\\Classes] 1797424307
#time=1d8a0b2c3d4e5f6
#link
"SymbolicLinkValue"=hex(6):LINK

[System\\ZvTest] 1797424307
"V"="not redirected"
)";

TEST(RegistryFile, ParsesWhatWineWrites) {
    testsupport::TestMachine machine;
    std::string hive = systemHive;
    // The search is case-sensitive, so it passes over the #link line and finds the data of
    // SymbolicLinkValue.
    hive.replace(hive.find("LINK"), 4,
                 utf16Hex("\\Registry\\Machine\\Software\\Classes\\Wow6432Node"));

    // Result 0 is success and 2 is not found; type is the registry's number, so hex(b) gives 11.
    // In Escapes, \x00e91 is four hex digits and then the character 1, and \1 is the byte 0x01, 21
    // bytes before the terminator. The expected literal is split because a C++ hex escape would
    // otherwise swallow the digits or letters after it. OddBytes loses its half character, and
    // Names gains a terminator after its own two.
    struct Row {
        const char* key;
        const char* name;
        uint32_t result;
        uint32_t type;
        std::string bytes;
    } rows[] = {
        // #arch=win64: a 32-bit program's Software is Software\Wow6432Node.
        {"Software\\ORVEL\\Zelvo Servidor", "AppData", 0, 1, text("C:\\Zelvo\\Servidor")},
        {"Software\\Wow6432Node\\ORVEL\\Zelvo Servidor", "AppData", 0, 1,
         text("C:\\Zelvo\\Servidor")},
        {"System\\ZvTest", "V", 0, 1, text("not redirected")},
        {"Software\\Classes\\ZvClass", "V", 0, 1, text("32-bit class")},
        {"Software\\ORVEL\\Zelvo Servidor", "", 0, 1, text("padr\xe3o")},
        {"Software\\ORVEL\\Zelvo Servidor", "Escapes", 0, 1,
         text(std::string("q\"b\\n\nr\rt\t0\0x\xe9g\xe9"
                          "1\x01"
                          "end",
                          21))},
        {"Software\\ORVEL\\Zelvo Servidor", "Expand", 0, 2, text("%WINDIR%\\Zelvo.ini")},
        {"Software\\ORVEL\\Zelvo Servidor", "Names", 0, 7, std::string("a\0b\0\0", 5)},
        {"Software\\ORVEL\\Zelvo Servidor", "Count", 0, 4, std::string("\x2a\0\0\0", 4)},
        {"Software\\ORVEL\\Zelvo Servidor", "Blob", 0, 3, "\x01\x02\xff"},
        {"Software\\ORVEL\\Zelvo Servidor", "NoTerminator", 0, 1, "AB"},
        {"Software\\ORVEL\\Zelvo Servidor", "OddBytes", 0, 1, "A"},
        // One '?' per UTF-16 unit that Windows-1252 cannot hold.
        {"Software\\ORVEL\\Zelvo Servidor", "Wide", 0, 1, text("??|?|\x96|\x80")},
        {"Software\\ORVEL\\Zelvo Servidor", "Qword", 0, 11, "\x88\x77\x66\x55\x44\x33\x22\x11"},
        {"Software\\ORVEL\\Zelvo Servidor", "Broken", 2, 0, ""},
        {"Software\\ORVEL\\Zelvo Servidor", "Unterminated", 2, 0, ""},
        {"Software\\ORVEL\\Trailing ", "V", 0, 1, text("trailing blank")},
        {"Software\\ORVEL\\Trailing", "V", 2, 0, ""},
        {"Software\\ORVEL\\Odd [1]", "V", 0, 1, text("brackets")},
    };
    for (bool crlf : {false, true}) {
        writeHive("system.reg", hive, crlf);
        // Hides the function text inside this loop; the rows were built before it, so they are not
        // affected.
        const std::string text = withLineEnds(hive, crlf);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(crlf ? "CRLF " : "LF ") + row.key + " / " + row.name);
            Read read = readValue(RegistryRoot::localMachine, row.key, row.name);
            EXPECT_EQ(read.result, row.result);
            // The reader of a hive in memory answers as the file reader does.
            char data[260];
            // Set again for each row, because the call replaces size with the length of the value.
            uint32_t type = 0, size = sizeof data;
            EXPECT_EQ(
                platform::posix::registryValueFromText({&text, nullptr}, RegistryRoot::localMachine,
                                                       row.key, row.name, &type, data, &size),
                row.result);
            // In a failing row the type and bytes are only fillers and are not compared.
            if (row.result != 0) continue;
            EXPECT_EQ(read.type, row.type);
            EXPECT_EQ(read.bytes, row.bytes);
            EXPECT_EQ(type, row.type);
            EXPECT_EQ(std::string(data, size), row.bytes);
        }
    }
}

// Wine saves a link's target as hex(6) bytes without a terminator; written as
// a quoted text it carries one, and is followed all the same.
TEST(RegistryFile, FollowsALinkInEitherForm) {
    testsupport::TestMachine machine;
    // The backslashes are doubled because this form stands inside quotes in the hive; the hex form
    // encodes the plain path with single ones.
    const std::string target = R"(\\Registry\\Machine\\Software\\Classes\\Wow6432Node)";
    for (const std::string& link :
         {"hex(6):" + utf16Hex("\\Registry\\Machine\\Software\\Classes\\Wow6432Node"),
          "str(6):\"" + target + "\"", "str(6):\"" + target + "\\0\""}) {
        SCOPED_TRACE(link);
        std::string hive = systemHive;
        // 11 is the length of hex(6):LINK: the type prefix is replaced along with the data, since
        // two of the forms use str(6).
        hive.replace(hive.find("hex(6):LINK"), 11, link);
        writeHive("system.reg", hive, false);
        // The path goes through the link: Software\Classes\ZvClass becomes
        // Software\Wow6432Node\Classes\ZvClass, and the link leads on to
        // Software\Classes\Wow6432Node\ZvClass, where V is stored. If the link were not followed,
        // the read would give 2.
        Read read = readValue(RegistryRoot::localMachine, "Software\\Classes\\ZvClass", "V");
        EXPECT_EQ(read.result, 0u);
        EXPECT_EQ(read.bytes, text("32-bit class"));
    }
}

TEST(RegistryFile, CurrentUserHasNo32BitView) {
    testsupport::TestMachine machine;
    // The hive is marked win64 like the system one, but the value lies directly under Software, so
    // a redirection to Wow6432Node would miss it. Four backslashes here are two in the file and
    // one in the key name.
    writeHive("user.reg",
              "WINE REGISTRY Version 2\n#arch=win64\n\n[Software\\\\ZvUser] 1\n\"V\"=\"user\"\n",
              false);
    EXPECT_EQ(readValue(RegistryRoot::currentUser, "Software\\ZvUser", "V").bytes, text("user"));
}

TEST(RegistryFile, MissingOrForeignFilesAreFailedReads) {
    testsupport::TestMachine machine;
    // The text holds the very key and value asked for, yet the read must fail, as the first line
    // is not the one Wine writes.
    writeHive("system.reg", "REGEDIT4\n\n[Software\\\\ORVEL]\n\"V\"=\"x\"\n", false);
    EXPECT_EQ(readValue(RegistryRoot::localMachine, "Software\\ORVEL", "V").result, 2u);
    // The result is ignored, since the file may not be there to begin with.
    std::remove((prefix() + "/user.reg").c_str());
    EXPECT_EQ(readValue(RegistryRoot::currentUser, "Software\\ORVEL", "V").result, 2u);

    // Kept as a copy, because setenv may invalidate what getenv returned. The check in between is
    // an EXPECT, so even when it fails the variable is put back for the tests that follow.
    std::string saved = prefix();
    setenv("WINEPREFIX", "/nonexistent/zv-prefix", 1);
    EXPECT_EQ(readValue(RegistryRoot::localMachine, "Software\\ORVEL", "V").result, 2u);
    setenv("WINEPREFIX", saved.c_str(), 1);
}

#endif

}  // namespace
