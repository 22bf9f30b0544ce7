// Environment texts as Windows expands them, and the program's own places.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "tests/support/test_machine.h"

namespace {

using platform::RegistryRoot;
using testsupport::TestMachine;

// Turns the call's result into a text the tables can compare. The returned size counts the
// terminator, so a good result is one more than the text's length; a size above the buffer's means
// the text did not fit.
std::string expanded(const char* text) {
    char buffer[platform::pathCapacity];
    uint32_t needed = platform::expandEnvironmentText(text, buffer, sizeof buffer);
    if (needed == 0 || needed > sizeof buffer) return "<failed>";
    EXPECT_EQ(needed, std::string(buffer).size() + 1) << text;
    return buffer;
}

// The rules of the expansion, the same on both builds.
TEST(ExpandEnvironment, WindowsRules) {
    TestMachine machine;
    char windows[platform::pathCapacity];
    // More than two characters are required because the first two are cut off below as the drive,
    // such as "C:".
    ASSERT_GT(platform::windowsDirectory(windows, sizeof windows), 2u);
    const std::string root = windows;
    const std::string drive = root.substr(0, 2);
    // A lone sign and an empty pair stand for themselves, and a variable's name is found whatever
    // its case.
    struct Case {
        const char* text;
        std::string result;
    } cases[] = {
        {"%SystemRoot%\\x", root + "\\x"},
        {"%SYSTEMDRIVE%", drive},
        {"%windir%", root},
        {"no variable", "no variable"},
        {"100%", "100%"},
        {"%%", "%%"},
        {"%ZV_NO_SUCH_NAME%\\x", "%ZV_NO_SUCH_NAME%\\x"},
        // A name that is not set keeps both its signs; what follows is text.
        {"%ZV_NO_SUCH_NAME%SystemDrive%", "%ZV_NO_SUCH_NAME%SystemDrive%"},
        {"%ZV_NO_SUCH_NAME%%SystemDrive%", "%ZV_NO_SUCH_NAME%" + drive},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(expanded(c.text), c.result) << c.text;
    // Too small a buffer: the size needed, terminator included.
    char small[4];
    // With a Windows folder of "C:\\windows", ten characters, the answer is 11 although the buffer
    // holds 4.
    EXPECT_EQ(platform::expandEnvironmentText("%SystemRoot%", small, sizeof small),
              root.size() + 1);
}

// What Wine sets for a 32-bit program comes from the prefix's keys. Linux
// only: a Windows process takes its environment when it starts.
TEST(ExpandEnvironment, VariablesFromThePrefix) {
    TestMachine machine;
    char prefix[1024];
    if (!platform::machinePrefix(prefix, sizeof prefix)) GTEST_SKIP() << "read from the prefix";
    // Registry texts are stored with their terminating zero, which a std::string leaves out of its
    // size, so it is appended as a character of its own.
    auto text = [](const std::string& value) { return value + std::string(1, '\0'); };
    // Both program folders are set to different values, so that the check of %ProgramFiles% below
    // can tell which of them a 32-bit program is given.
    machine.setRegistryValue(
        RegistryRoot::localMachine, "Software\\Microsoft\\Windows\\CurrentVersion",
        "ProgramFilesDir (x86)", platform::regSz, text("C:\\Program Files (x86)"));
    machine.setRegistryValue(RegistryRoot::localMachine,
                             "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                             platform::regSz, text("C:\\Program Files"));
    const char* const profiles = "Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
    // These values contain variables themselves: %ProgramData% gives "C:\\ProgramData" only when
    // the %SystemDrive% inside the stored text is expanded too.
    machine.setRegistryValue(RegistryRoot::localMachine, profiles, "ProgramData",
                             platform::regExpandSz, text("%SystemDrive%\\ProgramData"));
    machine.setRegistryValue(RegistryRoot::localMachine, profiles, "Public", platform::regExpandSz,
                             text("%SystemDrive%\\users\\Public"));
    machine.setRegistryValue(RegistryRoot::localMachine,
                             "System\\CurrentControlSet\\Control\\Session Manager\\Environment",
                             "ZelvoHome", platform::regExpandSz, text("%SystemDrive%\\Zelvo"));
    machine.setRegistryValue(RegistryRoot::currentUser, "Volatile Environment", "USERPROFILE",
                             platform::regSz, text("C:\\users\\caixa"));
    machine.setRegistryValue(RegistryRoot::currentUser, "Environment", "TEMP",
                             platform::regExpandSz, text("%USERPROFILE%\\Temp"));
    EXPECT_EQ(expanded("%ProgramFiles%"), "C:\\Program Files (x86)");
    // One registry value, ProgramData, feeds both names.
    EXPECT_EQ(expanded("%ProgramData%|%ALLUSERSPROFILE%"), "C:\\ProgramData|C:\\ProgramData");
    EXPECT_EQ(expanded("%PUBLIC%"), "C:\\users\\Public");
    EXPECT_EQ(expanded("%TEMP%"), "C:\\users\\caixa\\Temp");
    EXPECT_EQ(expanded("%zelvohome%"), "C:\\Zelvo");
    char temporary[platform::pathCapacity];
    // The temporary folder follows the TEMP set above and comes without a closing backslash.
    ASSERT_GT(platform::temporaryFolder(temporary, sizeof temporary), 0u);
    EXPECT_STREQ(temporary, "C:\\users\\caixa\\Temp");
}

TEST(ProgramPlaces, OwnFolderAndTheSearchPath) {
    char own[platform::pathCapacity];
    uint32_t length = platform::programFolder(own, sizeof own);
    ASSERT_GT(length, 0u);
    // The folder is proved right by finding this very test program in it, under the name
    // platform_test and the build's suffix.
    std::string program = std::string(own) + "\\platform_test" + platform::programSuffix;
    EXPECT_NE(platform::fileAttributes(program.c_str()), platform::invalidFileAttributes)
        << program;
    char found[platform::pathCapacity];
    EXPECT_FALSE(platform::findOnSearchPath("zv-no-such-program.exe", found, sizeof found));
}

// The desk's reader takes paths as a user types them and works in a scratch
// folder that needs no Zelvo installation.
TEST(ProgramPlaces, ArgumentPathsAndTheScratchFolder) {
    TestMachine machine;
    // The byte E1 is an accented letter in Windows-1252. It makes the two spellings of the name
    // differ wherever the system keeps names in UTF-8.
    const std::string file = machine.path("pacote \xE1.zip");
    machine.writeFile(file, "zip");
    char native[platform::pathCapacity];
    // Produces the spelling a user would type on this system, which is then turned back into the
    // layer's own form.
    ASSERT_TRUE(platform::nativePath(file.c_str(), native, sizeof native));
    char path[platform::pathCapacity];
    ASSERT_TRUE(platform::pathFromArgument(native, path, sizeof path));
    EXPECT_NE(platform::fileAttributes(path), platform::invalidFileAttributes) << path;

    char here[platform::pathCapacity];
    ASSERT_GT(platform::currentDirectory(here, sizeof here), 0u);
    ASSERT_TRUE(platform::setCurrentDirectory(machine.path("").c_str()));
    // The name as the system spells it: UTF-8 on Linux.
    const std::string name =
        std::string(native).substr(std::string(native).find_last_of("/\\") + 1);
    // On Windows the path stays relative: it is checked before the folder changes back.
    const bool relative = platform::pathFromArgument(name.c_str(), path, sizeof path);
    const uint32_t attributes = platform::fileAttributes(path);
    // The folder is restored before the results are asserted: a failed ASSERT leaves the test at
    // once, and the tests after it would run in this machine's folder.
    platform::setCurrentDirectory(here);
    ASSERT_TRUE(relative);
    EXPECT_NE(attributes, platform::invalidFileAttributes) << path;

    // Four bytes cannot hold the path, and the call must say so instead of cutting it short.
    EXPECT_FALSE(platform::pathFromArgument(native, path, 4));
    EXPECT_EQ(platform::lastError(), platform::errorFilenameTooLong);

    char scratch[platform::pathCapacity];
    ASSERT_GT(platform::scratchFolder(scratch, sizeof scratch), 0u);
    // The scratch folder lies outside the test machine, so the test removes what it makes there.
    const std::string folder = std::string(scratch) + "\\zv-scratch-test";
    ASSERT_TRUE(platform::createDirectory(folder.c_str())) << folder;
    EXPECT_TRUE(platform::removeDirectory(folder.c_str()));
}

}  // namespace
