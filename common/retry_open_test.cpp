#include "common/retry_open.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_machine.h"

namespace {

using testsupport::TestMachine;

// The injected sleep: records the waits and moves a virtual clock, at which a
// test may let go of the file it holds.
std::vector<uint32_t> waits;
// The sum of the recorded waits in milliseconds. A releaseAt of 0 means the file is held
// throughout.
uint32_t virtualTime = 0;
uint32_t releaseAt = 0;
platform::FileHandle heldFile = platform::invalidFile;

void recordSleep(uint32_t milliseconds) {
    waits.push_back(milliseconds);
    virtualTime += milliseconds;
    // Sleeping is allowed to disturb the error state; the routines must not care.
    platform::setLastError(0);
    errno = 0;
    // Letting go inside the sleep puts the release between two attempts, so the next attempt is
    // the first that can succeed.
    if (heldFile != platform::invalidFile && releaseAt != 0 && virtualTime >= releaseAt) {
        platform::closeFile(heldFile);
        heldFile = platform::invalidFile;
    }
}

// The recorder is a plain function pointer and can carry no state of its own, so its state is
// global and SetUp resets it for each test.
class RetryOpen : public ::testing::Test {
  protected:
    void SetUp() override {
        waits.clear();
        virtualTime = 0;
        releaseAt = 0;
        heldFile = platform::invalidFile;
        path = machine.path("held.dat");
        machine.writeFile(path, "data");
    }
    void TearDown() override {
        // Covers the tests that end with the file still held, so that no handle outlives its test.
        if (heldFile != platform::invalidFile) platform::closeFile(heldFile);
        heldFile = platform::invalidFile;
    }
    void holdFile() {
        // Sharing nothing makes any second open fail, even one from this same process.
        heldFile = platform::createFile(path.c_str(), platform::genericRead, platform::shareNone,
                                        platform::openExisting, 0);
        ASSERT_NE(heldFile, platform::invalidFile);
    }
    platform::FileHandle openForExport(const std::string& name) {
        return createFileWithRetry(name.c_str(), platform::genericRead, platform::shareNone,
                                   platform::openExisting, platform::fileFlagWriteThrough,
                                   recordSleep);
    }

