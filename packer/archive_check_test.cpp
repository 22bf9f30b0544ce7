#include "packer/archive_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "packer/package_folders.h"
#include "tests/support/test_machine.h"

namespace {

using testsupport::storedZip;
using testsupport::TestMachine;

struct Stored {
    std::string name;
    std::string content;
    bool utf8 = false;  // bit 11 of the general purpose flags
};

void put16(std::string* out, uint32_t value) {
    *out += static_cast<char>(value & 0xFF);
    *out += static_cast<char>((value >> 8) & 0xFF);
}
void put32(std::string* out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}
void put64(std::string* out, uint64_t value) {
    put32(out, static_cast<uint32_t>(value));
    put32(out, static_cast<uint32_t>(value >> 32));
}

// A zip of stored entries in two parts: the local entries from offset 0, and
// the central directory with its end records, meant for directoryAt. Past
// 4 GiB the end records are the zip64 ones, as 7-Zip writes them. No CRCs:
// the read-back does not look at them.
struct ZipParts {
    std::string entries, directory;
};
ZipParts zipOf(const std::vector<Stored>& files, uint64_t directoryAt = 0) {
    ZipParts zip;
    std::vector<uint32_t> offsets;
    for (const Stored& file : files) {
        offsets.push_back(static_cast<uint32_t>(zip.entries.size()));
        std::string* out = &zip.entries;
        put32(out, 0x04034b50u), put16(out, 10), put16(out, file.utf8 ? 0x0800 : 0);
        put16(out, 0), put32(out, 0x48210000u), put32(out, 0);
        put32(out, static_cast<uint32_t>(file.content.size()));
        put32(out, static_cast<uint32_t>(file.content.size()));
        put16(out, static_cast<uint32_t>(file.name.size())), put16(out, 0);
        *out += file.name + file.content;
    }
    if (directoryAt == 0) directoryAt = zip.entries.size();
    std::string* out = &zip.directory;
    for (size_t i = 0; i < files.size(); ++i) {
        const Stored& file = files[i];
        put32(out, 0x02014b50u), put16(out, 10), put16(out, 10);
        put16(out, file.utf8 ? 0x0800 : 0), put16(out, 0), put32(out, 0x48210000u);
        put32(out, 0), put32(out, static_cast<uint32_t>(file.content.size()));
        put32(out, static_cast<uint32_t>(file.content.size()));
        put16(out, static_cast<uint32_t>(file.name.size())), put16(out, 0), put16(out, 0);
        put16(out, 0), put16(out, 0), put32(out, 0), put32(out, offsets[i]);
        *out += file.name;
    }
    const uint64_t size = zip.directory.size();
    const bool zip64 = directoryAt >= 0xFFFFFFFFu;
    if (zip64) {
        const uint64_t recordAt = directoryAt + size;
        put32(out, 0x06064b50u), put64(out, 44), put16(out, 45), put16(out, 45);
        put32(out, 0), put32(out, 0), put64(out, files.size()), put64(out, files.size());
        put64(out, size), put64(out, directoryAt);
        put32(out, 0x07064b50u), put32(out, 0), put64(out, recordAt), put32(out, 1);
    }
    put32(out, 0x06054b50u), put16(out, 0), put16(out, 0);
    put16(out, zip64 ? 0xFFFF : static_cast<uint32_t>(files.size()));
    put16(out, zip64 ? 0xFFFF : static_cast<uint32_t>(files.size()));
    put32(out, zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(size));
    put32(out, zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(directoryAt)), put16(out, 0);
    return zip;
}

std::string wholeZip(const std::vector<Stored>& files) {
    ZipParts zip = zipOf(files);
    return zip.entries + zip.directory;
}

bool writeWhole(const std::string& path, const std::string& bytes) {
    platform::FileHandle file =
        platform::createFile(path.c_str(), platform::genericWrite, 0, platform::createAlways, 0);
    if (file == platform::invalidFile) return false;
    uint32_t done = 0;
    bool ok = platform::writeFile(file, bytes.data(), static_cast<uint32_t>(bytes.size()), &done);
    return platform::closeFile(file) && ok;
}

// The zip with its directory at directoryAt and a hole before it, written
// through the platform layer, so that it costs no disk on either build.
bool writeSparseZip(const std::string& path, const std::vector<Stored>& files,
                    uint64_t directoryAt) {
    ZipParts zip = zipOf(files, directoryAt);
    platform::FileHandle file =
        platform::createFile(path.c_str(), platform::genericWrite, 0, platform::createAlways, 0);
    if (file == platform::invalidFile) return false;
    uint32_t done = 0;
    uint64_t position = 0;
    bool ok = platform::writeFile(file, zip.entries.data(),
                                  static_cast<uint32_t>(zip.entries.size()), &done) &&
              platform::setFilePointerEx(file, static_cast<int64_t>(directoryAt),
                                         platform::fileBegin, &position) &&
              position == directoryAt &&
              platform::writeFile(file, zip.directory.data(),
                                  static_cast<uint32_t>(zip.directory.size()), &done);
    return platform::closeFile(file) && ok;
}

TEST(ArchiveCheck, HoldsWhatIsAboutToBeDeleted) {
    TestMachine machine;
    machine.writeFile(machine.path("result.txt"), "12345");
    machine.writeFile(machine.path("caf\xE9.txt"), "abc");
    struct Case {
        const char* what;
        std::string zip;
        const char* path;
        bool holds;
    } cases[] = {
        {"the file with its size", storedZip("result.txt", "12345"), "result.txt", true},
        {"another size", storedZip("result.txt", "1234"), "result.txt", false},
        {"another name", storedZip("other.txt", "12345"), "result.txt", false},
        {"UTF-8 bytes without the UTF-8 flag", storedZip("caf\xC3\xA9.txt", "abc"), "caf\xE9.txt",
         false},
        {"no zip at all", "these bytes are no zip archive\n", "result.txt", false},
        {"an empty file", "", "result.txt", false},
    };
    for (const Case& c : cases) {
        machine.writeFile(machine.path("archive.zip"), c.zip);
        EXPECT_EQ(
            archiveHolds(machine.path("archive.zip").c_str(), machine.path(c.path).c_str(), false),
            c.holds)
            << c.what;
    }
}

TEST(ArchiveCheck, AFolderNeedsItsOwnEntryAndEveryFileBelow) {
    TestMachine machine;
    machine.writeFile(machine.path("pkg\\Log\\a.log"), "aaaa");
    // Only the file, without the folder entries the archiver writes.
    machine.writeFile(machine.path("archive.zip"), storedZip("pkg/Log/a.log", "aaaa"));
    EXPECT_FALSE(
        archiveHolds(machine.path("archive.zip").c_str(), machine.path("pkg").c_str(), true));
    std::vector<ZipEntry> entries;
    EXPECT_TRUE(readZipDirectory(machine.path("archive.zip").c_str(), &entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "pkg/Log/a.log");
    EXPECT_EQ(entries[0].size, 4u);
}

// A package folder that is gone when its archive is checked was never archived
// with what it held, even when the archive names the folder.
TEST(ArchiveCheck, AMissingFolderIsNotHeld) {
    TestMachine machine;
    machine.writeFile(machine.path("archive.zip"), storedZip("pkg/", ""));
    EXPECT_FALSE(
        archiveHolds(machine.path("archive.zip").c_str(), machine.path("pkg").c_str(), true));
    machine.makeFolder(machine.path("pkg"));
    EXPECT_TRUE(
        archiveHolds(machine.path("archive.zip").c_str(), machine.path("pkg").c_str(), true));
}

// Names that differ only outside ASCII are two entries: each is read in the
// code page it was stored in and compared exactly. p7zip stores them in UTF-8
// with the flag; 7-Zip on Windows stores a name the OEM code page holds in
// that code page (\x82 is \xE9 in the OEM code pages of Western Windows).
TEST(ArchiveCheck, NamesThatDifferOnlyOutsideAscii) {
    TestMachine machine;
    // Through the platform layer, which takes names in Windows-1252 on both builds.
    ASSERT_TRUE(platform::createDirectory(machine.path("pkg").c_str()));
    ASSERT_TRUE(writeWhole(machine.path("pkg\\caixa_161117_\x80.log"), "a"));
    ASSERT_TRUE(writeWhole(machine.path("pkg\\caixa_161117_\xE9.log"), "bb"));
    const Stored folder{"pkg/", ""};
    const Stored euro{"pkg/caixa_161117_\xE2\x82\xAC.log", "a", true};
    const Stored acute{"pkg/caixa_161117_\xC3\xA9.log", "bb", true};
    const Stored acuteOem{"pkg/caixa_161117_\x82.log", "bb"};
    struct Case {
        const char* what;
        std::vector<Stored> files;
        bool holds;
    } cases[] = {
        {"both in UTF-8", {folder, euro, acute}, true},
        {"one of them missing", {folder, euro}, false},
        {"their sizes swapped", {folder, {euro.name, "bb", true}, {acute.name, "a", true}}, false},
        {"UTF-8 bytes without the flag", {folder, euro, {acute.name, "bb"}}, false},
        {"1252 bytes with the UTF-8 flag",
         {folder, euro, {"pkg/caixa_161117_\xE9.log", "bb", true}},
         false},
        {"the case of a letter differs", {{"PKG/", ""}, euro, acute}, false},
#ifdef _WIN32
        {"one in the OEM code page", {folder, euro, acuteOem}, true},
#else
        // p7zip stores every name outside ASCII in UTF-8.
        {"one in the OEM code page", {folder, euro, acuteOem}, false},
#endif
    };
    for (const Case& c : cases) {
        machine.writeFile(machine.path("archive.zip"), wholeZip(c.files));
        EXPECT_EQ(
            archiveHolds(machine.path("archive.zip").c_str(), machine.path("pkg").c_str(), true),
            c.holds)
            << c.what;
    }
}

// Archives past 2 GiB and past 4 GiB (zip64 end records), made sparse.
TEST(ArchiveCheck, DirectoryPastTwoAndFourGiB) {
    TestMachine machine;
    machine.writeFile(machine.path("pkg\\Log\\a.log"), "aaaa");
    const std::vector<Stored> files = {{"pkg/", ""}, {"pkg/Log/", ""}, {"pkg/Log/a.log", "aaaa"}};
    for (uint64_t at : {uint64_t{0x80000100u}, uint64_t{0xFFFFFFFFu}, uint64_t{0x120000000u}}) {
        SCOPED_TRACE(at);
        std::string archive = machine.path("big.zip");
        ASSERT_TRUE(writeSparseZip(archive, files, at));
        EXPECT_TRUE(archiveHolds(archive.c_str(), machine.path("pkg").c_str(), true));
        std::vector<ZipEntry> entries;
        EXPECT_TRUE(readZipDirectory(archive.c_str(), &entries));
        EXPECT_EQ(entries.size(), 3u);
        platform::deleteFile(archive.c_str());
    }
}

// The check before a package goes compares the archive with what the run
// wrote, not with a new listing of the package.
TEST(ArchiveCheck, WhatTheRunWroteMustBeHeldWithItsSize) {
    TestMachine machine;
    machine.writeFile(machine.path("archive.zip"), wholeZip({{"pkg/", ""},
                                                             {"pkg/Log/", ""},
                                                             {"pkg/Log/a.log", "aaaa"},
                                                             {"pkg/term00_ZV_x.txt", "ee"}}));
    ArchiveContents contents;
    ASSERT_TRUE(contents.read(machine.path("archive.zip").c_str()));
    const std::string pkg = machine.path("pkg");
    struct Case {
        const char* what;
        std::vector<WrittenFile> written;
        const char* folder;
        bool holds;
    } cases[] = {
        {"all of it", {{pkg + "\\Log\\a.log", 4}, {pkg + "\\term00_ZV_x.txt", 2}}, "pkg", true},
        {"nothing written: the folder's own entry", {}, "pkg", true},
        {"a file the archive lacks", {{pkg + "\\Log\\b.log", 1}}, "pkg", false},
        {"another size", {{pkg + "\\Log\\a.log", 5}}, "pkg", false},
        {"files of another package are not this one's",
         {{machine.path("other\\a.log"), 9}, {machine.path("pkg2\\a.log"), 9}},
         "pkg",
         true},
        {"a folder the archive does not name", {}, "other", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(archiveHoldsWritten(contents, machine.path(c.folder).c_str(), c.written), c.holds)
            << c.what;
    EXPECT_FALSE(contents.read(machine.path("none.zip").c_str()));
}

// The deletion after it takes only what the archive holds with the size the
// deletion's own search finds: anything else stays, with the folders above it.
TEST(ArchiveCheck, DeletionLeavesWhatTheArchiveDoesNotHold) {
    TestMachine machine;
    machine.writeFile(machine.path("pkg\\Log\\a.log"), "aaaa");
    machine.writeFile(machine.path("pkg\\Log\\grown.log"), "bbbbb");
    machine.writeFile(machine.path("pkg\\Data\\term_00.hst"), "hh");
    machine.writeFile(machine.path("pkg\\late.txt"), "l");
    machine.writeFile(machine.path("archive.zip"), wholeZip({{"pkg/", ""},
                                                             {"pkg/Log/", ""},
                                                             {"pkg/Log/a.log", "aaaa"},
                                                             {"pkg/Log/grown.log", "bbbb"},
                                                             {"pkg/Data/", ""},
                                                             {"pkg/Data/term_00.hst", "hh"}}));
    ArchiveContents contents;
    ASSERT_TRUE(contents.read(machine.path("archive.zip").c_str()));
    deleteArchivedTree(machine.path("pkg").c_str(), contents);
    EXPECT_FALSE(machine.exists(machine.path("pkg\\Log\\a.log")));
    EXPECT_FALSE(machine.exists(machine.path("pkg\\Data")));
    EXPECT_TRUE(machine.exists(machine.path("pkg\\Log\\grown.log")));
    EXPECT_TRUE(machine.exists(machine.path("pkg\\late.txt")));

    // Once all it holds is archived, the folder goes whole.
    machine.writeFile(machine.path("archive.zip"), wholeZip({{"pkg/", ""},
                                                             {"pkg/Log/", ""},
                                                             {"pkg/Log/grown.log", "bbbbb"},
                                                             {"pkg/late.txt", "l"}}));
    ASSERT_TRUE(contents.read(machine.path("archive.zip").c_str()));
    deleteArchivedTree(machine.path("pkg").c_str(), contents);
    EXPECT_FALSE(machine.exists(machine.path("pkg")));
}

}  // namespace
