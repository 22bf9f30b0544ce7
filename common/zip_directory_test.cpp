#include "common/zip_directory.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "tests/support/test_machine.h"

namespace {

using testsupport::TestMachine;

struct Entry {
    std::string name;
    std::string content;
    uint16_t method = 8;
    uint16_t flags = 0;
    // What the directory claims, when it lies: its size and CRC.
    int64_t claimedSize = -1;
    int64_t claimedCrc = -1;
};

void put16(std::string* out, uint32_t value) {
    *out += static_cast<char>(value & 0xFF);
    *out += static_cast<char>((value >> 8) & 0xFF);
}
void put32(std::string* out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

std::string rawDeflate(const std::string& data) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A zip as an archiver writes it: local entries, then the central directory.
std::string zipOf(const std::vector<Entry>& entries) {
    std::string zip, directory;
    for (const Entry& entry : entries) {
        const std::string data = entry.method == 8 ? rawDeflate(entry.content) : entry.content;
        const uint32_t crc = entry.claimedCrc >= 0
                                 ? static_cast<uint32_t>(entry.claimedCrc)
                                 : static_cast<uint32_t>(crc32(
                                       0, reinterpret_cast<const Bytef*>(entry.content.data()),
                                       static_cast<uInt>(entry.content.size())));
        const uint32_t size = entry.claimedSize >= 0 ? static_cast<uint32_t>(entry.claimedSize)
                                                     : static_cast<uint32_t>(entry.content.size());
        const uint32_t offset = static_cast<uint32_t>(zip.size());
        put32(&zip, 0x04034b50u), put16(&zip, 20), put16(&zip, entry.flags);
        put16(&zip, entry.method), put32(&zip, 0), put32(&zip, crc);
        put32(&zip, static_cast<uint32_t>(data.size())), put32(&zip, size);
        put16(&zip, static_cast<uint32_t>(entry.name.size())), put16(&zip, 0);
        zip += entry.name + data;
        put32(&directory, 0x02014b50u), put16(&directory, 20), put16(&directory, 20);
        put16(&directory, entry.flags), put16(&directory, entry.method), put32(&directory, 0);
        put32(&directory, crc), put32(&directory, static_cast<uint32_t>(data.size()));
        put32(&directory, size), put16(&directory, static_cast<uint32_t>(entry.name.size()));
        put16(&directory, 0), put16(&directory, 0), put16(&directory, 0), put16(&directory, 0);
        put32(&directory, 0), put32(&directory, offset);
        directory += entry.name;
    }
    const uint32_t directoryAt = static_cast<uint32_t>(zip.size());
    zip += directory;
    put32(&zip, 0x06054b50u), put16(&zip, 0), put16(&zip, 0);
    put16(&zip, static_cast<uint32_t>(entries.size()));
    put16(&zip, static_cast<uint32_t>(entries.size()));
    put32(&zip, static_cast<uint32_t>(directory.size())), put32(&zip, directoryAt), put16(&zip, 0);
    return zip;
}

struct Read {
    ZipDataError error;
    std::string data;
};

bool append(void* context, const char* data, size_t size) {
    static_cast<std::string*>(context)->append(data, size);
    return true;
}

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
    for (int i = 0; i < 20000; ++i) log += "10:31:02 venda " + std::to_string(i * 7919) + "\r\n";
    const std::vector<Read> reads = readAll(
        machine, zipOf({{"Log/caixa.log", log}, {"leia.txt", "stored", 0}, {"vazio/", "", 0}}));
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0].error, ZipDataError::none);
    EXPECT_EQ(reads[0].data, log);  // several pieces in and out
    EXPECT_EQ(reads[1].error, ZipDataError::none);
    EXPECT_EQ(reads[1].data, "stored");
    EXPECT_EQ(reads[2].error, ZipDataError::none);
    EXPECT_EQ(reads[2].data, "");
}

TEST(ZipEntryData, RefusesWhatItCannotVouchFor) {
    TestMachine machine;
    const std::string big(1 << 20, 'a');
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
    machine.writeFile(path, zip.substr(0, zip.size() - 10));
    EXPECT_FALSE(readZipStoredEntries(path.c_str(), &entries));
    std::string claiming = zip;
    claiming.replace(claiming.size() - 10, 4, "\xF0\xFF\xFF\x7F");  // directory size
    machine.writeFile(path, claiming);
    EXPECT_FALSE(readZipStoredEntries(path.c_str(), &entries));
    machine.writeFile(path, zip);
    EXPECT_TRUE(readZipStoredEntries(path.c_str(), &entries));
}

}  // namespace
