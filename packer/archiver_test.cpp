// The archiver's limits: what ZVZIPLOG_ARCHIVER_TIMEOUT may set, and the
// defaults when it sets nothing; what the box says of a run that was lost.
#include "packer/archiver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#ifndef _WIN32
#include <csignal>

#include "common/bounded.h"
#include "tests/support/test_machine.h"
#endif

namespace {

TEST(ArchiverLimits, OnlyAWholeNumberOfSecondsFromOneUpIsASetting) {
    struct Case {
        const char* text;
        std::optional<uint32_t> seconds;
    };
    const Case cases[] = {
        {"1", 1u},   {"3", 3u},  {"0042", 42u}, {"3999999", 3999999u}, {nullptr, {}},
        {"", {}},    {"0", {}},  {"-5", {}},    {"abc", {}},           {"2s", {}},
        {"2.9", {}}, {" 2", {}}, {"+2", {}},    {"4000000", {}},       {"99999999999", {}},
    };
    for (const Case& row : cases)
        EXPECT_EQ(archiverTimeoutSetting(row.text), row.seconds) << (row.text ? row.text : "null");
}

TEST(ArchiverLimits, DefaultsAStallOfMinutesAndATestAtAQuarterMBASecond) {
    if (std::getenv("ZVZIPLOG_ARCHIVER_TIMEOUT")) GTEST_SKIP() << "the setting is in force";
    EXPECT_EQ(archiverStallSeconds(), 180u);
    EXPECT_EQ(archiverTestSeconds(0), 60u);
    // 70 MB at 0.25 MB/s.
    EXPECT_EQ(archiverTestSeconds(70ull * 1024 * 1024), 340u);
    EXPECT_EQ(archiverTestSeconds(~0ull), 3999999u);
}

// POSIX only: a wait that fails is made by ignoring SIGCHLD; Windows has no
// cheap way to make WaitForSingleObject fail on a running archiver.
#ifndef _WIN32
TEST(ArchiverFailure, ARunWhoseEndWasLostIsNotSaidToBeMissing) {
    testsupport::TestMachine machine;
    ArchiveNames names;
    copyBounded(names.archiveBase, sizeof names.archiveBase, machine.path("pacote").c_str());
    Manifest manifest;
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGCHLD, &ignore, &before);
    const bool tested = testArchive(&names, &manifest);
    sigaction(SIGCHLD, &before, nullptr);
    EXPECT_FALSE(tested);
    // Error 6: the child was reaped by the system, its handle no longer ours.
    EXPECT_STREQ(names.archiverFailure,
                 "o 7za foi iniciado, mas n\xE3o foi poss\xEDvel acompanhar o seu fim (erro 6)");
}
#endif

}  // namespace
