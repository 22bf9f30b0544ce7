/*
 * Checks that card numbers come out masked both when a file is copied and when text is written
 * piece by piece into a stream. Each test sets up a TestMachine, prepares its files there and
 * compares the bytes read back with an expected text; the failure cases also compare the
 * platform's last error. A number followed by other text keeps its first six and last four digits,
 * but one that touches the end of a copied file keeps only the first six, since more digits might
 * have followed.
 */
#include "common/masked_copy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/failures.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"

namespace {

using testsupport::TestMachine;

const std::string visa = "4111111111111111";
// Six digits, six asterisks and four digits: the length stays 16, so masking never shifts the
// bytes around a number.
const std::string visaMasked = "411111******1111";

// Takes the time from the directory search, without opening the file, and gives -1 when nothing is
// found. The search handle is closed at once because found already holds the data.
int64_t lastWriteTime(const std::string& path) {
    platform::FindData found;
    platform::SearchHandle search = platform::findFirstFile(path.c_str(), &found);
    if (search == platform::invalidSearch) return -1;
    platform::findClose(search);
    return found.lastWriteTime;
}

TEST(CopyFileMasked, MasksAcrossReadsAndKeepsTheSourceAndItsTime) {
    TestMachine machine;
    const std::string source = machine.path("caixa.log"), target = machine.path("copy.log");
    // The first PAN is cut by the end of the first 64 KiB read.
    std::string bytes(140000, '.');
    // Each number starts seven bytes before a multiple of 64 KiB, for example at 65529, so seven
    // digits lie before the edge and nine after it.
    for (size_t edge : {size_t{65536}, size_t{131072}}) bytes.replace(edge - 7, visa.size(), visa);
    // The third number fills the last 16 bytes, with nothing after it to show that it is complete.
    bytes.replace(bytes.size() - visa.size(), visa.size(), visa);
    machine.writeFile(source, bytes);
    // Forty days back, so a copy stamped with the time it was made could not match the source by
    // chance.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 40);
    std::filesystem::last_write_time(machine.native(source), old);

    MaskedCopy copy;
    ASSERT_TRUE(copyFileMasked(source.c_str(), target.c_str(), &copy));
    std::string expected = bytes;
    for (size_t at : {size_t{65536 - 7}, size_t{131072 - 7}})
        expected.replace(at, visa.size(), visaMasked);
    // The last may be the start of a longer PAN the writer had not finished.
    expected.replace(bytes.size() - visa.size(), visa.size(), "411111**********");
    EXPECT_EQ(machine.readFile(target), expected);
    EXPECT_EQ(machine.readFile(source), bytes);
    // Asterisks replace digits one for one, so the size is unchanged; the count of three includes
    // the number at the end.
    EXPECT_EQ(copy.size, bytes.size());
    EXPECT_EQ(copy.counts.numbers, 3u);
    EXPECT_EQ(copy.counts.tracks, 0u);
    EXPECT_EQ(lastWriteTime(target), lastWriteTime(source));
}

// A log whose writer paused in the middle of a PAN, however briefly the copy
// took: its last digits are masked from the seventh, the fifteenth too, which
// with Luhn gives the sixteenth away.
TEST(CopyFileMasked, ALogThatEndsInsideANumberEndsMasked) {
    TestMachine machine;
    const std::string source = machine.path("caixa.log"), target = machine.path("copy.log");
    machine.writeFile(source, "aprovada\r\npan=411111111111111");
    MaskedCopy copy;
    ASSERT_TRUE(copyFileMasked(source.c_str(), target.c_str(), &copy));
    EXPECT_EQ(machine.readFile(target), "aprovada\r\npan=411111*********");
    EXPECT_EQ(copy.counts.numbers, 1u);
}

TEST(CopyFileMasked, FailsAsTheCopyDidAndLeavesNoPartialCopy) {
    TestMachine machine;
    const std::string source = machine.path("caixa.log"), target = machine.path("copy.log");
    machine.writeFile(source, "card " + visa + "\n");
    MaskedCopy copy;

    // A target that is there is not replaced.
    machine.writeFile(target, "earlier");
    EXPECT_FALSE(copyFileMasked(source.c_str(), target.c_str(), &copy));
    EXPECT_EQ(platform::lastError(), platform::errorFileExists);
    // Cleaning up after a failure must not touch a target that the copy did not create itself.
    EXPECT_EQ(machine.readFile(target), "earlier");
    // With the target gone, the failures below come from their own causes and not from a file
    // already there.
    ASSERT_TRUE(platform::deleteFile(target.c_str()));

    // A source its holder shares with nobody.
    platform::FileHandle holder = platform::createFile(
        source.c_str(), platform::genericRead, platform::shareNone, platform::openExisting, 0);
    ASSERT_NE(holder, platform::invalidFile);
    EXPECT_FALSE(copyFileMasked(source.c_str(), target.c_str(), &copy));
    EXPECT_EQ(platform::lastError(), platform::errorSharingViolation);
    EXPECT_FALSE(machine.exists(target));
    // The holder must let go before the next case, or that copy would stop at the sharing
    // violation and never reach its writes.
    platform::closeFile(holder);

    {
        // A disk that fills during the copy.
        platform::FailingCalls faults;
        faults.fail(platform::FailingCall::writeFile, platform::errorDiskFull);
        EXPECT_FALSE(copyFileMasked(source.c_str(), target.c_str(), &copy));
        // The error of the failed write must still be the last one after the partial copy has been
        // deleted.
        EXPECT_EQ(platform::lastError(), platform::errorDiskFull);
    }
    EXPECT_FALSE(machine.exists(target));

    EXPECT_FALSE(copyFileMasked(machine.path("none.log").c_str(), target.c_str(), &copy));
    EXPECT_EQ(platform::lastError(), platform::errorFileNotFound);
}

TEST(CopyFileMasked, ReadsALogItsWriterStillHoldsOpen) {
    TestMachine machine;
    const std::string source = machine.path("caixa.log"), target = machine.path("copy.log");
    machine.writeFile(source, "pago " + visa + "\n");
    // The writer shares reading and writing and stays open until the copy is done. The line feed
    // after the number closes it, so its last four digits remain.
    platform::FileHandle writer =
        platform::createFile(source.c_str(), platform::genericWrite,
                             platform::shareRead | platform::shareWrite, platform::openExisting, 0);
    ASSERT_NE(writer, platform::invalidFile);
    MaskedCopy copy;
    EXPECT_TRUE(copyFileMasked(source.c_str(), target.c_str(), &copy));
    platform::closeFile(writer);
    EXPECT_EQ(machine.readFile(target), "pago " + visaMasked + "\n");
}

TEST(MaskedWriter, MasksANumberCutByItsBuffer) {
    TestMachine machine;
    const std::string path = machine.path("export.txt");
    std::FILE* stream = platform::openStream(path.c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    MaskedWriter* writer = new MaskedWriter;
    writer->stream = stream;
    std::string line(100, '-');
    line.back() = '\t';
    // Heads of 1 to 97 bytes make lines of 18 to 114 bytes, so numbers fall at changing distances
    // from the end of the 16384-byte buffer. Masking keeps lengths, so the size of expected also
    // tells how much was written.
    std::string expected;
    // Lines of varied length, each with a PAN, until well past two buffers.
    for (size_t i = 0; expected.size() < 3 * sizeof writer->buffer; ++i) {
        std::string head = line.substr(0, 1 + i % 97);
        writeMasked(writer, head.data(), head.size());
        writeMasked(writer, visa.data(), visa.size());
        writeMasked(writer, "\n", 1);
        expected += head + visaMasked + "\n";
    }
    // Bytes still waiting in the buffer reach the stream only here, so this comes before fclose,
    // which the test does itself, and before the file is read back.
    EXPECT_TRUE(finishMasked(writer));
    std::fclose(stream);
    EXPECT_EQ(machine.readFile(path), expected);
    // At 114 bytes a line at most, 49152 bytes take at least 432 lines with one number each, well
    // above 300.
    EXPECT_GT(writer->mask.counts.numbers, 300u);
    delete writer;
}

}  // namespace
