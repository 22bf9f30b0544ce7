#include "packer/earlier_archive.h"

#include <gtest/gtest.h>

#include <string>

#include "common/bounded.h"
#include "common/manifest_records.h"
#include "common/masking_rules.h"
#include "tests/support/test_machine.h"
#include "tests/support/zip_builder.h"

namespace {

const char older[] = "feito com as regras de um kit anterior";

// An archive of the run's name on the Desktop holding a card number in clear
// beside a manifest, and the run about to add to it.
struct Desk {
    testsupport::TestMachine machine;
    PackerRun run;

    Desk() {
        machine.makeFolder(machine.path("trabalho"));
        copyBounded(run.archive.archiveName, pathCapacity, "log_ZVSERV_12");
        copyBounded(run.archive.archiveBase, pathCapacity,
                    (machine.makeDesktop() + "\\log_ZVSERV_12").c_str());
        copyBounded(run.archive.workFolder, pathCapacity, machine.path("trabalho").c_str());
    }
    void placeArchive(const std::string& manifest) {
        machine.writeFile(
            std::string(run.archive.archiveBase) + ".zip",
            testsupport::zipOf({{"log_ZVSERV_12/Log/caixa.log", "pan=4111111111111111\r\n"},
                                {manifestName, manifest}}));
    }
    // The console's line and the manifest's set-aside row once the run has looked.
    std::string setAside(std::string* row) {
        ::testing::internal::CaptureStdout();
        EXPECT_TRUE(saveEarlierArchive(&run, EarlierUse::added)) << run.failureMessage;
        const std::string console = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(run.earlier.state, EarlierArchiveState::setAside);
        const std::string path = machine.path("m.txt");
        EXPECT_TRUE(run.manifest.write(path.c_str()));
        const std::string text = machine.readFile(path);
        ManifestReading reading;
        EXPECT_TRUE(readManifestText(text.data(), text.size(), &reading));
        for (const ManifestRecord& record : reading.records)
            if (record.kind == ManifestKind::earlierSetAside) *row = record.detail;
        return console;
    }
};

std::string manifestOf(const std::string& rows) {
    return std::string(manifestHeader) + "\r\n" + rows;
}

// The console and the manifest say why the archive was set aside, and name
// a kit of older masking rules when its manifest does.
TEST(EarlierArchive, AnOlderKitsArchiveIsSetAsideNamingItsRules) {
    Desk desk;
    desk.placeArchive(
        manifestOf("execucao\tversao\t\t\t\tZVZipLog 18/Nov/2016\t\r\n"
                   "execucao\tversao do kit\t\t\t\t1.0.0\t\r\n"
                   "execucao\tsistema\t\t\t\tWindows 10.0\t\r\n"));
    std::string row;
    const std::string console = desk.setAside(&row);
    const std::string why =
        "contem numeros de cartao em claro; feito com as regras de um kit anterior (1.0.0), nao "
        "faz parte deste pacote";
    EXPECT_EQ(row, why);
    EXPECT_NE(console.find("ja existia no Desktop " + why +
                           ": foi renomeado para "
                           "log_ZVSERV_12-anterior.zip"),
              std::string::npos)
        << console;
}

// An archive this kit made itself is never said to be of older rules: the
// kit's version in CMakeLists.txt is at least the rules' version.
TEST(EarlierArchive, ThisKitsOwnArchiveIsOfTheCurrentRules) {
    Desk desk;
    Manifest own;
    char program[] = "ZVZipLog";
    char* argv[] = {program};
    own.begin(1, argv, testsupport::clockAt(testsupport::localTime(2016, 11, 18, 9)));
    const std::string path = desk.machine.path("proprio.txt");
    ASSERT_TRUE(own.write(path.c_str()));
    const std::string manifest = desk.machine.readFile(path);
    ManifestReading reading;
    ASSERT_TRUE(readManifestText(manifest.data(), manifest.size(), &reading));
    EXPECT_EQ(kitOfManifest(reading).rules, MaskingRulesAge::current);

    desk.placeArchive(manifest);
    std::string row;
    const std::string console = desk.setAside(&row);
    EXPECT_EQ(row, "contem numeros de cartao em claro; nao faz parte deste pacote");
    EXPECT_EQ(console.find(older), std::string::npos) << console;
}

}  // namespace
