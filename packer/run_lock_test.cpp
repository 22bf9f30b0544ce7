// The run lock: one holder at a time, and the lock goes with its holder.
#include "packer/run_lock.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "common/paths.h"
#include "tests/support/test_machine.h"

namespace {

using testsupport::TestMachine;

TEST(RunLock, OneHolderAtATimeAndReleasedWhenItsHolderGoes) {
    TestMachine machine;
    const std::string desktop = machine.makeDesktop();
    const std::string lockFile = desktop + "\\" + runLockName;
    char path[pathCapacity];
    uint32_t error = 0;
    {
        RunLock first;
        ASSERT_EQ(first.acquire(path, &error), RunLockOutcome::taken);
        EXPECT_EQ(std::string(path), lockFile);
        RunLock second;
        EXPECT_EQ(second.acquire(path, &error), RunLockOutcome::busy);
        EXPECT_EQ(error, platform::errorSharingViolation);
        // Moved, the lock stays held: by its new holder only.
        RunLock moved = std::move(first);
        EXPECT_FALSE(first.held());
        EXPECT_TRUE(moved.held());
        EXPECT_EQ(second.acquire(path, &error), RunLockOutcome::busy);
    }
    RunLock again;
    EXPECT_EQ(again.acquire(path, &error), RunLockOutcome::taken);
    again.release();
    EXPECT_FALSE(again.held());
    EXPECT_FALSE(machine.exists(lockFile));
}

// A Desktop on a drive the machine lacks: nothing to make there, and nothing
// to delete either.
TEST(RunLock, ADesktopOnADriveTheMachineLacksIsNoDrive) {
    TestMachine machine;
    if (platform::fileAttributes("Q:\\") != platform::invalidFileAttributes)
        GTEST_SKIP() << "this machine has a drive Q:";
    machine.setRegistryString(
        platform::RegistryRoot::currentUser,
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Desktop",
        "Q:\\Users\\caixa\\Desktop");
    char path[pathCapacity];
    uint32_t error = 0;
    RunLock lock;
    EXPECT_EQ(lock.acquire(path, &error), RunLockOutcome::noDrive);
    EXPECT_EQ(std::string(path), std::string("Q:\\Users\\caixa\\Desktop\\") + runLockName);
    EXPECT_FALSE(lock.held());
}

}  // namespace
