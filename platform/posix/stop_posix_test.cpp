// Being asked to stop on Linux: each signal that would end the program only
// sets the request. POSIX only: a Windows console event needs a console,
// which the tests' Wine runs lack (the whole-program tests send one).
#include <gtest/gtest.h>
#include <signal.h>

#include "platform/platform.h"

namespace {

TEST(Stop, SignalsThatWouldEndTheProgramOnlyAskItToStop) {
    EXPECT_FALSE(platform::stopRequested());
    platform::watchForStop();
    for (int signal : {SIGHUP, SIGTERM, SIGINT}) {
        EXPECT_EQ(raise(signal), 0);
        EXPECT_TRUE(platform::stopRequested()) << signal;
    }
}

}  // namespace
