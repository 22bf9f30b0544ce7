#include "packer/discovery.h"

#include <gtest/gtest.h>

#include "packer/discovery_test_fixture.h"

namespace {

using namespace discoverytest;

TEST_F(DiscoveryTest, ComponentsFromTheRegistry) {
    EXPECT_EQ(start(), 0u);
    machine.setRegistryString(RegistryRoot::localMachine, serverKey, "AppData", "C:\\Srv");
    machine.setRegistryString(RegistryRoot::localMachine, clientKey, "AppData", "C:\\Cli");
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

TEST_F(DiscoveryTest, ServerFoundThroughSettingsFileInCurrentFolder) {
    machine.writeFile(machine.path("Here\\Zelvo.ini"), "");
    auto saved = std::filesystem::current_path();
    std::filesystem::current_path(machine.native(machine.path("Here")));
    uint32_t found = start();
    std::string dataDir = run.found.serverDataDir;
    std::filesystem::current_path(saved);
    EXPECT_EQ(found, componentServer);
    // The folder, not the file's name: it holds the server's Log and Data.
    EXPECT_EQ(dataDir, machine.path("Here"));
}

TEST_F(DiscoveryTest, OnlyAnAbsoluteDesktopIsRead) {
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

}  // namespace
