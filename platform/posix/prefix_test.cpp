// Linux only: how the layer turns a Windows path of the prefix into a Linux one.
#include "platform/posix/prefix.h"

#include <gtest/gtest.h>

#include "tests/support/test_machine.h"

namespace {

TEST(PrefixPaths, ADriveAtTheSystemsRootNamesItOnce) {
    testsupport::TestMachine machine;  // its z: is "/", as Wine makes it
    EXPECT_EQ(platform::posix::unixPath("Z:\\tmp"), "/tmp");
    EXPECT_EQ(platform::posix::unixPath("Z:\\"), "/");
    EXPECT_EQ(platform::posix::unixPath("Z:"), "/");
}

}  // namespace
