/*
 * Exercises the naming, creating and deleting of package folders against the fixture's machine,
 * then looks at what is left on its disk. A typical test lays out settings, registry values and
 * folders first, calls start() for the run to take them in, and then names and creates in one go.
 * The names are read back from run.packages, refusals from run.failureMessage, and the disk is
 * asked separately whether a folder is really there. The deletion tests skip the run and hand
 * deleteTree a path. Because run and machine live through a whole test, a test with several rounds
 * resets what the next round compares.
 */
#include "packer/package_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "packer/discovery_test_fixture.h"

namespace {

using namespace discoverytest;

// The two steps of the run, without what it does between them.
bool nameAndCreateFolders(PackerRun* run) {
    // The && matters: when naming fails, creation is not attempted, so a refused name can be
    // checked to have left the disk as it was.
    return namePackageFolders(run) && createNamedPackageFolders(run);
}

TEST_F(DiscoveryTest, PackageFolderNames) {
    // The identifier is the second non-empty part between colons, so "::host::777:9" gives 777 and
    // "hostonly" has none and gets XXXX. Characters a folder name cannot hold become "_":
    // "..\..\x" turns into ".._.._x", one name below the Desktop instead of a path leading out of
    // it. Trimming comes off the end only, so "7.7 . ." keeps its inner dot, and ".." is trimmed
    // to nothing and falls back to XXXX.
    struct Case {
        std::string address;
        const char* clientFolder;
    } cases[] = {
        {"host:777", "log_ZVCli_777"},
        {"::host::777:9", "log_ZVCli_777"},
        {"hostonly", "log_ZVCli_XXXX"},
        {"", "log_ZVCli_XXXX"},
        // An identifier from settings cannot reach outside the Desktop.
        {"host:..\\..\\x", "log_ZVCli_.._.._x"},
        {"host:..", "log_ZVCli_XXXX"},
        {"host:a*b?\"c", "log_ZVCli_a_b__c"},
        // Windows drops trailing dots and blanks from a folder's name.
        {"host:777.", "log_ZVCli_777"},
        {"host:7.7 . .", "log_ZVCli_7.7"},
        {"host:. .", "log_ZVCli_XXXX"},
    };
    for (const Case& c : cases) {
        installServer("[CGR]\r\nCGR_Id=\r\n");
        installClient("Cliente", "[Client]\r\nServerAddress=" + c.address + "\r\n");
        start();
        ASSERT_TRUE(nameAndCreateFolders(&run));
        EXPECT_EQ(std::string(run.packages.clientPackageDir), desktop + "\\" + c.clientFolder)
            << c.address;
        EXPECT_STREQ(run.packages.clientPackageName, c.clientFolder);
        EXPECT_STREQ(run.packages.serverPackageName, "log_ZVSERV_XXXX");
        EXPECT_TRUE(machine.exists(run.packages.clientPackageDir)) << c.address;
        EXPECT_TRUE(machine.exists(desktop + "\\log_ZVSERV_XXXX"));
    }
}

TEST_F(DiscoveryTest, ClientSettingsInDataSubfolderAndProtectedServerIdentifier) {
    // The identifier is stored in protected form, yet the folder name must carry the plain "12".
    installServer("[CGR]\r\n" + protectedLine("CGR", "CGR_Id", "12"));
    installClient("Cliente\\Data", "[Client]\r\nServerAddress=10.0.0.1:443\r\n");
    start();
    ASSERT_TRUE(nameAndCreateFolders(&run));
    EXPECT_STREQ(run.packages.clientPackageName, "log_ZVCli_443");
    EXPECT_STREQ(run.packages.serverPackageName, "log_ZVSERV_12");
}

TEST_F(DiscoveryTest, TubrixFolderInsideServerPackageOrInItsOwnDataFolder) {
    // With the tunnel as the only component there is no server package to hold its folder, so it
    // goes into the data folder the registry names.
    machine.setRegistryString(RegistryRoot::localMachine, serverKey, "VPNName", "TUBRIX");
    machine.setRegistryString(RegistryRoot::localMachine, "Software\\Welmar\\Tubrix", "Dados",
                              machine.path("Tubrix"));
    machine.makeFolder(machine.path("Tubrix"));
    uint32_t components = start();
    ASSERT_EQ(components, componentTubrix);
    ASSERT_TRUE(nameAndCreateFolders(&run));
    EXPECT_EQ(std::string(run.packages.tubrixPackageDir), machine.path("Tubrix\\Log_Tubrix"));
    EXPECT_TRUE(machine.exists(run.packages.tubrixPackageDir));

    // The tunnel's registry values stay as they are; adding the server alone moves Log_Tubrix into
    // the server's package.
    installServer("");
    components = start();
    ASSERT_TRUE(nameAndCreateFolders(&run));
    EXPECT_EQ(std::string(run.packages.tubrixPackageDir),
              desktop + "\\log_ZVSERV_XXXX\\Log_Tubrix");
    EXPECT_TRUE(machine.exists(run.packages.tubrixPackageDir));
}

TEST_F(DiscoveryTest, NetworkNamesFilteredBySolution) {
    // App00 to App39 fill indexes 0 to 39, and MuxxApp128 to MuxxApp167 go on from 40 to 79, the
    // number less 88. App40 must therefore not be read, as index 40 belongs to MuxxApp128. A value
    // ends at its comma and loses its blanks, so "  CIELO ,x" is CIELO, and the 17 letters of the
    // last name are cut to 13.
    std::string terminal =
        "[Terminal]\r\nApp00=CIELO\r\nApp01=REDE1\r\nApp02=  CIELO ,x\r\nApp39=LAST\r\n"
        "MuxxApp128=MUXFIRST\r\nMuxxApp167=ABCDEFGHIJKLMNOPQ\r\nApp40=NOTREAD\r\n";
    // Solution 0 keeps the whole list; solution 1 keeps just the CIELO entries. They stay at
    // indexes 0 and 2 and are not moved together, since history records refer to a network by
    // index.
    for (int solution : {0, 1}) {
        installServer(terminal + "[Manager]\r\n" +
                      protectedLine("Manager", "SolutionIdx", std::to_string(solution).c_str()));
        // A fresh manifest keeps the rows of solution 0 out of the text compared for solution 1.
        run.manifest = Manifest{};
        start();
        ASSERT_TRUE(nameAndCreateFolders(&run));
        EXPECT_STREQ(run.applicationNames[0], "CIELO");
        EXPECT_STREQ(run.applicationNames[1], solution == 1 ? "" : "REDE1");
        EXPECT_STREQ(run.applicationNames[2], "CIELO");
        EXPECT_STREQ(run.applicationNames[39], solution == 1 ? "" : "LAST");
        EXPECT_STREQ(run.applicationNames[40], solution == 1 ? "" : "MUXFIRST");
        EXPECT_STREQ(run.applicationNames[79], solution == 1 ? "" : "ABCDEFGHIJKLM");
        EXPECT_STREQ(run.applicationNames[3], "");

        // The manifest names each network by its index, once, empty names left out.
        const std::string path = machine.path(solution == 1 ? "m1.txt" : "m0.txt");
        ASSERT_TRUE(run.manifest.write(path.c_str()));
        std::string rows;
        const std::string text = machine.readFile(path);
        // The search includes the line break before "rede", so only rows that begin with it count.
        // Each piece runs from after that break through the row's own line break, which the next
        // search can then use as its start.
        for (size_t at = text.find("\nrede\t"); at != std::string::npos;
             at = text.find("\nrede\t", at + 1))
            rows += text.substr(at + 1, text.find('\n', at + 1) - at);
        EXPECT_EQ(rows, solution == 1 ? "rede\t0\t\t\t\tCIELO\t\r\n"
                                        "rede\t2\t\t\t\tCIELO\t\r\n"
                                      : "rede\t0\t\t\t\tCIELO\t\r\n"
                                        "rede\t1\t\t\t\tREDE1\t\r\n"
                                        "rede\t2\t\t\t\tCIELO\t\r\n"
                                        "rede\t39\t\t\t\tLAST\t\r\n"
                                        "rede\t40\t\t\t\tMUXFIRST\t\r\n"
                                        "rede\t79\t\t\t\tABCDEFGHIJKLM\t\r\n");
    }
}

TEST_F(DiscoveryTest, LeftoverPackageFolderIsEmptiedAndFolderFailureReported) {
    installServer("");
    machine.writeFile(desktop + "\\log_ZVSERV_XXXX\\Log\\old.log", "old");
    start();
    ASSERT_TRUE(nameAndCreateFolders(&run));
    EXPECT_TRUE(machine.exists(desktop + "\\log_ZVSERV_XXXX"));
    // The old Log folder must be gone: a leftover is replaced, not merged with the new package.
    EXPECT_FALSE(machine.exists(desktop + "\\log_ZVSERV_XXXX\\Log"));

    // A Desktop under a file cannot hold folders.
    machine.writeFile(machine.path("NotAFolder"), "");
    machine.setRegistryString(
        RegistryRoot::currentUser,
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Desktop",
        machine.path("NotAFolder\\Desktop"));
    // Emptied so that the text compared below can only come from this failure.
    run.failureMessage[0] = '\0';
    EXPECT_FALSE(nameAndCreateFolders(&run));
    // The accented letters are written as single Latin-1 bytes, so the comparison does not depend
    // on the encoding of the source.
    EXPECT_STREQ(run.failureMessage,
                 "N\xE3o foi possivel criar as pastas no Desktop ( \xC1rea de Trabalho )");
}

// The answer comes from the build: one whose programs carry a suffix counts as Wine, so the checks
// this guards run only where the suffix is empty.
bool underWine() {
    // The Windows build's tests run under Wine, whose links are Linux symlinks.
    return *platform::programSuffix != '\0';
}

TEST_F(DiscoveryTest, DeleteTreeRemovesLinksAsLinks) {
    machine.writeFile(machine.path("Outside\\keep.txt"), "keep");
    machine.writeFile(machine.path("Outside\\sub\\deep.txt"), "deep");
    const std::string leftover = desktop + "\\log_ZVSERV_12";
    machine.writeFile(leftover + "\\Log\\old.log", "old");
    // Two cases: a link met inside the tree, and below, a link that is itself the folder to
    // delete. Following either would empty Outside.
    machine.makeLink(leftover + "\\Log\\linked", machine.path("Outside"));
    machine.makeLink(desktop + "\\log_ZVCli_777", machine.path("Outside"));
    const auto outside = machine.snapshot(machine.path("Outside"));

    deleteTree(leftover.c_str());
    deleteTree((desktop + "\\log_ZVCli_777").c_str());
    EXPECT_EQ(machine.snapshot(machine.path("Outside")), outside);
    // Holds under Wine too: a link that cannot be removed must not keep the files beside it from
    // being deleted.
    EXPECT_FALSE(machine.exists(leftover + "\\Log\\old.log"));
    // Wine 8 cannot remove a link; Windows and Linux remove it, and the folder with it.
    if (!underWine()) {
        EXPECT_FALSE(machine.exists(leftover));
        EXPECT_FALSE(machine.exists(desktop + "\\log_ZVCli_777"));
    }
}

TEST_F(DiscoveryTest, DeleteTreeRemovesALinkToAFileOnly) {
    if (underWine()) GTEST_SKIP() << "Wine presents a Linux link to a file as the file itself";
    machine.writeFile(machine.path("Outside\\keep.txt"), "keep");
    machine.makeFolder(desktop + "\\log_ZVSERV_12");
    machine.makeLink(desktop + "\\log_ZVSERV_12\\keep.txt", machine.path("Outside\\keep.txt"));
    deleteTree((desktop + "\\log_ZVSERV_12").c_str());
    // A folder goes only once it is empty, so its absence shows that the link was removed as well.
    EXPECT_FALSE(machine.exists(desktop + "\\log_ZVSERV_12"));
    EXPECT_EQ(machine.readFile(machine.path("Outside\\keep.txt")), "keep");
}

TEST_F(DiscoveryTest, ReadOnlyLeftoversDoNotBlockTheNextRun) {
    installServer("");
    const std::string copy = desktop + "\\log_ZVSERV_XXXX\\Log\\locked.log";
    machine.writeFile(copy, "old");
    // Windows refuses to delete a read-only file, so the attribute has to be cleared before the
    // leftover can go.
    ASSERT_TRUE(platform::setFileAttributes(copy.c_str(), platform::fileAttributeReadOnly));
    // The comma runs start() first and drops its result; the assertion judges the folders alone.
    ASSERT_TRUE((start(), nameAndCreateFolders(&run)));
    EXPECT_FALSE(machine.exists(copy));
}

TEST_F(DiscoveryTest, OutsideTheDesktopNothingIsReplaced) {
    machine.setRegistryString(
        RegistryRoot::currentUser,
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Desktop", "");
    installServer("");
    // The package folder is expected below Servidor here, so a folder of that name may be someone
    // else's and must end the run.
    const std::string notes = machine.path("Servidor\\log_ZVSERV_XXXX\\notes.txt");
    machine.writeFile(notes, "the shop's own notes");
    run.failureMessage[0] = '\0';
    EXPECT_FALSE((start(), nameAndCreateFolders(&run)));
    EXPECT_EQ(machine.readFile(notes), "the shop's own notes");
    EXPECT_EQ(std::string(run.failureMessage),
              "A pasta " + machine.path("Servidor\\log_ZVSERV_XXXX") +
                  " j\xE1 existe e n\xE3o \xE9 do ZVZipLog; ela n\xE3o foi apagada. Remova-a ou "
                  "renomeie-a e execute de novo.");
}

TEST_F(DiscoveryTest, TunnelFolderInItsDataFolderIsOnlyTakenOverWhenEmpty) {
    // The tunnel alone: its folder lies in its own data folder. An empty one
    // (left by a run without tunnel logs) is taken over; one with files is not.
    machine.setRegistryString(RegistryRoot::localMachine, serverKey, "VPNName", "TUBRIX");
    machine.setRegistryString(RegistryRoot::localMachine, "Software\\Welmar\\Tubrix", "Dados",
                              machine.path("Tubrix"));
    machine.makeFolder(machine.path("Tubrix\\Log_Tubrix"));
    ASSERT_EQ(start(), componentTubrix);
    EXPECT_TRUE((run.found.components = componentTubrix, nameAndCreateFolders(&run)));
    machine.writeFile(machine.path("Tubrix\\Log_Tubrix\\mine.txt"), "mine");
    // The same folder was accepted two lines up; the one file in it, which is not the kit's
    // manifest, turns the answer round.
    EXPECT_FALSE((run.found.components = componentTubrix, nameAndCreateFolders(&run)));
    EXPECT_EQ(machine.readFile(machine.path("Tubrix\\Log_Tubrix\\mine.txt")), "mine");
}

TEST_F(DiscoveryTest, NamesThatDoNotFitCreateNothing) {
    // The server's longest entry, term00_ZV_yymmdd_yymmdd.txt, must fit below its folder.
    const size_t room = pathCapacity - 1 - desktop.size() - std::string("\\log_ZVSERV_").size() -
                        std::string("\\term00_ZV_000000_000000.txt").size();
    // The first two cases stand on either side of the limit. In the third the server's name fits
    // and the client's does not, which shows that one bad name holds back the good one's folder
    // too.
    struct Case {
        size_t serverIdentifier;
        size_t clientIdentifier;
        bool fits;
    } cases[] = {
        {room, 3, true},
        {room + 1, 3, false},
        {3, 250, false},
        {250, 3, false},
    };
    for (const Case& c : cases) {
        installServer("[CGR]\r\n" +
                      protectedLine("CGR", "CGR_Id", std::string(c.serverIdentifier, 's').c_str()));
        installClient("Cliente", "[Client]\r\nServerAddress=h:" +
                                     std::string(c.clientIdentifier, 'c') + "\r\n");
        machine.setRegistryString(RegistryRoot::localMachine, serverKey, "VPNName", "TUBRIX");
        machine.setRegistryString(RegistryRoot::localMachine, "Software\\Welmar\\Tubrix", "Dados",
                                  machine.path("Tubrix"));
        start();
        // Clears away the folders of the fitting case, so that the snapshot holds none of them and
        // a folder made in a refused round would show.
        std::filesystem::remove_all(machine.native(desktop));
        machine.makeFolder(desktop);
        const auto before = machine.snapshot(machine.root());
        run.failureMessage[0] = '\0';
        EXPECT_EQ(nameAndCreateFolders(&run), c.fits)
            << c.serverIdentifier << " " << c.clientIdentifier;
        // The checks below are for refusals; a run that fits has created folders and differs from
        // the snapshot.
        if (c.fits) continue;
        EXPECT_STREQ(run.failureMessage, namesTooLongMessage);
        EXPECT_EQ(machine.snapshot(machine.root()), before);
        // Never the drive root of a folder name that could not be formed.
        EXPECT_FALSE(machine.exists("\\Log_Tubrix"));
    }
}

}  // namespace
