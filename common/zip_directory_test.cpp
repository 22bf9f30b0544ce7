/*
 * Writes small zips built in memory to a test folder and checks what the directory, local header
 * and entry data readers make of them. The data tests go through readAll, which lists the entries
 * and then collects each one's bytes through append, so the results stand in directory order. The
 * refusal tests look both at the error and at how many bytes reached the sink before it. The last
 * test inflates nothing: it holds the offsets of the directory and of the local headers against
 * one another.
 */
#include "common/zip_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_machine.h"
#include "tests/support/zip_builder.h"

namespace {

using testsupport::TestMachine;

using testsupport::zipOf;
using Entry = testsupport::ZipEntrySpec;

// data keeps whatever reached the sink before error came back, so a refused entry may still hold
// bytes.
struct Read {
    ZipDataError error;
    std::string data;
};

// context is the string of one Read. Since this sink does not stop a read, an error in these tests
// comes from the reader.
bool append(void* context, const char* data, size_t size) {
    static_cast<std::string*>(context)->append(data, size);
    return true;
}

// An ASSERT returns without a value, which a function returning a vector cannot do, so a failure
// here is only recorded; callers must check the count before they index the result.
std::vector<Read> readAll(const TestMachine& machine, const std::string& zip) {
    const std::string path = machine.path("older.zip");
    machine.writeFile(path, zip);
    std::vector<ZipStoredEntry> entries;
    EXPECT_TRUE(readZipStoredEntries(path.c_str(), &entries));
    platform::FileHandle file = platform::createFile(
        path.c_str(), platform::genericRead, platform::shareRead, platform::openExisting, 0);
    std::vector<Read> reads;
    for (const ZipStoredEntry& entry : entries) {
        Read read;
        read.error = readZipEntryData(file, entry, append, &read.data);
        reads.push_back(read);
    }
    platform::closeFile(file);
    return reads;
}

TEST(ZipEntryData, InflatesStoredAndDeflatedEntriesWhole) {
    TestMachine machine;
    std::string log;
    // 20,000 lines of 18 to 26 bytes, about 500 KB; the multiplied number makes each line differ.
    for (int i = 0; i < 20000; ++i) log += "10:31:02 venda " + std::to_string(i * 7919) + "\r\n";
    const std::vector<Read> reads = readAll(
        machine, zipOf({{"Log/caixa.log", log}, {"leia.txt", "stored", 0}, {"vazio/", "", 0}}));
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0].error, ZipDataError::none);
    EXPECT_EQ(reads[0].data, log);  // several pieces in and out
    EXPECT_EQ(reads[1].error, ZipDataError::none);
    EXPECT_EQ(reads[1].data, "stored");
    // A folder has no data, and that must read as success with nothing given.
    EXPECT_EQ(reads[2].error, ZipDataError::none);
    EXPECT_EQ(reads[2].data, "");
}

TEST(ZipEntryData, RefusesWhatItCannotVouchFor) {
    TestMachine machine;
    const std::string big(1 << 20, 'a');
    // mostGiven is the ceiling on bytes handed over before the refusal. It is 0 where flags or
    // method alone decide, and 3 for the damaged rows, because a wrong length or CRC-32 shows only
    // once all of "abc" is inflated.
    const struct {
        Entry entry;
        ZipDataError error;
        size_t mostGiven;
    } rows[] = {
        {{"bomb.log", big, 8, 0, 100}, ZipDataError::tooLong, 100},  // claims 100 bytes
        {{"crc.log", "abc", 8, 0, -1, 0x12345678}, ZipDataError::damaged, 3},
        {{"short.log", "abc", 8, 0, 10}, ZipDataError::damaged, 3},  // claims more than it holds
        {{"cifrado.log", "abc", 8, 0x0001}, ZipDataError::encrypted, 0},
        {{"bzip2.log", "abc", 12}, ZipDataError::unknownMethod, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.entry.name);
        const std::vector<Read> reads = readAll(machine, zipOf({row.entry}));
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].error, row.error);
        EXPECT_LE(reads[0].data.size(), row.mostGiven);
    }
}

