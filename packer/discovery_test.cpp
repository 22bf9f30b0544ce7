/*
 * Checks which components and folders are read from a test machine's registry, settings file and
 * environment. Each test first writes values through machine, then calls start() or
 * readDesktopPath and compares the results. start() runs the detection again on the same run
 * object, so one test can change a value and look at the effect. The last test also writes the
 * manifest to a file, because the note about an unknown variable is checked in its text.
 */
#include "packer/discovery.h"

#include <gtest/gtest.h>

#include "packer/discovery_test_fixture.h"
#include "packer/manifest.h"

namespace {

using namespace discoverytest;

TEST_F(DiscoveryTest, ComponentsFromTheRegistry) {
    EXPECT_EQ(start(), 0u);
    machine.setRegistryString(RegistryRoot::localMachine, serverKey, "AppData", "C:\\Srv");
    machine.setRegistryString(RegistryRoot::localMachine, clientKey, "AppData", "C:\\Cli");
    // The VPN name is compared exactly, so in lower case it does not count, although the folder
    // value Dados is already there. The change to upper case below is what adds the third flag.
    machine.setRegistryString(RegistryRoot::localMachine, serverKey, "VPNName", "tubrix");
    machine.setRegistryString(RegistryRoot::localMachine, "Software\\Welmar\\Tubrix", "Dados",
                              "C:\\Tbx");
    EXPECT_EQ(start(), componentServer | componentClient);
    EXPECT_STREQ(run.found.serverDataDir, "C:\\Srv");
    EXPECT_STREQ(run.found.clientDataDir, "C:\\Cli");
    machine.setRegistryString(RegistryRoot::localMachine, serverKey, "VPNName", "TUBRIX");
    EXPECT_EQ(start(), componentServer | componentClient | componentTubrix);
    EXPECT_EQ(run.found.components, componentServer | componentClient | componentTubrix);
    EXPECT_STREQ(run.found.tubrixDataDir, "C:\\Tbx");
}

// No registry value is set here, so detection falls back on the relative name Zelvo.ini, which is
// found while Here is the current folder.
TEST_F(DiscoveryTest, ServerFoundThroughSettingsFileInCurrentFolder) {
    machine.writeFile(machine.path("Here\\Zelvo.ini"), "");
    auto saved = std::filesystem::current_path();
    std::filesystem::current_path(machine.native(machine.path("Here")));
    uint32_t found = start();
    // The current folder belongs to the whole process, so the result is copied and the folder put
    // back before anything is checked.
    std::string dataDir = run.found.serverDataDir;
    std::filesystem::current_path(saved);
    EXPECT_EQ(found, componentServer);
    // The folder, not the file's name: it holds the server's Log and Data.
    EXPECT_EQ(dataDir, machine.path("Here"));
}

TEST_F(DiscoveryTest, OnlyAnAbsoluteDesktopIsRead) {
    // The refused values each lack a part: "C:Desktop" has a drive but no root, "\Users\Desktop" a
    // root but no drive, and "\\" a network prefix without a server name.
    struct Case {
        const char* value;
        bool read;
    } cases[] = {
        {"C:\\Users\\caixa\\Desktop", true},
        {"c:/Users/caixa/Desktop", true},
        {"\\\\server\\share\\Desktop", true},
        {"", false},
        {"..", false},
        {"Desktop", false},
        {"C:Desktop", false},
        {"\\Users\\Desktop", false},
        {"\\\\", false},
    };
    for (const Case& c : cases) {
        machine.setRegistryString(
            RegistryRoot::currentUser,
            "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Desktop",
            c.value);
        char read[pathCapacity];
        EXPECT_EQ(readDesktopPath(read), c.read) << c.value;
        if (c.read) {
            EXPECT_STREQ(read, c.value);
        }
    }
}

// Folder values as Windows programs read them: REG_EXPAND_SZ expanded with
// the machine's environment, surrounding quotes and trailing blanks dropped.
// A variable the machine lacks stays as written, and the manifest says so.
TEST_F(DiscoveryTest, FolderValuesAsWindowsProgramsReadThem) {
    char windows[pathCapacity];
    // More than two characters are needed so that the first two can serve as the drive, as in
    // "C:".
    ASSERT_GT(platform::windowsDirectory(windows, sizeof windows), 2u);
    const std::string systemRoot = windows;
    const std::string drive = systemRoot.substr(0, 2);
    // The type decides on expansion: the same %SystemDrive% is replaced in a REG_EXPAND_SZ value
    // and kept in a REG_SZ one. Blanks are dropped both after the closing quote and before it. The
    // single % in "100%" names no variable.
    struct Case {
        uint32_t type;
        std::string value;
        std::string folder;
    } cases[] = {
        {platform::regExpandSz, "%SystemDrive%\\Zelvo\\Servidor", drive + "\\Zelvo\\Servidor"},
        {platform::regExpandSz, "%systemroot%\\Zelvo", systemRoot + "\\Zelvo"},
        {platform::regSz, "%SystemDrive%\\Zelvo", "%SystemDrive%\\Zelvo"},
        {platform::regSz, "\"C:\\Zelvo\\Servidor\"", "C:\\Zelvo\\Servidor"},
        {platform::regSz, "C:\\Zelvo\\Servidor  \t", "C:\\Zelvo\\Servidor"},
        {platform::regExpandSz, "\"%SystemDrive%\\Zelvo \" ", drive + "\\Zelvo"},
        {platform::regExpandSz, "100%\\Zelvo", "100%\\Zelvo"},
        {platform::regExpandSz, "%ZVZIPLOG_NO_SUCH_VARIABLE%\\Zelvo",
         "%ZVZIPLOG_NO_SUCH_VARIABLE%\\Zelvo"},
    };
    for (const Case& c : cases) {
        // The value is stored with its terminating zero as part of the data.
        machine.setRegistryValue(RegistryRoot::localMachine, clientKey, "AppData", c.type,
                                 c.value + std::string(1, '\0'));
        // A fresh manifest for each case, so that a note found below belongs to this value.
        run.manifest = Manifest{};
        EXPECT_EQ(start(), componentClient) << c.value;
        EXPECT_EQ(std::string(run.found.clientDataDir), c.folder) << c.value;
        ASSERT_TRUE(run.manifest.write(machine.path("manifest.txt").c_str()));
        bool said = machine.readFile(machine.path("manifest.txt"))
                        .find("configuracao\tHKEY_LOCAL_MACHINE\\" + std::string(clientKey) +
                              "\\AppData\t") != std::string::npos;
        // The plain REG_SZ value with %SystemDrive% expects no note, since only expanded values
        // are searched for leftover variables.
        EXPECT_EQ(said, c.value.find("NO_SUCH") != std::string::npos) << c.value;
    }
}

}  // namespace
