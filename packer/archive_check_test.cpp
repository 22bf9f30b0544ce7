#include "packer/archive_check.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_machine.h"

namespace {

using testsupport::storedZip;
using testsupport::TestMachine;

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
        {"a name stored in UTF-8", storedZip("caf\xC3\xA9.txt", "abc"), "caf\xE9.txt", true},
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

}  // namespace