// A directory cut short, or one its end record claims larger than the file,
// is no zip: nothing is allocated for what a record merely claims.
TEST(ZipEntryData, ADirectoryTheFileDoesNotHoldIsNoZip) {
    TestMachine machine;
    const std::string path = machine.path("cut.zip");
    const std::string zip = zipOf({{"a.log", "abc"}});
    std::vector<ZipStoredEntry> entries;
    // The zip has no comment, so it ends with its 22-byte end record; 12 of those bytes are left.
    machine.writeFile(path, zip.substr(0, zip.size() - 10));
    EXPECT_FALSE(readZipStoredEntries(path.c_str(), &entries));
    std::string claiming = zip;
    // Ten bytes from the end is offset 12 of the end record. The little-endian bytes make
    // 0x7FFFFFF0, nearly 2 GB; none is zero, so replace takes all four and the file keeps its
    // length.
    claiming.replace(claiming.size() - 10, 4, "\xF0\xFF\xFF\x7F");  // directory size
    machine.writeFile(path, claiming);
    EXPECT_FALSE(readZipStoredEntries(path.c_str(), &entries));
    // The unaltered zip must still read, which ties both refusals to the alterations.
    machine.writeFile(path, zip);
    EXPECT_TRUE(readZipStoredEntries(path.c_str(), &entries));
}

}  // namespace

namespace {

TEST(ZipDirectory, WhereEachPartLiesAndTheLocalHeaders) {
    TestMachine machine;
    const std::string path = machine.path("pacote.zip");
    std::string zip = zipOf({{"a.log", "primeiro"}, {"pasta/b.log", "segundo", 0}});
    // A zip comment after the end record, its length in the record's last field.
    const std::string comment = "feito por outro";
    // Sets only the low byte of the two-byte length, enough for these 15 characters; a comment
    // over 255 would need the high byte too.
    zip[zip.size() - 2] = static_cast<char>(comment.size());
    machine.writeFile(path, zip + comment);
    platform::UniqueFile file(platform::createFile(path.c_str(), platform::genericRead,
                                                   platform::shareRead, platform::openExisting, 0));
    ZipDirectory directory;
    ASSERT_EQ(readZipDirectory(file.get(), &directory), ZipDirectoryReading::read);
    ASSERT_EQ(directory.entries.size(), 2u);
    EXPECT_EQ(directory.comment, comment);
    EXPECT_EQ(directory.fileSize, zip.size() + comment.size());
    EXPECT_EQ(directory.endRecordOffset + 22 + comment.size(), directory.fileSize);
    EXPECT_EQ(directory.directoryOffset + directory.directorySize, directory.endOffset);
    // Equal because this zip has no zip64 record before its end record.
    EXPECT_EQ(directory.endOffset, directory.endRecordOffset);
    // Each local header says what its row says, and the next entry begins where its data ends.
    uint64_t next = 0;
    for (const ZipStoredEntry& entry : directory.entries) {
        ZipLocalHeader local;
        EXPECT_EQ(entry.localHeaderOffset, next);
        ASSERT_TRUE(readZipLocalHeader(file.get(), entry.localHeaderOffset, &local));
        EXPECT_EQ(local.name, entry.name);
        EXPECT_EQ(local.method, entry.method);
        EXPECT_EQ(local.crc32, entry.crc32);
        EXPECT_EQ(local.size, entry.size);
        // 30 is the fixed part of a local header; with no extra field, the data of "a.log" begins
        // at 30 + 5 = 35.
        EXPECT_EQ(local.dataOffset, entry.localHeaderOffset + 30 + entry.name.size());
        next = local.dataOffset + entry.compressedSize;
    }
    // After the last entry the running offset must land on the directory, so no byte between is
    // unaccounted for.
    EXPECT_EQ(next, directory.directoryOffset);
    ZipLocalHeader none;
    EXPECT_FALSE(readZipLocalHeader(file.get(), directory.directoryOffset, &none));
}

}  // namespace
