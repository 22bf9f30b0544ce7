/*
 * Runs scratch folders against real files on a test machine. One test follows an entry from a zip
 * through the bundle into a folder file, then checks that file and folder vanish with their owner.
 * The other plants folders beside a live one and runs the leftover sweep over them.
 */
#include "reader/work_folder.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_machine.h"
#include "tests/support/zip_builder.h"

namespace {

using testsupport::TestMachine;
using testsupport::zipOf;

TEST(ReaderWorkFolder, HoldsWhatAnEntryReallyHoldsAndGoesWithItsOwner) {
    TestMachine machine;
    const std::string zip = machine.path("pacote.zip");
    const std::string history(5000, 'h');
    machine.writeFile(zip, zipOf({{"log_ZVSERV_1/Data/term_01.hst", history},
                                  {"grande.log", std::string(3000, 'x')}}));
    Bundle bundle;
    ASSERT_EQ(openBundle(zip.c_str(), &bundle), BundleOpening::opened);
    // Declared outside the block so the paths outlive the folder object and can be looked up once
    // its destructor has run.
    std::string folder, first;
    {
        ReaderWorkFolder work;
        ASSERT_TRUE(work.make());
        folder = work.path();
        EXPECT_EQ(work.extract(bundle, 0, 1u << 20, &first), ZipDataError::none);
        EXPECT_EQ(machine.readFile(first), history);
        // More than allowed: refused, and nothing of it stays.
        std::string second;
        // The entry holds 3000 bytes, one more than the 2999 allowed.
        EXPECT_EQ(work.extract(bundle, 1, 2999, &second), ZipDataError::tooLong);
        EXPECT_TRUE(second.empty());
        // Made while the first folder still exists, so it has to take another name.
        ReaderWorkFolder other;
        ASSERT_TRUE(other.make());
        EXPECT_NE(other.path(), folder);
    }
    EXPECT_EQ(platform::fileAttributes(first.c_str()), platform::invalidFileAttributes);
    EXPECT_EQ(platform::fileAttributes(folder.c_str()), platform::invalidFileAttributes);
}

TEST(ReaderWorkFolder, OnlyALeftoverWhoseLockNobodyHoldsIsRemoved) {
    TestMachine machine;
    ReaderWorkFolder alive;
    ASSERT_TRUE(alive.make());
    // The planted folders must share the live folder's parent, where the sweep looks.
    const std::string stem = alive.path().substr(0, alive.path().find_last_of('\\'));
    // A killed run's folder, and one without a lock file, which could be a
    // run that has not made its lock yet.
    const std::string killed = stem + "\\ZVLeitor.tmp998", unlocked = stem + "\\ZVLeitor.tmp999";
    machine.writeFile(killed + "\\" + workFolderLockName, "");
    machine.writeFile(killed + "\\entrada1.tmp", "hist\xF3rico da loja");
    machine.writeFile(unlocked + "\\entrada1.tmp", "x");
    // Only the killed folder counts: alive still holds its lock.
    EXPECT_EQ(removeLeftoverWorkFolders(), 1u);
    EXPECT_EQ(platform::fileAttributes(killed.c_str()), platform::invalidFileAttributes);
    EXPECT_NE(platform::fileAttributes(alive.path().c_str()), platform::invalidFileAttributes);
    EXPECT_NE(platform::fileAttributes(unlocked.c_str()), platform::invalidFileAttributes);
    // The sweep leaves this folder, so the test removes it, file first because only an empty
    // directory can be removed.
    platform::deleteFile((unlocked + "\\entrada1.tmp").c_str());
    platform::removeDirectory(unlocked.c_str());
}

}  // namespace
