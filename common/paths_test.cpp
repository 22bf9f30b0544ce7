/*
 * Checks formatPath at its limit: 255 characters and "\Log" make 259, which fits with the
 * terminator, while one more is refused.
 */
#include "common/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PackerPaths, TooLongPathsAreRefusedNotCut) {
    char out[pathCapacity];
    std::string fits(255, 'a');
    EXPECT_TRUE(formatPath(out, "%s\\Log", fits.c_str()));
    EXPECT_EQ(std::string(out), fits + "\\Log");
    std::string tooLong(256, 'a');
    EXPECT_FALSE(formatPath(out, "%s\\Log", tooLong.c_str()));
    EXPECT_STREQ(out, "");
}

}  // namespace