    TestMachine machine;
    std::string path;
};

// The wait doubles each time, and the sixth failure is followed by a wait too: six attempts, six
// waits, 6300 ms together.
const std::vector<uint32_t> fullSchedule = {100, 200, 400, 800, 1600, 3200};

TEST_F(RetryOpen, MissingFileFailsAtOnceWithFileNotFound) {
    EXPECT_EQ(openForExport(machine.path("absent.dat")), platform::invalidFile);
    EXPECT_EQ(platform::lastError(), platform::errorFileNotFound);
    EXPECT_TRUE(waits.empty());
}

TEST_F(RetryOpen, FileHeldThroughoutCostsSixAttemptsAndLeavesSharingViolation) {
    holdFile();
    EXPECT_EQ(openForExport(path), platform::invalidFile);
    EXPECT_EQ(platform::lastError(), platform::errorSharingViolation);
    EXPECT_EQ(waits, fullSchedule);
    EXPECT_EQ(virtualTime, 6300u);
}

TEST_F(RetryOpen, FileReleasedAfter250msOpensAtTheThirdAttempt) {
    holdFile();
    // After the first wait the clock shows 100, after the second 300, which is past 250: the file
    // is released then and the third attempt opens it.
    releaseAt = 250;
    platform::FileHandle file = openForExport(path);
    ASSERT_NE(file, platform::invalidFile);
    platform::closeFile(file);
    EXPECT_EQ(waits, (std::vector<uint32_t>{100, 200}));
}

// The kit's own files: a hold is waited out for 30 s, in waits that grow to
// 6.4 s; a file that is missing is not waited for.
TEST_F(RetryOpen, KitsOwnFileHeldIsWaitedForThirtySecondsInGrowingWaits) {
    holdFile();
    auto open = [this] {
        platform::UniqueFile file(platform::createFile(
            path.c_str(), platform::genericRead, platform::shareRead, platform::openExisting, 0));
        return file.valid();
    };
    EXPECT_FALSE(retryWhileHeld(open, recordSleep));
    EXPECT_EQ(platform::lastError(), platform::errorSharingViolation);
    EXPECT_EQ(waits,
              (std::vector<uint32_t>{100, 200, 400, 800, 1600, 3200, 6400, 6400, 6400, 4500}));
    EXPECT_EQ(virtualTime, 30000u);

    waits.clear();
    virtualTime = 0;
    platform::closeFile(heldFile);
    holdFile();
    releaseAt = 12000;
    EXPECT_TRUE(retryWhileHeld(open, recordSleep));
    EXPECT_EQ(virtualTime, 12700u);

    waits.clear();
    path = machine.path("absent.dat");
    EXPECT_FALSE(retryWhileHeld(open, recordSleep));
    EXPECT_EQ(platform::lastError(), platform::errorFileNotFound);
    EXPECT_TRUE(waits.empty());
}

TEST_F(RetryOpen, FreeFileOpensWithoutWaiting) {
    platform::FileHandle file = openForExport(path);
    ASSERT_NE(file, platform::invalidFile);
    // The handle shares nothing, so it must be closed before the stream is opened, or that open
    // would itself have to wait.
    platform::closeFile(file);
    std::FILE* stream = openStreamWithRetry(path.c_str(), "r", recordSleep);
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
    EXPECT_TRUE(waits.empty());
}

TEST_F(RetryOpen, StreamOnHeldFileRetriesWhileAccessIsDenied) {
    holdFile();
    // Mode "w" empties a file it manages to open, which is why the content is checked further
    // down.
    EXPECT_EQ(openStreamWithRetry(path.c_str(), "w", recordSleep), nullptr);
    EXPECT_EQ(errno, EACCES);
    // The last attempt's reason, whatever the sleep after it did.
    EXPECT_EQ(platform::lastError(), platform::errorSharingViolation);
    EXPECT_EQ(waits, fullSchedule);
    // The refused opener must not have emptied the file.
    platform::closeFile(heldFile);
    // Forgetting the closed handle keeps recordSleep and TearDown from closing it a second time.
    heldFile = platform::invalidFile;
    EXPECT_EQ(machine.readFile(path), "data");

    // The second half repeats the case with a release at 250 ms, starting from an empty record and
    // a clock at zero.
    waits.clear();
    virtualTime = 0;
    holdFile();
    releaseAt = 250;
    std::FILE* stream = openStreamWithRetry(path.c_str(), "w", recordSleep);
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
    EXPECT_EQ(waits, (std::vector<uint32_t>{100, 200}));
}

// A missing folder is not a file in use, so the first failure is returned with its own error and
// without a wait.
TEST_F(RetryOpen, StreamInMissingFolderFailsAtOnce) {
    EXPECT_EQ(openStreamWithRetry(machine.path("no such folder\\x.txt").c_str(), "w", recordSleep),
              nullptr);
    EXPECT_NE(errno, EACCES);
    EXPECT_EQ(platform::lastError(), platform::errorPathNotFound);
    EXPECT_TRUE(waits.empty());
}

// ---- Another process holds the file ----------------------------------------
//
// The holder is this test program started again with the disabled test below
// selected. Under Wine only a Wine process's sharing locks count, and on Linux
// the holder's exclusive lock is the same one the platform layer takes, so the
// one program serves both builds.

constexpr const char* holderMark = "zv-hold-file";

std::string readyMarkOf(const std::string& file) {
    return file + ".ready";
}

// Run as a helper, this holds the file named after holderMark for the number of milliseconds that
// follows it, then exits.
TEST(RetryOpenHolder, DISABLED_HoldFileForAnotherTest) {
    const std::vector<std::string> arguments = ::testing::internal::GetArgvs();
    std::string file;
    uint32_t holdFor = 0;
    // The bound i + 2 leaves room for the two values after the mark.
    for (size_t i = 0; i + 2 < arguments.size(); ++i) {
        if (arguments[i] == holderMark) {
            file = arguments[i + 1];
            holdFor = static_cast<uint32_t>(std::stoul(arguments[i + 2]));
        }
    }
    if (file.empty()) GTEST_SKIP() << "only run as the helper of HeldByAnotherProcess";
    platform::FileHandle held = platform::createFile(
        file.c_str(), platform::genericRead, platform::shareNone, platform::openExisting, 0);
    ASSERT_NE(held, platform::invalidFile);
    const std::string ready = readyMarkOf(file);
    // Made only after the file is held, so whoever sees the mark file knows the lock is in place.
    platform::FileHandle mark = platform::createFile(
        ready.c_str(), platform::genericWrite, platform::shareRead, platform::createAlways, 0);
    ASSERT_NE(mark, platform::invalidFile);
    platform::closeFile(mark);
    platform::sleepMilliseconds(holdFor);
    platform::closeFile(held);
}

std::vector<uint32_t> realWaits;
void recordAndSleep(uint32_t milliseconds) {
    realWaits.push_back(milliseconds);
    platform::sleepMilliseconds(milliseconds);
}

// Starts the holder on a thread, waits for its mark file, then opens the held file with real
// sleeps. The checks before the join are EXPECTs, as an early return would destroy a thread that
// is still joinable and end the whole program.
TEST(RetryOpenContention, FileHeldByAnotherProcessOpensOnceReleased) {
    TestMachine machine;
    const std::string path = machine.path("contended.dat");
    machine.writeFile(path, "data");

    const std::string self = ::testing::internal::GetArgvs().at(0);
    const std::string holdFor = "1000";
    // The holder is disabled, so the filter alone would not run it; the second flag is needed too.
    // The last three entries are what the holder looks for.
    const char* arguments[] = {"--gtest_filter=RetryOpenHolder.*",
                               "--gtest_also_run_disabled_tests",
                               "--gtest_brief=1",
                               holderMark,
                               path.c_str(),
                               holdFor.c_str()};
    bool started = false;
    uint32_t exitCode = 1;
    std::thread holder(
        [&] { started = platform::runProgram(self.c_str(), arguments, 6, false, &exitCode); });

    // A Wine process can take seconds to start; give it plenty.
    bool ready = false;
    // Up to 600 polls 50 ms apart, about 30 seconds.
    for (int i = 0; i < 600 && !ready; ++i) {
        ready = machine.exists(readyMarkOf(path));
        if (!ready) platform::sleepMilliseconds(50);
    }
    if (ready) {
        // Held now: a plain stream open is refused as "access denied", a
        // handle open as a sharing violation.
        errno = 0;
        EXPECT_EQ(platform::openStream(path.c_str(), "r"), nullptr);
        EXPECT_EQ(errno, EACCES);

        realWaits.clear();
        // Waits of 100, 200, 400 and 800 ms add up to 1500, so the 1000 ms hold should end well
        // before the six attempts are used up.
        platform::FileHandle file = createFileWithRetry(
            path.c_str(), platform::genericRead, platform::shareNone, platform::openExisting,
            platform::fileFlagWriteThrough, recordAndSleep);
        EXPECT_NE(file, platform::invalidFile);
        if (file != platform::invalidFile) platform::closeFile(file);
        EXPECT_FALSE(realWaits.empty());
    }
    // started and exitCode are written by the thread and may be read only after the join.
    holder.join();
    ASSERT_TRUE(ready) << "the holder never held the file";
    EXPECT_TRUE(started);
    EXPECT_EQ(exitCode, 0u);
}

}  // namespace
