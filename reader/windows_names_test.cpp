/*
 * Pins down the Windows name rules. The first three tests give names to judgeWindowsName and
 * compare the single fault it returns; the last compares the keys of name pairs that Windows does
 * or doesn't take for one.
 */
#include "reader/windows_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Widens byte by byte, which is right for ASCII only: where char is signed, 0xE7 would become
// 0xFFE7. Names with other letters are therefore written as UTF-16 literals.
std::u16string wide(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// Every device, in every case a desk could meet it, with every ending Windows
// still takes for the device, at every place in a path.
TEST(WindowsNames, ADeviceIsADeviceWhateverItsExtensionCaseOrPlace) {
    // Six names and twice ten numbered ones make 26 devices; with 3 spellings, 7 endings and 4
    // places, 2184 names are tried.
    std::vector<std::string> devices = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* stem : {"COM", "LPT"})
        for (char digit = '0'; digit <= '9'; ++digit)
            devices.push_back(stem + std::string(1, digit));
    for (const std::string& device : devices) {
        std::string lower;
        // Only A to Z are moved, so digits and the '$' of CONIN$ stay.
        for (char c : device) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        const std::string mixed = lower.substr(0, 1) + device.substr(1);
        for (const std::string& spelled : {device, lower, mixed})
            for (const char* ending : {"", ".txt", ".log", ".tar.gz", " .log", "  .x", "."})
                for (const char* place : {"%", "a/%", "%/b.log", "a/%/b"}) {
                    // '%' marks the device's place: "a/%/b" with "nul" and " .log" gives "a/nul
                    // .log/b".
                    std::string name = place;
                    name.replace(name.find('%'), 1, spelled + ending);
                    const WindowsNameFault fault = judgeWindowsName(wide(name));
                    EXPECT_EQ(fault, WindowsNameFault::device) << name;
                }
    }
    // The superscript digits after COM and LPT too.
    EXPECT_EQ(judgeWindowsName(u"COM\u00B9.log"), WindowsNameFault::device);
    EXPECT_EQ(judgeWindowsName(u"lpt\u00B3"), WindowsNameFault::device);
}

TEST(WindowsNames, EachRuleAndTheNamesThatOnlyLookLikeIt) {
    // The near misses are a stem with a letter too many (CONS), two digits (COM10) or no digit
    // (LPT). The control character case is split into two literals because the b would otherwise
    // be read as part of the hex escape.
    struct Case {
        const char* name;
        WindowsNameFault fault;
    } cases[] = {
        {"log_ZVSERV_1/Log/a.log", WindowsNameFault::none},
        {"CONS", WindowsNameFault::none},
        {"COM10.log", WindowsNameFault::none},
        {"xNUL.txt", WindowsNameFault::none},
        {"AUX_1.log", WindowsNameFault::none},
        {"LPT", WindowsNameFault::none},
        {"a//b", WindowsNameFault::none},
        {"pasta/", WindowsNameFault::none},
        {".hidden", WindowsNameFault::none},
        {"a.txt:oculto", WindowsNameFault::stream},
        {"a:b/c", WindowsNameFault::stream},
        {"a.", WindowsNameFault::trailingDotOrBlank},
        {"a /b", WindowsNameFault::trailingDotOrBlank},
        {"a/b.log ", WindowsNameFault::trailingDotOrBlank},
        {"a<b", WindowsNameFault::reservedCharacter},
        {"a>b", WindowsNameFault::reservedCharacter},
        {"a\"b", WindowsNameFault::reservedCharacter},
        {"a|b", WindowsNameFault::reservedCharacter},
        {"a?b", WindowsNameFault::reservedCharacter},
        {"a*b", WindowsNameFault::reservedCharacter},
        {"a\\b", WindowsNameFault::reservedCharacter},
        {"a\x1F"
         "b",
         WindowsNameFault::reservedCharacter},
    };
    for (const Case& c : cases) EXPECT_EQ(judgeWindowsName(wide(c.name)), c.fault) << c.name;
}

TEST(WindowsNames, LengthsOfAPartAndOfTheWholePath) {
    EXPECT_EQ(judgeWindowsName(wide(std::string(255, 'a'))), WindowsNameFault::none);
    // 256 units are still within the path's 259, so only the part rule can answer here.
    EXPECT_EQ(judgeWindowsName(wide(std::string(256, 'a'))), WindowsNameFault::partTooLong);
    const std::string part(100, 'a');
    // 100 + 1 + 100 + 1 + 57 = 259, with each part well under 255, so one more unit breaks the
    // path rule alone.
    const std::string path259 = part + "/" + part + "/" + std::string(57, 'a');
    ASSERT_EQ(path259.size(), 259u);
    EXPECT_EQ(judgeWindowsName(wide(path259)), WindowsNameFault::none);
    EXPECT_EQ(judgeWindowsName(wide(path259 + "a")), WindowsNameFault::pathTooLong);
    // A folder's closing '/' is not part of its length.
    EXPECT_EQ(judgeWindowsName(wide(path259 + "/")), WindowsNameFault::none);
}

TEST(WindowsNames, NamesWindowsTakesForOne) {
    EXPECT_EQ(windowsNameKey(u"Log/A.LOG"), windowsNameKey(u"log/a.log"));
    EXPECT_EQ(windowsNameKey(u"\u00E7\u00E3o.log"), windowsNameKey(u"\u00C7\u00C3O.LOG"));
    // Folding reaches past Latin-1: the Latin pair lies 1 apart (0x101 and 0x100), the Greek and
    // Cyrillic pairs 32 apart.
    EXPECT_EQ(windowsNameKey(u"\u0101\u03B1\u0436"), windowsNameKey(u"\u0100\u0391\u0416"));
    EXPECT_EQ(windowsNameKey(u"a//b"), windowsNameKey(u"a/b"));
    // A folder and a file of the same name collide as well.
    EXPECT_EQ(windowsNameKey(u"pasta/"), windowsNameKey(u"PASTA"));
    // Windows folds one unit into one: the sharp s is not "SS", the dotless i not "I".
    EXPECT_NE(windowsNameKey(u"stra\u00DFe"), windowsNameKey(u"STRASSE"));
    EXPECT_NE(windowsNameKey(u"\u0131"), windowsNameKey(u"I"));
    EXPECT_NE(windowsNameKey(u"a.log"), windowsNameKey(u"b.log"));
}

}  // namespace
