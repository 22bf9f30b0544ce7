// The tests' failing calls: a call fails once, after the successes it was
// given, and what has not failed when the owner goes stays out of later tests.
#include "platform/failures.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "tests/support/test_machine.h"

namespace {

using platform::FailingCall;

TEST(FailingCalls, FailOnceInTurnAndAreDisarmedWhenTheOwnerGoes) {
    testsupport::TestMachine machine;
    const std::string name = machine.path("file.txt");
    machine.writeFile(name, "abc");
    platform::UniqueFile file(platform::createFile(name.c_str(), platform::genericRead,
                                                   platform::shareRead, platform::openExisting, 0));
    ASSERT_NE(file.get(), platform::invalidFile);
    char byte = 0;
    uint32_t done = 0;
    {
        platform::FailingCalls faults;
        faults.fail(FailingCall::readFile, platform::errorDiskFull, 1);
        faults.fail(FailingCall::flushFile, platform::errorDiskFull, 5);
        EXPECT_TRUE(platform::readFile(file.get(), &byte, 1, &done));
        EXPECT_FALSE(platform::readFile(file.get(), &byte, 1, &done));
        EXPECT_EQ(platform::lastError(), platform::errorDiskFull);
        EXPECT_TRUE(platform::readFile(file.get(), &byte, 1, &done));
        EXPECT_EQ(byte, 'b');
    }
    // The flush was armed for later: gone with its owner.
    platform::UniqueFile written(platform::createFile(
        machine.path("out.txt").c_str(), platform::genericWrite, 0, platform::createAlways, 0));
    ASSERT_NE(written.get(), platform::invalidFile);
    for (int call = 0; call < 7; ++call) EXPECT_TRUE(platform::flushFile(written.get())) << call;
}

}  // namespace
