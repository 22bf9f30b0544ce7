/*
 * Checks openBundle against zips built in memory and written to a test machine's folder, then the
 * entry name rule on plain strings. The opening tests go through the results opened, unreadable,
 * notZip and manifestUnreadable. They look at the manifest's fields only after an ASSERT on the
 * opening.
 */
#include "reader/bundle.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_machine.h"
#include "tests/support/zip_builder.h"

namespace {

using testsupport::TestMachine;
using testsupport::zipOf;

const std::string header = std::string(manifestHeader) + "\r\n";

TEST(Bundle, OpensAZipAndReadsItsManifest) {
    TestMachine machine;
    const std::string path = machine.path("pacote.zip");
    // The third entry carries flag 0x800, the zip format's mark for a UTF-8 name. Its bytes C3 A3
    // must come out as the single byte E3, and its index, 2, is its place in this list.
    machine.writeFile(path, zipOf({{"log_ZVSERV_1/Log/a.log", "linha\r\n"},
                                   {manifestName, header + "rede\t1\t\t\t\tCIELO\t\r\n"},
                                   {"jo\xC3\xA3o.txt", "x", 8, 0x800}}));
    Bundle bundle;
    ASSERT_EQ(openBundle(path.c_str(), &bundle), BundleOpening::opened);
    EXPECT_TRUE(bundle.hasManifest);
    ASSERT_EQ(bundle.manifest.records.size(), 1u);
    EXPECT_EQ(bundle.manifest.records[0].detail, "CIELO");
    // A UTF-8 name reads as the manifest spells it, in Windows-1252.
    EXPECT_EQ(findBundleEntry(bundle, "jo\xE3o.txt"), 2);
    EXPECT_EQ(findBundleEntry(bundle, "nada"), -1);
}

TEST(Bundle, WhatCannotBeOpenedSaysWhy) {
    TestMachine machine;
    Bundle bundle;
    EXPECT_EQ(openBundle(machine.path("falta.zip").c_str(), &bundle), BundleOpening::unreadable);
    machine.writeFile(machine.path("texto.zip"), "isto nao e um zip");
    EXPECT_EQ(openBundle(machine.path("texto.zip").c_str(), &bundle), BundleOpening::notZip);
    // A zip ends with its end-of-directory record, at least 22 bytes long, so losing the last 10
    // bytes breaks that record while the entry's data stays whole.
    const std::string whole = zipOf({{"a.log", "linha"}});
    machine.writeFile(machine.path("cortado.zip"), whole.substr(0, whole.size() - 10));
    EXPECT_EQ(openBundle(machine.path("cortado.zip").c_str(), &bundle), BundleOpening::notZip);
    machine.writeFile(machine.path("sem.zip"), zipOf({{"a.log", "linha"}}));
    ASSERT_EQ(openBundle(machine.path("sem.zip").c_str(), &bundle), BundleOpening::opened);
    EXPECT_FALSE(bundle.hasManifest);
    // The zip and the entry are sound and the name matches; what fails is the text, whose first
    // line is not the manifest's header.
    machine.writeFile(machine.path("outro.zip"), zipOf({{manifestName, "tipo\tnada\r\n"}}));
    EXPECT_EQ(openBundle(machine.path("outro.zip").c_str(), &bundle),
              BundleOpening::manifestUnreadable);
    // A manifest whose directory claims more than it holds is never trusted.
    machine.writeFile(machine.path("mente.zip"),
                      zipOf({{manifestName, header, 8, 0, 100ll << 30, -1}}));
    // The header line is the one the first test reads well, so the claimed size, 100 times 2^30
    // bytes, is what makes this opening fail.
    EXPECT_EQ(openBundle(machine.path("mente.zip").c_str(), &bundle),
              BundleOpening::manifestUnreadable);
}

TEST(Bundle, EntryNamesThatWouldWriteOutsideTheFolder) {
    // A doubled separator is one to every unpacker: it stays in the folder.
    for (const char* safe : {"a.log", "log_ZVSERV_1/Log/a.log", "log_ZVSERV_1/", "x..y/z", "a//b"})
        EXPECT_TRUE(isSafeEntryName(safe)) << safe;
    // Covers the empty name, a leading separator of either kind, a drive with and without a slash,
    // and dot parts at the start and in the middle, with both separators.
    for (const char* unsafe :
         {"", "/etc/passwd", "\\x", "C:/x", "c:x", "../x", "a/../../x", "a/./b", "a\\..\\b"})
        EXPECT_FALSE(isSafeEntryName(unsafe)) << unsafe;
}

}  // namespace
