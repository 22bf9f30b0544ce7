// The free space and the file system of the disk that holds a folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "tests/support/test_machine.h"

namespace {

using testsupport::TestMachine;

TEST(DiskFreeBytes, FolderAndFileSystemAgree) {
    TestMachine machine;
    uint64_t free = 0;
    ASSERT_TRUE(platform::diskFreeBytes(machine.root().c_str(), &free));
    // Other programs write to the disk meanwhile: the two readings agree
    // within a margin far below the unit mistakes (blocks, 32-bit counts).
    uint64_t other = std::filesystem::space(machine.native(machine.root())).available;
    uint64_t difference = free > other ? free - other : other - free;
    EXPECT_LT(difference, 1ull << 30) << free << " " << other;
    EXPECT_GT(free, 0u);

    uint64_t untouched = 12345;
    EXPECT_FALSE(platform::diskFreeBytes(machine.path("missing\\folder").c_str(), &untouched));
    EXPECT_EQ(platform::lastError(), platform::errorPathNotFound);
    EXPECT_EQ(untouched, 12345u);
}

TEST(DiskFreeBytes, ShareInThePrefix) {
    // Windows needs a real server for this; the Linux build keeps shares
    // where Wine does, in the prefix.
    TestMachine machine;
    char prefix[1024];
    if (!platform::machinePrefix(prefix, sizeof prefix)) GTEST_SKIP() << "a share needs a server";
    std::filesystem::path desktop =
        std::filesystem::path(prefix) / "dosdevices" / "unc" / "Server" / "Share" / "Desktop";
    std::filesystem::create_directories(desktop);
    uint64_t free = 0;
    EXPECT_TRUE(platform::diskFreeBytes("\\\\SERVER\\share\\Desktop", &free));
    EXPECT_TRUE(platform::diskFreeBytes("\\\\server\\share", &free));
    EXPECT_GT(free, 0u);
    EXPECT_TRUE(platform::createDirectory("\\\\server\\share\\Desktop\\pack"));
    EXPECT_TRUE(std::filesystem::is_directory(desktop / "pack"));
    EXPECT_FALSE(platform::diskFreeBytes("\\\\other\\share", &free));
    EXPECT_EQ(platform::lastError(), platform::errorPathNotFound);
}

// The file system of a folder's volume: the test folders lie on no FAT
// disk, which Wine names NTFS as it names any other Linux file system.
TEST(VolumeFileSystem, ATestFolderIsOnNtfsAsWineSaysIt) {
    TestMachine machine;
    char name[32] = "";
    ASSERT_TRUE(platform::volumeFileSystem(machine.root().c_str(), name, sizeof name));
    EXPECT_STREQ(name, "NTFS");
}

// Every build's tests run on Wine: the Linux build on a prefix, the Windows
// builds under Wine itself, with the test set-up's WINEPREFIX.
TEST(WineHost, VersionAndPrefixOnEveryBuild) {
    TestMachine machine;
    platform::WineHost host;
    ASSERT_TRUE(platform::wineHost(&host));
    // "8.0", "9.0-rc1": a version begins with its major number.
    EXPECT_TRUE(host.version[0] >= '1' && host.version[0] <= '9') << host.version;
    EXPECT_NE(std::string(host.version).find('.'), std::string::npos) << host.version;
    char prefix[1024];
    if (platform::machinePrefix(prefix, sizeof prefix))
        EXPECT_STREQ(host.prefix, prefix);
    else
        EXPECT_NE(host.prefix[0], '\0');
}

}  // namespace
