// The archiver's limits: what ZVZIPLOG_ARCHIVER_TIMEOUT may set, and the
// defaults when it sets nothing; what the box says of a run that was lost.
#include "packer/archiver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/bounded.h"
#include "platform/failures.h"
#include "tests/support/test_machine.h"
#include "tests/support/zip_builder.h"

#ifndef _WIN32
#include <csignal>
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

// What an update that failed leaves, and what the run makes of it: the
// archiver's temporary file is never deleted unless the archive it would
// replace is there and whole. Another program's hold on the archive is
// shown by renames that fail as Windows fails them (Linux locks stop none).
uint32_t waitedMilliseconds = 0;
void countWait(uint32_t milliseconds) {
    waitedMilliseconds += milliseconds;
}

struct FailedUpdate {
    testsupport::TestMachine machine;
    ArchiveNames names;
    Manifest manifest;
    std::string archive = machine.path("pacote.zip");
    std::string temporary = archive + ".tmp";
    const std::string older = testsupport::zipOf({{"pacote_antigo/a.log", "antes\r\n"}});
    const std::string newer =
        testsupport::zipOf({{"pacote_antigo/a.log", "antes\r\n"}, {"novo/b.log", "depois\r\n"}});

    FailedUpdate() {
        copyBounded(names.archiveBase, sizeof names.archiveBase, machine.path("pacote").c_str());
        copyBounded(names.archiveName, sizeof names.archiveName, "pacote");
        names.retrySleep = countWait;
        waitedMilliseconds = 0;
    }
};

TEST(ArchiverTemporary, AFinishedOneIsPutInPlaceOnceTheHoldEnds) {
    FailedUpdate update;
    update.machine.writeFile(update.archive, update.older);
    update.machine.writeFile(update.temporary, update.newer);
    platform::FailingCalls calls;
    // The archive held for three attempts: "already exists" as it waits to be deleted.
    calls.fail(platform::FailingCall::moveFile, platform::errorAlreadyExists, 0, 3);
    EXPECT_EQ(settleTemporary(&update.names, &update.manifest), TemporaryOutcome::placed);
    EXPECT_EQ(update.machine.readFile(update.archive), update.newer);
    EXPECT_FALSE(update.machine.exists(update.temporary));
    EXPECT_EQ(waitedMilliseconds, 700u);
    EXPECT_STREQ(update.names.archiverFailure, "");
}

// An earlier temporary file that could not be deleted makes the archiver
// write into the next name: that one is this run's.
TEST(ArchiverTemporary, TheLastNameTakenIsThisRuns) {
    FailedUpdate update;
    update.machine.writeFile(update.archive, update.older);
    update.machine.writeFile(update.temporary, "de uma execucao anterior");
    update.machine.writeFile(update.temporary + "1", update.newer);
    EXPECT_EQ(settleTemporary(&update.names, &update.manifest), TemporaryOutcome::placed);
    EXPECT_EQ(update.machine.readFile(update.archive), update.newer);
    EXPECT_FALSE(update.machine.exists(update.temporary + "1"));
}

TEST(ArchiverTemporary, AFinishedOneKeptBesideWhenTheHoldOutlastsTheWaits) {
    FailedUpdate update;
    update.machine.writeFile(update.temporary, update.newer);
    update.machine.writeFile(update.machine.path("pacote-novo.zip"), "de outro dia");
    platform::FailingCalls calls;
    // Every attempt at its place refused; the move beside is another name.
    calls.fail(platform::FailingCall::moveFile, platform::errorSharingViolation, 0, 11);
    EXPECT_EQ(settleTemporary(&update.names, &update.manifest), TemporaryOutcome::keptBeside);
    EXPECT_EQ(update.machine.readFile(update.machine.path("pacote-novo2.zip")), update.newer);
    EXPECT_EQ(update.machine.readFile(update.machine.path("pacote-novo.zip")), "de outro dia");
    EXPECT_EQ(waitedMilliseconds, 30000u);
    EXPECT_STREQ(update.names.archiverFailure,
                 "o arquivo pacote.zip est\xE1 aberto por outro programa (erro 32) h\xE1 mais de "
                 "30 s; o arquivo novo ficou em pacote-novo2.zip");
}

TEST(ArchiverTemporary, AnUnfinishedOneGoesOnlyWhenTheArchiveIsWhole) {
    for (const bool archiveWhole : {true, false}) {
        FailedUpdate update;
        if (archiveWhole) update.machine.writeFile(update.archive, update.older);
        update.machine.writeFile(update.temporary, update.newer.substr(0, 40));
        copyBounded(update.names.archiverFailure, sizeof update.names.archiverFailure,
                    "o 7za terminou com o erro 2");
        if (archiveWhole) {
            EXPECT_EQ(settleTemporary(&update.names, &update.manifest), TemporaryOutcome::removed);
            EXPECT_FALSE(update.machine.exists(update.temporary));
            EXPECT_EQ(update.machine.readFile(update.archive), update.older);
            EXPECT_TRUE(update.names.temporaryRemoved);
            EXPECT_STREQ(update.names.archiverFailure, "o 7za terminou com o erro 2");
        } else {
            EXPECT_EQ(settleTemporary(&update.names, &update.manifest),
                      TemporaryOutcome::keptBeside);
            EXPECT_EQ(update.machine.readFile(update.machine.path("pacote-novo.zip")),
                      update.newer.substr(0, 40));
            EXPECT_STREQ(update.names.archiverFailure,
                         "o 7za terminou com o erro 2; o arquivo novo ficou em pacote-novo.zip");
        }
    }
}

}  // namespace
