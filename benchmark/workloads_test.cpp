/*
 * Checks the write cycle, the random fill and the work-file operations, the latter on real files
 * in a fresh folder for each test. The folder tests pass in their own count, cursor and index,
 * then compare these with the returned code, the last error and what is on disk. One test forces
 * platform calls to fail in order to reach the error paths. Where the last error is checked, it is
 * read before any further file operation can replace it.
 */
#include "benchmark/workloads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "benchmark/test_folder.h"
#include "platform/failures.h"
#include "platform/platform.h"

namespace {

using benchmarktest::WorkFolderTest;
namespace fs = std::filesystem;

// Takes 56 targets, one more than the 1 + 2 + ... + 10 = 55 of a cycle, so the wrap to (0,0) is
// compared too.
TEST(WriteCursorTest, CyclesThroughEveryBlockOfEveryFileIn55Writes) {
    WriteCursor cursor = {0, 0};
    std::vector<std::pair<int, int>> targets;
    for (int write = 0; write < 56; ++write) {
        targets.emplace_back(cursor.file, cursor.block);
        advanceWriteCursor(&cursor);
    }
    std::vector<std::pair<int, int>> expected;
    for (int file = 0; file < workFileCount; ++file)
        for (int block = 0; block <= file; ++block) expected.emplace_back(file, block);
    expected.emplace_back(0, 0);
    EXPECT_EQ(targets, expected);
    // Spot checks in offsets: the 55th write at 1152 in file 9.
    EXPECT_EQ(targets[54].second * 128, 1152);
}

TEST(FillRandomTest, ReseedsFromTheTickCountOnEveryFill) {
    uint8_t first[64], second[64];
    uint32_t before, after;
    // Two fills within the same tick give the same bytes.
    do {
        // Equal readings around both fills prove that they used the same seed. If the tick changed
        // in between, the bytes could rightly differ, so the attempt is repeated.
        before = platform::tickCount();
        fillRandom(first, sizeof first);
        fillRandom(second, sizeof second);
        after = platform::tickCount();
    } while (before != after);
    EXPECT_EQ(0, std::memcmp(first, second, sizeof first));
    // A fill that wrote one constant value would also pass the comparison above, so at least one
    // byte must differ from the first.
    bool varied = false;
    for (uint8_t byte : first) varied |= byte != first[0];
    EXPECT_TRUE(varied);
}

using WorkloadTest = WorkFolderTest;

// Starts in an empty folder, so the writes themselves create the files. File 0 ends with one block
// and file 9 with ten.
TEST_F(WorkloadTest, WritesFillEachFileToItsBlocksAndTheCycleStartsAgain) {
    int32_t count = 0;
    WriteCursor cursor = {0, 0};
    for (int write = 0; write < 55; ++write) ASSERT_EQ(0, writeOperation(&count, &cursor));
    EXPECT_EQ(55, count);
    for (int index = 0; index < workFileCount; ++index)
        EXPECT_EQ(static_cast<uintmax_t>(index + 1) * 128, fs::file_size(workFile(index)));
    // Taken before the extra write, to show afterwards that the last file was left alone.
    std::string file9 = read(workFile(9));

    // The 56th write goes to offset 0 of file 0 again; nothing else changes.
    ASSERT_EQ(0, writeOperation(&count, &cursor));
    EXPECT_EQ(56, count);
    // The write used (0,0), so the cursor now stands at the next target, (1,0).
    EXPECT_EQ(1, cursor.file);
    EXPECT_EQ(0, cursor.block);
    EXPECT_EQ(128u, fs::file_size(workFile(0)));
    EXPECT_EQ(file9, read(workFile(9)));
}

// createWorkFiles leaves new files empty, so nine of the ten reads get no bytes and one gets 100,
// yet all of them count. The index goes from 9 back to 0.
TEST_F(WorkloadTest, ReadsShortFilesAndWrapsAfterTheTenth) {
    ASSERT_EQ(0, createWorkFiles());
    write(workFile(2), std::string(100, 'x'));  // shorter than the 384 bytes asked
    int32_t count = 0, index = 0;
    for (int read = 0; read < 10; ++read) ASSERT_EQ(0, readOperation(&count, &index));
    EXPECT_EQ(10, count);
    EXPECT_EQ(0, index);
}

TEST_F(WorkloadTest, AMissingFileFailsTheReadWithoutCountingIt) {
    // Starting values other than 0 reveal a reset as well as an unwanted step.
    int32_t count = 4, index = 7;
    EXPECT_EQ(benchmarkCreateFailed, readOperation(&count, &index));
    EXPECT_EQ(platform::errorFileNotFound, platform::lastError());
    EXPECT_EQ(4, count);
    EXPECT_EQ(7, index);
}

TEST_F(WorkloadTest, CreationKeepsOldContentsAndStopsAtTheFirstFailure) {
    write(workFile(1), "left over");
    // A directory holding the name of file 3 makes opening it as a file fail. Files 0 to 2 come
    // before it in the loop, and file 4 is never reached.
    fs::create_directory(workFile(3));
    EXPECT_EQ(benchmarkCreateFailed, createWorkFiles());
    EXPECT_EQ(platform::errorAccessDenied, platform::lastError());
    EXPECT_TRUE(exists(workFile(0)));
    EXPECT_EQ("left over", read(workFile(1)));
    EXPECT_TRUE(exists(workFile(2)));
    EXPECT_FALSE(exists(workFile(4)));
}

TEST_F(WorkloadTest, WipeOverwritesALongerLeftoverToItsWholeLengthBeforeDeleting) {
    // 3000 bytes is longer than the largest work file, 1280, and no multiple of 128, so the wipe
    // must follow the real size and finish with a part of 56 bytes. The letters leave no zero byte
    // in the file beforehand.
    std::string leftover(3000, '\0');
    for (size_t i = 0; i < leftover.size(); ++i) leftover[i] = static_cast<char>('A' + i % 26);
    write(workFile(0), leftover);
    // A second name for the same file shows what the wipe left in it.
    std::error_code error;
    fs::create_hard_link(workFile(0), "witness.bin", error);
    if (error) GTEST_SKIP() << "no hard links here: " << error.message();

    EXPECT_NE(0, wipeAndDelete(workFile(0).c_str()));
    EXPECT_FALSE(exists(workFile(0)));
    EXPECT_EQ(std::string(3000, '\0'), read("witness.bin"));
}

// Only files 0 and 5 exist; the other eight are missing and must not turn the result into a
// failure.
TEST_F(WorkloadTest, DeletionCountsMissingFilesAsDeleted) {
    write(workFile(0), "x");
    write(workFile(5), std::string(1280, 'y'));
    EXPECT_EQ(0, deleteWorkFiles());
    for (int index = 0; index < workFileCount; ++index) EXPECT_FALSE(exists(workFile(index)));
    EXPECT_NE(0, wipeAndDelete("never-there.txt"));
}

TEST_F(WorkloadTest, DeletionGoesOnPastAReadOnlyFileAndReportsIt) {
    ASSERT_EQ(0, createWorkFiles());
    // The wipe opens its file for writing, so without write permission file 4 is refused and
    // stays. TearDown adds the permission again before the folder goes.
    fs::permissions(workFile(4),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(benchmarkDeleteFailed, deleteWorkFiles());
    EXPECT_EQ(platform::errorAccessDenied, platform::lastError());
    // Files 5 to 9 being gone shows that the loop went on after the failure.
    for (int index = 0; index < workFileCount; ++index)
        EXPECT_EQ(index == 4, exists(workFile(index))) << index;
}

// A failed write, flush or close leaves the count and the cursor as they were.
TEST_F(WorkloadTest, AFailedOperationCountsNothingAndKeepsItsPlace) {
    using platform::FailingCall;
    // Pairs each platform call made to fail with the code expected from the operation that uses
    // it.
    const struct {
        FailingCall call;
        uint16_t code;
    } cases[] = {
        {FailingCall::writeFile, benchmarkWriteFailed},
        {FailingCall::flushFile, benchmarkFlushFailed},
        {FailingCall::closeFile, benchmarkCloseFailed},
        {FailingCall::readFile, benchmarkReadFailed},
    };
    ASSERT_EQ(0, createWorkFiles());
    for (const auto& c : cases) {
        int32_t count = 7, readIndex = 3;
        // A successful write would move this to (4,3), and a successful read would move the index
        // to 4, so a wrong step would show.
        WriteCursor cursor = {4, 2};
        platform::FailingCalls faults;
        faults.fail(c.call, platform::errorDiskFull);
        uint16_t code = c.call == FailingCall::readFile ? readOperation(&count, &readIndex)
                                                        : writeOperation(&count, &cursor);
        // Saved before the expectations run, so nothing they do can change it.
        uint32_t error = platform::lastError();
        EXPECT_EQ(c.code, code);
        // The forced error must survive the closing of the handle that follows a failed write,
        // flush or read.
        EXPECT_EQ(platform::errorDiskFull, error) << c.code;
        EXPECT_EQ(7, count);
        EXPECT_EQ(3, readIndex);
        EXPECT_EQ(4, cursor.file);
        EXPECT_EQ(2, cursor.block);
    }
    // No handle was left open: the files can still be wiped and deleted.
    EXPECT_EQ(0, deleteWorkFiles());
}

}  // namespace
