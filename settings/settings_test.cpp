/*
 * Runs the settings readers against a test machine with its own registry and INI file. The fixture
 * points the registry's IniFile value at a temporary INI file, and each test stores values, calls
 * settingsInit and reads them back. Protected values are made by the enciphering tool's function
 * and read by the product's code, so the two sides are held to the same key layout. A known-answer
 * test pins that layout to texts produced elsewhere, since two sides that changed together would
 * still agree with each other.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <string>

#include "settings/protected.h"
#include "tests/support/test_machine.h"
#include "tools/setting_cipher.h"

namespace {

using platform::RegistryRoot;
using testsupport::TestMachine;

const char* const baseKey = "SOFTWARE\\ORVEL\\Zelvo Servidor";

// Keeps the machine and the INI path for one test. SetUp only fills the registry; settingsSettings
// globals stay as they were until the test calls settingsInit, directly or through writeIni.
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        iniPath = machine.path("Zelvo.ini");
        machine.setRegistryString(RegistryRoot::localMachine, baseKey, "IniFile", iniPath);
    }

    // Replaces the whole INI file, so values a test needs together must be written in one call.
    // The settingsInit that follows finds the path again and derives machineValue from the
    // machine's serial.
    void writeIni(const std::string& text) {
        machine.writeFile(iniPath, text);
        settingsInit(baseKey, "Zelvo.ini");
    }

    // Enciphers with the serial that settingsInit also uses, so the reader arrives at the same
    // key. The section and key must be those the value will be read under. The buffer has room for
    // 1024 digits and a terminator.
    std::string hexFor(const char* section, const char* key, const char* value) {
        char hex[1025];
        EXPECT_TRUE(
            encipherSettingValue(section, key, value, windowsVolumeSerial(), hex, sizeof hex));
        return hex;
    }

    TestMachine machine;
    std::string iniPath;
};

TEST_F(SettingsTest, SettingsFileNamedByRegistryOrDefault) {
    settingsInit(baseKey, "Zelvo.ini");
    EXPECT_EQ(std::string(settingsFilePath), iniPath);

    // Another type than REG_SZ, or a value that does not fit 260 bytes, is not taken.
    machine.setRegistryValue(RegistryRoot::localMachine, baseKey, "IniFile", platform::regExpandSz,
                             iniPath + std::string(1, '\0'));
    settingsInit(baseKey, "Zelvo.ini");
    EXPECT_STREQ(settingsFilePath, "Zelvo.ini");

    // The boundary of the 260-byte path buffer: 259 characters leave room for the terminator, 260
    // do not. The longer path is dropped for the default and not cut, as a cut path would name
    // another file.
    machine.setRegistryString(RegistryRoot::localMachine, baseKey, "IniFile",
                              std::string(259, 'a'));
    settingsInit(baseKey, "Zelvo.ini");
    EXPECT_EQ(std::string(settingsFilePath), std::string(259, 'a'));
    machine.setRegistryString(RegistryRoot::localMachine, baseKey, "IniFile",
                              std::string(260, 'a'));
    settingsInit(baseKey, "Zelvo.ini");
    EXPECT_STREQ(settingsFilePath, "Zelvo.ini");

    // A base key of 1024 characters or more is dropped: only the default remains.
    settingsInit(std::string(1024, 'k').c_str(), "Other.ini");
    EXPECT_STREQ(settingsFilePath, "Other.ini");
    EXPECT_STREQ(settingsBaseKey, "");
}

// The same value name is stored at two levels with different texts, so each result shows which
// registry key was read. A null section and an empty one must both mean the base key itself.
TEST_F(SettingsTest, RegistryReadsUnderTheBaseKey) {
    machine.setRegistryString(RegistryRoot::localMachine, std::string(baseKey) + "\\Sub", "Name",
                              "inner");
    machine.setRegistryString(RegistryRoot::localMachine, baseKey, "Name", "outer");
    settingsInit(baseKey, "Zelvo.ini");
    char out[260];
    readSetting("Sub", "Name", "dflt", sizeof out, true, out);
    EXPECT_STREQ(out, "inner");
    readSetting(nullptr, "Name", "dflt", sizeof out, true, out);
    EXPECT_STREQ(out, "outer");
    readSetting("", "Name", "dflt", sizeof out, true, out);
    EXPECT_STREQ(out, "outer");
    readSetting("Missing", "Name", "dflt", sizeof out, true, out);
    EXPECT_STREQ(out, "dflt");
    // Too long for the buffer: not cut, the default is used.
    readSetting("Sub", "Name", "dflt", 5, true, out);
    EXPECT_STREQ(out, "dflt");
    // A default longer than the buffer is cut.
    readSetting("Sub", "Absent", "defaultvalue", 5, true, out);
    EXPECT_STREQ(out, "defa");
}

TEST_F(SettingsTest, FileReadsAreCutToTheBuffer) {
    // Unlike a registry value, an INI value that is too long is shortened: 5 bytes hold "abcd" and
    // the terminator.
    writeIni("[Manager]\r\nName=abcdefgh\r\n");
    char out[260];
    readStringSetting("Manager", "Name", "", false, 5, out);
    EXPECT_STREQ(out, "abcd");
    readStringSetting("Manager", "Absent", "default", false, sizeof out, out);
    EXPECT_STREQ(out, "default");
}

// Each stored text is read through the 20-byte buffer of readIntSetting. Digits count up to the
// first other character, and results outside 32 bits stop at the nearest limit: 99999999999 fits a
// long long and is then brought down to 2147483647.
TEST_F(SettingsTest, IntegerSettingsReadLikeStrtol) {
    struct Case {
        const char* stored;
        int32_t expected;
    } cases[] = {
        {"123abc", 123},
        {"abc", 0},
        {"-42", -42},
        {"+17", 17},
        {"2147483647", INT32_MAX},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
        // Only 19 characters are seen: the digits after them do not count.
        {"0000000000000000000123", 0},
    };
    for (const Case& c : cases) {
        writeIni(std::string("[Manager]\r\nValue=") + c.stored + "\r\nEmpty=\r\n");
        EXPECT_EQ(readIntSetting("Manager", "Value", 99, false), c.expected) << c.stored;
        // A key present with no text gives the default, just as an absent key does, while "abc"
        // above gives 0.
        EXPECT_EQ(readIntSetting("Manager", "Empty", 99, false), 99);
        EXPECT_EQ(readIntSetting("Manager", "Absent", -1, false), -1);
    }
}

// Takes protected values through both the INI file and direct deciphering: digit case, block
// counts, bytes above 127, malformed texts and buffers of just the right or wrong size.
TEST_F(SettingsTest, ProtectedValuesDecipher) {
    settingsInit(baseKey, "Zelvo.ini");
    std::string hex = hexFor("CGR", "CGR_Id", "12");
    std::string lower = hex, mixed = hex;
    for (size_t i = 0; i < hex.size(); ++i) {
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(hex[i])));
        // Lowers every second digit, so that a letter pair can have one digit of each case.
        if (i % 2) mixed[i] = lower[i];
    }
    std::string sixteen = hexFor("CGR", "CGR_Id", "exactly16chars!!");
    std::string twoBlocks = hexFor("CGR", "Long", "more than sixteen characters");
    // 0xE3 would be negative as a signed char; it passes because the control character check
    // compares unsigned bytes.
    std::string highBytes = hexFor("CGR", "High", "S\xE3o Paulo");
    std::string withTab = hexFor("CGR", "Tab", "a\tb");
    // 255 characters take 16 blocks, 256 bytes; with the terminator that is 257, which still fits
    // the 260-byte buffer.
    std::string sixteenBlocks = hexFor("CGR", "Big", std::string(255, 'x').c_str());
    writeIni("[CGR]\r\nUpper=" + hex + "\r\nLower=" + lower + "\r\nMixed=" + mixed +
             "\r\nCGR_Id=" + hex + "\r\nExact=" + sixteen + "\r\nLong=" + twoBlocks +
             "\r\nHigh=" + highBytes + "\r\nTab=" + withTab + "\r\nBig=" + sixteenBlocks +
             "\r\nShort=" + hex.substr(1) + "\r\nExtra=" + hex + "0" +
             "\r\nSpace=" + hex.substr(0, 10) + " " + hex.substr(11) + "\r\nEmpty=\r\n");

    char out[260];
    readStringSetting("CGR", "CGR_Id", "dflt", true, sizeof out, out);
    EXPECT_STREQ(out, "12");
    // The INI key is found whatever its case, but the key of the cipher is the
    // name as spelled by the reader, so only CGR_Id deciphers.
    for (const char* key : {"Upper", "Lower", "Mixed"}) {
        // Deciphering under another key name still yields 16 bytes. The default comes back because
        // those bytes hold a control character before any zero, which hasNoControlCharacters
        // refuses.
        readStringSetting("CGR", key, "dflt", true, sizeof out, out);
        EXPECT_STREQ(out, "dflt") << key;
    }
    // Called directly with the right key name, so digit case is the one thing that differs from
    // the stored text.
    EXPECT_TRUE(decipherSettingValue("CGR", "CGR_Id", lower.c_str(), sizeof out, out));
    EXPECT_STREQ(out, "12");
    EXPECT_TRUE(decipherSettingValue("CGR", "CGR_Id", mixed.c_str(), sizeof out, out));
    EXPECT_STREQ(out, "12");

    readStringSetting("CGR", "Long", "dflt", true, sizeof out, out);
    EXPECT_STREQ(out, "more than sixteen characters");
    readStringSetting("CGR", "High", "dflt", true, sizeof out, out);
    EXPECT_STREQ(out, "S\xE3o Paulo");
    readStringSetting("CGR", "Big", "dflt", true, sizeof out, out);
    EXPECT_EQ(std::string(out), std::string(255, 'x'));
    // Tab deciphers properly and is refused for its control character; the others fail earlier, on
    // their length or on a character that is no digit.
    for (const char* key : {"Tab", "Short", "Extra", "Space", "Empty", "Absent"}) {
        readStringSetting("CGR", key, "dflt", true, sizeof out, out);
        EXPECT_STREQ(out, "dflt") << key;
    }
    // Through the integer reader's 20 bytes only one block fits.
    EXPECT_EQ(readIntSetting("CGR", "CGR_Id", -1, true), 12);
    // The 28 characters take two blocks, so 33 bytes are needed and 20 are offered; the empty
    // default then becomes -1.
    EXPECT_EQ(readIntSetting("CGR", "Long", -1, true), -1);
    // Exactly enough for 32 deciphered bytes and the terminator. One byte less is refused,
    // although the 28 visible characters would fit.
    readStringSetting("CGR", "Long", "dflt", true, 33, out);
    EXPECT_STREQ(out, "more than sixteen characters");
    readStringSetting("CGR", "Long", "dflt", true, 32, out);
    EXPECT_STREQ(out, "dflt");
}

// Stored texts enciphered outside this code (openssl enc -aes-128-ecb -nopad
// with the key laid out by hand for serial 1234ABCD, section CGR, key CGR_Id).
TEST(ProtectedKnownAnswer, StoredTextOfAKnownMachineDeciphers) {
    const struct {
        const char* plain;
        const char* stored;
    } vectors[] = {
        {"12", "720B889288E13C83CEA5C3593BF2EA80"},
        {"S\xE3o Paulo", "19405FB16FB276C38B5567D800C8F54B"},
    };
    uint8_t saved[16];
    std::memcpy(saved, machineValue, sizeof saved);
    // decipherSettingValue has no serial parameter and takes it through the global machineValue.
    // The test sets that for the known serial and puts the saved bytes back at the end;
    // encipherSettingValue gets the same serial as an argument.
    deriveMachineValue(0x1234ABCDu, machineValue);
    for (const auto& v : vectors) {
        char out[32];
        EXPECT_TRUE(decipherSettingValue("CGR", "CGR_Id", v.stored, sizeof out, out));
        // Compared as C strings, so the output must have a zero right after the text, inside the
        // 16-byte block.
        EXPECT_STREQ(v.plain, out);
        char hex[64];
        ASSERT_TRUE(encipherSettingValue("CGR", "CGR_Id", v.plain, 0x1234ABCDu, hex, sizeof hex));
        EXPECT_STREQ(v.stored, hex);
    }
    std::memcpy(machineValue, saved, sizeof saved);
}

// Sixteen characters fill the block and leave no zero inside it, so the end of the string is the
// one decipherSettingValue adds at output[16]. That is why 17 bytes are needed and a capacity of
// 16 is refused.
TEST_F(SettingsTest, ProtectedValueThatFillsItsBlockNeedsNoTerminator) {
    settingsInit(baseKey, "Zelvo.ini");
    std::string hex = hexFor("CGR", "CGR_Id", "exactly16chars!!");
    char out[20];
    ASSERT_TRUE(decipherSettingValue("CGR", "CGR_Id", hex.c_str(), sizeof out, out));
    EXPECT_STREQ(out, "exactly16chars!!");
    EXPECT_FALSE(decipherSettingValue("CGR", "CGR_Id", hex.c_str(), 16, out));
}

TEST_F(SettingsTest, StoredValueBeyondWhatTheFileReadDeliversGivesTheDefault) {
    settingsInit(baseKey, "Zelvo.ini");
    // 32 blocks: 1024 digits, of which the INI read delivers 1023. Blocks are
    // enciphered one by one, so the longest value and one more block make it.
    std::string hex =
        hexFor("CGR", "Huge", std::string(496, 'y').c_str()) + hexFor("CGR", "Huge", "yyyy");
    ASSERT_EQ(hex.size(), 1024u);
    writeIni("[CGR]\r\nHuge=" + hex + "\r\n");
    char out[260];
    readStringSetting("CGR", "Huge", "dflt", true, sizeof out, out);
    EXPECT_STREQ(out, "dflt");
}

// The enciphering side takes only what a settings read can give back: 496
// characters read back whole, one more is refused.
TEST_F(SettingsTest, LongestProtectedValueReadsBack) {
    settingsInit(baseKey, "Zelvo.ini");
    const std::string longest(maximumProtectedLength, 'z');
    std::string hex = hexFor("CGR", "Max", longest.c_str());
    // 496 characters fill 31 blocks exactly; at two digits a byte that is 992, with no extra block
    // for a terminator.
    EXPECT_EQ(hex.size(), 992u);
    writeIni("[CGR]\r\nMax=" + hex + "\r\n");
    char out[600];
    readStringSetting("CGR", "Max", "dflt", true, sizeof out, out);
    EXPECT_EQ(std::string(out), longest);

    // Much larger than the 1024 digits that 32 blocks need, so the refusals come from the length
    // of the value and not from the buffer.
    char refused[2000];
    EXPECT_FALSE(
        encipherSettingValue("CGR", "Max", (longest + "z").c_str(), 1, refused, sizeof refused));
    EXPECT_FALSE(encipherSettingValue("CGR", "Max", std::string(512, 'z').c_str(), 1, refused,
                                      sizeof refused));
}

// The 44 words a 128-bit key schedule uses; the rest of the context is not set.
constexpr size_t scheduleBytes = 44 * sizeof(uint32_t);

// Compares expanded keys, since the key bytes themselves stay inside buildSettingKey. Names that
// differ after their sixteenth character must give the same key, and names that differ in case
// must not. machineValue stays the same throughout, so its contents do not affect the outcome.
TEST(SettingKey, OnlyTheFirstSixteenCharactersOfNamesCount) {
    AesContext a, b, c;
    buildSettingKey("Section", "ABCDEFGHIJKLMNOPfirst", &a);
    buildSettingKey("Section", "ABCDEFGHIJKLMNOPsecond", &b);
    buildSettingKey("Section", "abcdefghijklmnop", &c);
    EXPECT_EQ(0, std::memcmp(a.encRoundKeys, b.encRoundKeys, scheduleBytes));
    EXPECT_NE(0, std::memcmp(a.encRoundKeys, c.encRoundKeys, scheduleBytes));
    // Both section names begin with the sixteen characters "SectionNameLonge"; the differing ends
    // are never copied into the key.
    buildSettingKey("SectionNameLonger16-one", "K", &a);
    buildSettingKey("SectionNameLonger16-two", "K", &b);
    EXPECT_EQ(0, std::memcmp(a.encRoundKeys, b.encRoundKeys, scheduleBytes));
}

TEST(SettingHelpers, HexNibbleAndControlCharacters) {
    // Starts with the high half set to show that it survives: 0xA0 becomes 0xAF and then 0xA7, and
    // the refused characters leave 0xA7 in place.
    uint8_t byte = 0xA0;
    EXPECT_TRUE(hexNibble('f', &byte));
    EXPECT_EQ(byte, 0xAF);
    EXPECT_TRUE(hexNibble('7', &byte));
    EXPECT_EQ(byte, 0xA7);
    EXPECT_FALSE(hexNibble('g', &byte));
    EXPECT_FALSE(hexNibble(' ', &byte));
    EXPECT_EQ(byte, 0xA7);
    EXPECT_TRUE(hasNoControlCharacters("plain \xE9\xFF text"));
    EXPECT_FALSE(hasNoControlCharacters("line\nbreak"));
    // 0x1F is 31, the highest value refused; the space in the accepted text above is 32, the
    // lowest allowed.
    EXPECT_FALSE(hasNoControlCharacters("\x1F"));
}

}  // namespace
