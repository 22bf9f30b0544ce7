#include "packer/assembly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/bounded.h"
#include "common/clock.h"
#include "common/manifest_records.h"
#include "common/paths.h"
#include "common/zip_directory.h"
#include "history/history_export.h"
#include "packer/calendar.h"
#include "packer/discovery.h"
#include "packer/manifest.h"
#include "packer/package_folders.h"
#include "platform/failures.h"
#include "settings/settings.h"
#include "tests/support/test_machine.h"
#include "tools/history_writer.h"
#include "tools/setting_cipher.h"

namespace {

using platform::RegistryRoot;
using testsupport::localTime;
using testsupport::TestMachine;
using testsupport::zipEntryNames;

const char* const serverKey = "Software\\ORVEL\\Zelvo Servidor";
const char* const clientKey = "Software\\ORVEL\\Zelvo Cliente";
// Read under the current user's root. One case overwrites its Desktop value to make the path
// unusable.
const char* const shellFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// A shop with the server (identifier XXXX), the client (777) and the tunnel
// installed as a case asks, each with a log of 18 November 2016, on that day.
class Shop {
  public:
    // The desktop and the current folder come first, then the clock, since the period is worked
    // out from run.now(). The default period is then narrowed to one day: both ends become 18
    // November 2016 with hour 0, so only logs of that day are asked for.
    Shop() {
        desktop = machine.makeDesktop();
        machine.makeFolder(machine.path("run"));
        machine.makeCurrent(machine.path("run"));
        run.now = testsupport::clockAt(localTime(2016, 11, 18, 9));
        computeDefaultPeriod(&run.period, run.now());
        run.period.periodEnd = localCalendar(run.now());
        run.period.periodStart = run.period.periodEnd;
        run.period.periodStart.tm_hour = run.period.periodEnd.tm_hour = 0;
        // The names end in year, month and day: 161118 is the day of the fixed clock and 161119
        // the day after. A case that plants a result in the run folder has to use the first name
        // exactly.
        copyBounded(run.results.benchmarkResultName, pathCapacity,
                    "Resultado_Benchmark_161118.txt");
        copyBounded(run.results.benchmarkNextDayResultName, pathCapacity,
                    "Resultado_Benchmark_161119.txt");
    }
    Shop(const Shop&) = delete;
    Shop& operator=(const Shop&) = delete;

    // Writes what each requested component leaves on a machine, then returns the component bits
    // that detection found, which a case can compare with what it asked for. With clientLogs false
    // the client's Log folder exists but is empty.
    uint32_t install(uint32_t components, bool clientLogs = true) {
        if (components & componentServer) {
            machine.setRegistryString(RegistryRoot::localMachine, serverKey, "AppData",
                                      machine.path("Servidor"));
            machine.setRegistryString(RegistryRoot::localMachine, serverKey, "IniFile",
                                      machine.path("Servidor\\Zelvo.ini"));
            // The ini gives no identifier, and the cases expect the package to be named
            // log_ZVSERV_XXXX.
            machine.writeFile(machine.path("Servidor\\Zelvo.ini"), "[CGR]\r\n");
            machine.writeFile(machine.path("Servidor\\Log\\srv_161118.log"), "server");
        }
        if (components & componentClient) {
            machine.setRegistryString(RegistryRoot::localMachine, clientKey, "AppData",
                                      machine.path("Cliente"));
            // The part after the colon ends up in the package name: h:777 gives log_ZVCli_777.
            machine.writeFile(machine.path("Cliente\\Zelvo.ini"),
                              "[Client]\r\nServerAddress=h:777\r\n");
            machine.makeFolder(machine.path("Cliente\\Log"));
            if (clientLogs)
                machine.writeFile(machine.path("Cliente\\Log\\cli_161118.log"), "client");
        }
        if (components & componentTubrix) {
            // The VPN name sits under the server's key even when no server is installed. In the
            // tunnel-only case that key exists without AppData, and detection must still not
            // report a server.
            machine.setRegistryString(RegistryRoot::localMachine, serverKey, "VPNName", "TUBRIX");
            machine.setRegistryString(RegistryRoot::localMachine, "Software\\Welmar\\Tubrix",
                                      "Dados", machine.path("Tubrix"));
            machine.writeFile(machine.path("Tubrix\\log\\Tubrix.log"), "tunnel");
        }
        settingsInit("SOFTWARE\\ORVEL\\Zelvo Servidor", "Zelvo.ini");
        // Fills run.found and run.manifest, which assemblePackages later reads through the run. A
        // case that edits an ini file after install() has to call detectComponents again.
        return detectComponents(&run.found, &run.manifest);
    }

    // Lists files and folders alike, so a package or work folder left behind makes the comparison
    // with the expected names fail.
    std::vector<std::string> desktopNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(machine.native(desktop)))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives entries in no particular order; sorting lets the cases compare
        // with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> archived(const std::string& name) const {
        return zipEntryNames(machine.readFile(desktop + "\\" + name));
    }
    static bool holds(const std::vector<std::string>& entries, const std::string& name) {
        for (std::string entry : entries) {
            std::replace(entry.begin(), entry.end(), '\\', '/');
            if (!entry.empty() && entry.back() == '/') entry.pop_back();  // a folder
            if (entry == name) return true;
        }
        return false;
    }
    // The server installed, an archive of the same name on the Desktop that
    // holds a card number in clear, and one set aside by the user before.
    // Returns the older archive's bytes.
    std::string withOlderArchiveHoldingACard() {
        // The planted number passes the Luhn check for card numbers: doubling every second digit
        // from the right gives 8 + 14 + 8 = 30, a multiple of 10. Sixteen arbitrary digits might
        // not count as a card.
        install(componentServer);
        const std::string older =
            testsupport::storedZip("log_ZVSERV_XXXX/Log/caixa.log", "pan=4111111111111111\r\n");
        machine.writeFile(desktop + "\\log_ZVSERV_XXXX.zip", older);
        // Takes the first set-aside name, so the run has to move on to -anterior2 and must not
        // overwrite this file.
        machine.writeFile(desktop + "\\log_ZVSERV_XXXX-anterior.zip", "do usuario");
        return older;
    }

    // Declared first, so it is built before desktop and run and destroyed after them.
    TestMachine machine;
    std::string desktop;
    PackerRun run;
};

// Each case starts with an archive already under the expected name, then checks the chosen name,
// the entries, what stays on the Desktop and that nothing outside it changed.
TEST(Assembly, ComponentSets) {
    struct Case {
        const char* name;
        uint32_t components;
        bool clientLogs;
        bool succeeds;
        const char* archive;
        std::vector<std::string> entries;
    } cases[] = {
        {"server only",
         componentServer,
         true,
         true,
         "log_ZVSERV_XXXX.zip",
         {"log_ZVSERV_XXXX/Log/srv_161118.log"}},
        {"client only",
         componentClient,
         true,
         true,
         "log_ZVCli_777.zip",
         {"log_ZVCli_777/Log/cli_161118.log"}},
        {"server and client",
         componentServer | componentClient,
         true,
         true,
         "log_ZVSERV_XXXX_log_ZVCli_777.zip",
         {"log_ZVSERV_XXXX/Log/srv_161118.log", "log_ZVCli_777/Log/cli_161118.log"}},
        {"server and tunnel",
         componentServer | componentTubrix,
         true,
         true,
         "log_ZVSERV_XXXX.zip",
         {"log_ZVSERV_XXXX/Log/srv_161118.log", "log_ZVSERV_XXXX/Log_Tubrix/Tubrix.log"}},
        {"client and tunnel",
         componentClient | componentTubrix,
         true,
         true,
         "log_ZVCli_777.zip",
         {"Log_Tubrix/Tubrix.log", "log_ZVCli_777/Log/cli_161118.log"}},
        {"tunnel alone", componentTubrix, true, true, "Log_Tubrix.zip", {"Log_Tubrix/Tubrix.log"}},
        // The run reports that nothing was found, and the older archive is as it was.
        {"client without logs", componentClient, false, false, "log_ZVCli_777.zip", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new machine for each case, so no key or file of one component set reaches the next.
        Shop shop;
        TestMachine& machine = shop.machine;
        const std::string& desktop = shop.desktop;
        uint32_t components = shop.install(c.components, c.clientLogs);
        // Stops the whole test, later cases included: with the wrong components detected, the
        // checks below would say nothing about assembly.
        ASSERT_EQ(components, c.components);
        // What an earlier run left, where the archive goes.
        const std::string earlier = testsupport::storedZip("earlier.txt", "x");
        machine.writeFile(desktop + "\\" + c.archive, earlier);
        // Leaves the Desktop out, since the run is meant to change it. The product folders are
        // covered, including the tunnel's data folder, where a package folder is made for a while.
        const auto outside = machine.snapshot(machine.root(), "Desktop");

        EXPECT_EQ(assemblePackages(&shop.run), c.succeeds);
        if (!c.succeeds) {
            EXPECT_STREQ(
                shop.run.failureMessage,
                "N\xE3o foi encontrada nenhuma aplica\xE7\xE3o Zelvo/Kadro usadas nos "
                "ultimos 90 dias! O arquivo anterior log_ZVCli_777.zip ficou como estava.");
            EXPECT_EQ(machine.readFile(desktop + "\\" + c.archive), earlier);
        }
        // archiveName carries no extension, so the last four characters are cut from the expected
        // file name: log_ZVCli_777.zip, 17 characters, becomes log_ZVCli_777. The name is set in
        // the failing case too.
        EXPECT_EQ(std::string(shop.run.archive.archiveName),
                  std::string(c.archive, strlen(c.archive) - 4));
        EXPECT_EQ(shop.desktopNames(), std::vector<std::string>{c.archive});
        std::vector<std::string> entries = shop.archived(c.archive);
        for (const std::string& entry : c.entries)
            EXPECT_TRUE(Shop::holds(entries, entry)) << entry;
        // The tunnel without a server starts a new archive; the others add to it.
        bool fresh = !(c.components & componentServer) && (c.components & componentTubrix);
        // earlier.txt must be gone for "client and tunnel" and "tunnel alone", and present in the
        // rest. The failing case counts among the rest, because its archive was not touched.
        EXPECT_EQ(Shop::holds(entries, "earlier.txt"), !fresh);
        EXPECT_FALSE(machine.exists(machine.path("Tubrix\\Log_Tubrix")));
        EXPECT_EQ(machine.snapshot(machine.root(), "Desktop"), outside);
    }
}

// The manifest an archive holds, as its bytes.
std::string archivedManifest(const std::string& archive) {
    std::vector<ZipStoredEntry> entries;
    std::string text;
    if (!readZipStoredEntries(archive.c_str(), &entries)) return text;
    platform::UniqueFile file(platform::createFile(archive.c_str(), platform::genericRead,
                                                   platform::shareRead, platform::openExisting, 0));
    auto collect = [](void* context, const char* data, size_t size) {
        static_cast<std::string*>(context)->append(data, size);
        return true;
    };
    for (const ZipStoredEntry& entry : entries)
        if (entry.name == manifestName) readZipEntryData(file.get(), entry, collect, &text);
    return text;
}

// The rows of a manifest's text that begin with start.
std::vector<std::string> rowsStarting(const std::string& text, const std::string& start) {
    std::vector<std::string> rows;
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        if (text.compare(at, start.size(), start) == 0) rows.push_back(text.substr(at, end - at));
    return rows;
}

// Everything the run packs goes into an older archive in one archiver run:
// the packages in their order, the BenchMark result and the manifest, which
// names that run; the archive is rewritten once.
TEST(Assembly, OneArchiverRunAddsEverythingWithTheManifest) {
    Shop shop;
    TestMachine& machine = shop.machine;
    shop.install(componentServer | componentClient);
    const std::string archive = shop.desktop + "\\log_ZVSERV_XXXX_log_ZVCli_777.zip";
    machine.writeFile(archive, testsupport::storedZip("earlier.txt", "x"));
    machine.writeFile(machine.path("run\\Resultado_Benchmark_161118.txt"), "resultado");
    ::testing::internal::CaptureStdout();
    const bool assembled = assemblePackages(&shop.run);
    const std::string console = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(assembled) << shop.run.failureMessage;
    const std::string text = archivedManifest(archive);
    const std::vector<std::string> adds = rowsStarting(text, "compactador\t7za a ");
    ASSERT_EQ(adds.size(), 1u) << text;
    const std::string& add = adds[0];
    const size_t server = add.find("log_ZVSERV_XXXX ");
    const size_t client = add.find("log_ZVCli_777 ", server);
    const size_t result = add.find("Resultado_Benchmark_161118.txt ", client);
    const size_t manifest = add.find("ZVZipLog_Manifesto.txt\t", result);
    EXPECT_TRUE(server != std::string::npos && client != std::string::npos &&
                result != std::string::npos && manifest != std::string::npos)
        << add;
    EXPECT_EQ(add.substr(add.size() - 21), "\tcom este manifesto\t0") << add;
    // The one run's test, and the run's own row, in the run's record.
    const std::string written = machine.path("manifesto.txt");
    ASSERT_TRUE(shop.run.manifest.write(written.c_str()));
    EXPECT_EQ(rowsStarting(machine.readFile(written), "compactador\t7za a ").size(), 1u);
    EXPECT_EQ(rowsStarting(machine.readFile(written), "compactador\t7za t ").size(), 1u);
    for (const char* item : {"log_ZVSERV_XXXX", "log_ZVCli_777", "Resultado_Benchmark_161118.txt",
                             "ZVZipLog_Manifesto.txt"})
        EXPECT_NE(console.find(std::string("  ") + item + ": "), std::string::npos) << item;
    EXPECT_TRUE(Shop::holds(shop.archived("log_ZVSERV_XXXX_log_ZVCli_777.zip"), "earlier.txt"));
    EXPECT_FALSE(machine.exists(machine.path("run\\Resultado_Benchmark_161118.txt")));
}

// Each step that may take long shows its progress, as lines of their own
// when the console is a file: the count, the older archive's copy and scan,
// and the archive's SHA-256.
TEST(Assembly, EachLongStepShowsItsProgress) {
    Shop shop;
    shop.install(componentServer);
    shop.machine.writeFile(shop.desktop + "\\log_ZVSERV_XXXX.zip",
                           testsupport::storedZip("earlier.txt", "x"));
    ::testing::internal::CaptureStdout();
    const bool assembled = assemblePackages(&shop.run);
    const std::string console = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(assembled) << shop.run.failureMessage;
    for (const char* line : {"\n  Contando: 1 nome(s) vistos, 0 arquivo(s), 0 MB\n",
                             "\n  Guardando log_ZVSERV_XXXX.zip: 0 de 1 MB\n",
                             "\n  Lendo log_ZVSERV_XXXX.zip: entrada 1 de 1\n",
                             "\n  SHA-256 de log_ZVSERV_XXXX.zip: 0 de 1 MB\n"})
        EXPECT_NE(console.find(line), std::string::npos) << line << console;
}

// Identifiers that end in dots or blanks name the folders and the archive as
// Windows makes them, on every build, and the run checks what it made.
TEST(Assembly, IdentifiersEndingInDotsOrBlanksAreTrimmed) {
    Shop shop;
    shop.install(componentServer | componentClient);
    char id[1025];
    encipherSettingValue("CGR", "CGR_Id", "12. .", windowsVolumeSerial(), id, sizeof id);
    shop.machine.writeFile(shop.machine.path("Servidor\\Zelvo.ini"),
                           std::string("[CGR]\r\nCGR_Id=") + id + "\r\n");
    shop.machine.writeFile(shop.machine.path("Cliente\\Zelvo.ini"),
                           "[Client]\r\nServerAddress=h:777.\r\n");
    settingsInit("SOFTWARE\\ORVEL\\Zelvo Servidor", "Zelvo.ini");
    ASSERT_TRUE(assemblePackages(&shop.run)) << shop.run.failureMessage;
    EXPECT_EQ(shop.desktopNames(), std::vector<std::string>{"log_ZVSERV_12_log_ZVCli_777.zip"});
    const std::vector<std::string> entries = shop.archived("log_ZVSERV_12_log_ZVCli_777.zip");
    EXPECT_TRUE(Shop::holds(entries, "log_ZVSERV_12/Log/srv_161118.log"));
    EXPECT_TRUE(Shop::holds(entries, "log_ZVCli_777/Log/cli_161118.log"));
    const std::string written = shop.machine.path("manifesto.txt");
    ASSERT_TRUE(shop.run.manifest.write(written.c_str()));
    const std::string text = shop.machine.readFile(written);
    EXPECT_NE(text.find("\tlog_ZVSERV_12\t"), std::string::npos);
    EXPECT_NE(text.find("\tlog_ZVCli_777\t"), std::string::npos);
}

// The three values are empty, the parent folder and a bare name. None is a full path, and the last
// two would otherwise resolve against the current folder, so the run has to stop before it makes
// anything.
TEST(Assembly, UnreadableDesktopCreatesNothing) {
    Shop shop;
    TestMachine& machine = shop.machine;
    shop.install(componentServer | componentClient | componentTubrix);
    for (const char* value : {"", "..", "Desktop"}) {
        machine.setRegistryString(RegistryRoot::currentUser, shellFolders, "Desktop", value);
        const auto before = machine.snapshot(machine.root());
        EXPECT_FALSE(assemblePackages(&shop.run)) << value;
        EXPECT_STREQ(shop.run.failureMessage,
                     "N\xE3o foi possivel ler o caminho do Desktop ( \xC1rea de Trabalho )");
        EXPECT_EQ(machine.snapshot(machine.root()), before) << value;
    }
}

// The client's longest path is the desktop, 28 fixed characters and the identifier, which makes
// pathCapacity - 1 and just leaves room for the terminating zero. The archive path has 31 fixed
// characters around the same identifier (16 for the server's part, 11 for the client's, 4 for
// .zip), so it is three too long.
TEST(Assembly, ArchiveNameThatDoesNotFitCreatesNothing) {
    Shop shop;
    TestMachine& machine = shop.machine;
    // The client's folder and its longest entry (\\Data\\term_00.hst) just fit;
    // the archive named after both packages does not.
    std::string identifier(pathCapacity - 1 - shop.desktop.size() -
                               std::string("\\log_ZVCli_\\Data\\term_00.hst").size(),
                           'c');
    shop.install(componentServer | componentClient);
    machine.writeFile(machine.path("Cliente\\Zelvo.ini"),
                      "[Client]\r\nServerAddress=h:" + identifier + "\r\n");
    machine.writeFile(machine.path("Servidor\\Zelvo.ini"), "[CGR]\r\n");
    // install() detected the client as 777; this second detection brings the long identifier into
    // run.found.
    detectComponents(&shop.run.found, &shop.run.manifest);
    const auto before = machine.snapshot(machine.root());
    EXPECT_FALSE(assemblePackages(&shop.run));
    EXPECT_STREQ(shop.run.failureMessage, namesTooLongMessage);
    EXPECT_EQ(machine.snapshot(machine.root()), before);
}

TEST(Assembly, ReadOnlyLogsAreCopiedWritableAndTheNextRunSucceeds) {
    Shop shop;
    TestMachine& machine = shop.machine;
    shop.install(componentServer);
    const std::string log = machine.path("Servidor\\Log\\srv_161118.log");
    ASSERT_TRUE(platform::setFileAttributes(log.c_str(), platform::fileAttributeReadOnly));
    // The second round meets the archive made by the first and has to add to it, still leaving
    // just the one file on the Desktop.
    for (int run = 0; run < 2; ++run) {
        // A read-only copy would stay on the Desktop and block every later run.
        EXPECT_TRUE(assemblePackages(&shop.run)) << shop.run.failureMessage;
        EXPECT_EQ(shop.desktopNames(), std::vector<std::string>{"log_ZVSERV_XXXX.zip"});
    }
    EXPECT_TRUE(platform::fileAttributes(log.c_str()) & platform::fileAttributeReadOnly);
    // Windows refuses to delete a read-only file, so the log is made writable again before the
    // machine goes away.
    platform::setFileAttributes(log.c_str(), platform::fileAttributeNormal);
}

TEST(Assembly, AnEarlierEntryThisRunReplacesIsNotCountedAsKept) {
    Shop shop;
    TestMachine& machine = shop.machine;
    shop.install(componentServer);
    // An earlier archive holding a BenchMark result of today's name, and the
    // new result waiting in the run's folder: it replaces the old one.
    machine.writeFile(shop.desktop + "\\log_ZVSERV_XXXX.zip",
                      testsupport::storedZip("Resultado_Benchmark_161118.txt", "antigo"));
    machine.writeFile(machine.path("run\\Resultado_Benchmark_161118.txt"), "novo");
    ::testing::internal::CaptureStdout();
    // The result is kept and asserted only after the capture has ended; a failing assertion
    // returns at once and would leave stdout captured.
    bool assembled = assemblePackages(&shop.run);
    std::string console = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(assembled) << shop.run.failureMessage;
    // The console's accents differ between the builds; the count does not.
    EXPECT_NE(console.find(": 0 de suas 1 entrada(s) foram mantidas."), std::string::npos)
        << console;
}

// An older archive that holds a card number in clear never joins the bundle:
// it is renamed, unchanged, beside any earlier one set aside, and the run
// makes a new archive.
TEST(Assembly, AnOlderArchiveWithACardNumberIsSetAsideUnchanged) {
    Shop shop;
    TestMachine& machine = shop.machine;
    const std::string older = shop.withOlderArchiveHoldingACard();
    ::testing::internal::CaptureStdout();
    const bool assembled = assemblePackages(&shop.run);
    const std::string console = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(assembled) << shop.run.failureMessage;
    // The order follows character codes: '-' sorts before '.', and '.' before '2'.
    EXPECT_EQ(shop.desktopNames(),
              (std::vector<std::string>{"log_ZVSERV_XXXX-anterior.zip",
                                        "log_ZVSERV_XXXX-anterior2.zip", "log_ZVSERV_XXXX.zip"}));
    EXPECT_EQ(machine.readFile(shop.desktop + "\\log_ZVSERV_XXXX-anterior2.zip"), older);
    EXPECT_EQ(machine.readFile(shop.desktop + "\\log_ZVSERV_XXXX-anterior.zip"), "do usuario");
    const std::vector<std::string> entries = shop.archived("log_ZVSERV_XXXX.zip");
    EXPECT_FALSE(Shop::holds(entries, "log_ZVSERV_XXXX/Log/caixa.log"));
    EXPECT_TRUE(Shop::holds(entries, "log_ZVSERV_XXXX/Log/srv_161118.log"));
    EXPECT_NE(console.find("contem numeros de cartao em claro; nao faz parte deste pacote: foi "
                           "renomeado para log_ZVSERV_XXXX-anterior2.zip"),
              std::string::npos)
        << console;
}

// With every name it could be set aside under taken, the older archive stays
// where it is and the box gives the error (183) with what to do.
TEST(Assembly, AnOlderArchiveThatCannotBeSetAsideIsSaidWithItsError) {
    Shop shop;
    TestMachine& machine = shop.machine;
    const std::string older = shop.withOlderArchiveHoldingACard();
    // With the plain -anterior made by the helper, numbers 2 to 99 bring the taken names to 99.
    for (int number = 2; number <= 99; ++number)
        machine.writeFile(
            shop.desktop + "\\log_ZVSERV_XXXX-anterior" + std::to_string(number) + ".zip", "x");
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(assemblePackages(&shop.run));
    ::testing::internal::GetCapturedStdout();
    // The literal is split after \xF4 because a hex escape takes in every hex digit that follows,
    // and the d and e of the next word are hex digits. 183 is the Windows code
    // ERROR_ALREADY_EXISTS.
    EXPECT_NE(std::string(shop.run.failureMessage)
                  .find("n\xE3o p\xF4"
                        "de ser renomeado (erro 183): renomeie-o ou mova-o"),
              std::string::npos)
        << shop.run.failureMessage;
    EXPECT_EQ(machine.readFile(shop.desktop + "\\log_ZVSERV_XXXX.zip"), older);
}

// The tunnel alone packs into a folder in its own data folder, beside the
// product's files. A run that fails takes that folder away and leaves its
// manifest on the Desktop; the older archive stays as it was.
TEST(Assembly, AFailedTunnelRunLeavesNothingInTheProductsFolder) {
    if (*platform::programSuffix != '\0')
        GTEST_SKIP() << "Windows finds the 7za.exe beside the test program whatever the path";
    Shop shop;
    TestMachine& machine = shop.machine;
    shop.install(componentTubrix);
    const std::string older = testsupport::storedZip("Log_Tubrix/Tubrix.log", "antigo");
    machine.writeFile(shop.desktop + "\\Log_Tubrix.zip", older);
    machine.writeFile(shop.desktop + "\\ZVZipLog_Manifesto_Log_Tubrix.txt", "do usuario");
    const char* path = std::getenv("PATH");
    // Copied into a string because the pointer from getenv may stop being valid once the
    // environment changes.
    const std::string savedPath = path ? path : "";
    // Makes the archiver impossible to find, so the run fails after its folder has been filled.
    // PATH is restored before the first check, so a failing check cannot leave it changed for
    // later tests.
    testsupport::setEnvironmentVariable("PATH", machine.nativeRoot().c_str());
    const bool assembled = assemblePackages(&shop.run);
    testsupport::setEnvironmentVariable("PATH", savedPath.c_str());
    EXPECT_FALSE(assembled);
    EXPECT_NE(std::string(shop.run.failureMessage)
                  .find("O arquivo anterior Log_Tubrix.zip ficou como estava."),
              std::string::npos)
        << shop.run.failureMessage;
    EXPECT_EQ(machine.readFile(shop.desktop + "\\Log_Tubrix.zip"), older);
    EXPECT_FALSE(machine.exists(machine.path("Tubrix\\Log_Tubrix")));
    EXPECT_EQ(machine.readFile(shop.desktop + "\\ZVZipLog_Manifesto_Log_Tubrix.txt"), "do usuario");
    // The user's file holds the plain manifest name, so the run's own manifest gets the suffix 2
    // and the user's text stays as it was.
    EXPECT_TRUE(isKitManifest((shop.desktop + "\\ZVZipLog_Manifesto_Log_Tubrix2.txt").c_str()));
}

// A folder an earlier kit left in the tunnel's data folder with its manifest
// is the kit's own: the next run takes it over. Any other stays untouched.
TEST(Assembly, TheKitsOwnLeftoverBesideTheTunnelIsTakenOver) {
    Shop shop;
    TestMachine& machine = shop.machine;
    shop.install(componentTubrix);
    const std::string leftover = machine.path("Tubrix\\Log_Tubrix");
    machine.writeFile(leftover + "\\Tubrix.log", "copia antiga");
    // This tab-separated heading line is what marks the folder as the kit's own; the same file
    // name with other text, as further down, does not.
    machine.writeFile(leftover + "\\ZVZipLog_Manifesto.txt",
                      "tipo\tentrada\ttamanho\tdata\torigem\tdetalhe\terro\r\n");
    EXPECT_TRUE(assemblePackages(&shop.run)) << shop.run.failureMessage;
    EXPECT_FALSE(machine.exists(leftover));

    // The folder was removed by the first run and is made anew here, this time without the
    // heading, so the run must fail and leave it alone.
    machine.writeFile(leftover + "\\ZVZipLog_Manifesto.txt", "um texto do usuario\r\n");
    EXPECT_FALSE(assemblePackages(&shop.run));
    EXPECT_EQ(machine.readFile(leftover + "\\ZVZipLog_Manifesto.txt"), "um texto do usuario\r\n");
}

TEST(Assembly, WithoutAWorkFolderNothingIsCopied) {
    Shop shop;
    TestMachine& machine = shop.machine;
    shop.install(componentServer | componentClient);
    // Every name the run could give its work folder is taken by a file of the user's.
    machine.writeFile(shop.desktop + "\\ZVZipLog.tmp", "do usuario");
    // Together with the plain name this takes 100 names, the range the message gives the user.
    for (int number = 1; number < 100; ++number)
        machine.writeFile(shop.desktop + "\\ZVZipLog.tmp" + std::to_string(number), "do usuario");
    const auto before = machine.snapshot(machine.root());
    EXPECT_FALSE(assemblePackages(&shop.run));
    EXPECT_STREQ(shop.run.failureMessage,
                 "N\xE3o foi possivel criar a pasta de trabalho ZVZipLog.tmp no Desktop ( \xC1rea "
                 "de Trabalho ). Remova ou renomeie o que houver ali com os nomes ZVZipLog.tmp a "
                 "ZVZipLog.tmp99 e execute de novo.");
    EXPECT_EQ(machine.snapshot(machine.root()), before);
}

// A history file the product holds open: shared with the copy's reading, it
// is copied and exported from its copy; held without sharing it gets neither,
// and one row says why.
TEST(Assembly, AHistoryFileTheProductHoldsIsExportedFromItsCopy) {
    for (const uint32_t share :
         {uint32_t{platform::shareRead | platform::shareWrite}, uint32_t{platform::shareNone}}) {
        SCOPED_TRACE(share);
        Shop shop;
        shop.install(componentServer);
        const std::string history = shop.machine.path("Servidor\\Data\\term_07.hst");
        shop.machine.writeFile(history, historywriter::historyFile({}));
        platform::UniqueFile product(
            platform::createFile(history.c_str(), platform::genericRead | platform::genericWrite,
                                 share, platform::openExisting, 0));
        ASSERT_TRUE(product.valid());
        EXPECT_TRUE(assemblePackages(&shop.run));
        product.close();
        const std::vector<std::string> entries = shop.archived("log_ZVSERV_XXXX.zip");
        const bool shared = share != platform::shareNone;
        EXPECT_EQ(Shop::holds(entries, "log_ZVSERV_XXXX/Data/term_07.hst"), shared);
        EXPECT_EQ(Shop::holds(entries, "log_ZVSERV_XXXX/term07_ZV_160820_161118.txt"), shared);
        char first[pathCapacity];
        EXPECT_EQ(shop.run.manifest.omissions(first, sizeof first), shared ? 0u : 1u);
        if (!shared) {
            EXPECT_EQ(std::string(first), history + " (bloqueado por outro programa, erro 32)");
        }
        // The export's row names the product's file, as the copy's row does.
        const std::string written = shop.machine.path("manifesto.txt");
        ASSERT_TRUE(shop.run.manifest.write(written.c_str()));
        const std::string text = shop.machine.readFile(written);
        EXPECT_EQ(text.find("exportacao\tlog_ZVSERV_XXXX/term07_ZV_160820_161118.txt\t0\t\t" +
                            history + "\t") != std::string::npos,
                  shared);
    }
}

// A FAT32 Desktop holds no file of 4 GiB: such a log is left out before it is
// copied, and the manifest says why; the rest is packed.
TEST(Assembly, AFileTooLargeForAFat32DesktopIsLeftOutBeforeItIsCopied) {
    Shop shop;
    shop.install(componentServer);
    const std::string big = shop.machine.path("Servidor\\Log\\grande_161118.log");
    shop.machine.writeFile(big, "");
    // Sparse: no disk space taken.
    std::filesystem::resize_file(shop.machine.native(big), 1ull << 32);
    platform::FailingCalls calls;
    calls.fakeFileSystem("FAT32");
    ASSERT_TRUE(assemblePackages(&shop.run)) << shop.run.failureMessage;
    const std::vector<std::string> entries = shop.archived("log_ZVSERV_XXXX.zip");
    EXPECT_TRUE(Shop::holds(entries, "log_ZVSERV_XXXX/Log/srv_161118.log"));
    EXPECT_FALSE(Shop::holds(entries, "log_ZVSERV_XXXX/Log/grande_161118.log"));
    char first[pathCapacity * 2];
    EXPECT_EQ(shop.run.manifest.filesLeftOut(first, sizeof first), 1u);
    EXPECT_EQ(std::string(first),
              big + " (grande demais para o sistema de arquivos do Desktop, erro 223)");
}

// A log whose name holds a character the ANSI code page cannot (Wine lists
// "L" for "\u0141", the POSIX layer "?") is left out under the name the
// system lists, with that reason, not as a file that is not there.
TEST(Assembly, ALogNamedOutsideTheCodePageIsSaidAsListed) {
    Shop shop;
    shop.install(componentServer);
    std::ofstream(std::filesystem::path(shop.machine.native(shop.machine.path("Servidor\\Log"))) /
                  std::filesystem::path(u8"srv_161118_\u0141.log"))
        << "log";
    platform::FindData listed;
    platform::UniqueSearch search(shop.machine.path("Servidor\\Log\\srv_161118_?.log").c_str(),
                                  &listed);
    ASSERT_TRUE(search.valid());
    ASSERT_TRUE(assemblePackages(&shop.run)) << shop.run.failureMessage;
    char first[pathCapacity * 2];
    EXPECT_EQ(shop.run.manifest.filesLeftOut(first, sizeof first), 1u);
    EXPECT_EQ(std::string(first), shop.machine.path("Servidor\\Log\\") + listed.name +
                                      " (nome com caractere que a pagina de codigo do Windows "
                                      "nao representa, erro 123)");
    EXPECT_TRUE(
        Shop::holds(shop.archived("log_ZVSERV_XXXX.zip"), "log_ZVSERV_XXXX/Log/srv_161118.log"));
}

// A clock set back years (a dead CMOS battery) finds none of the real days:
// the run says that the clock looks wrong, by the days the logs' names carry
// or their times of last write; a clock that is right says nothing.
TEST(Assembly, AClockThatLooksWrongIsSaid) {
    const struct {
        std::time_t now;
        const char* warning;
        const char* row;  // the manifest's, before the log's path
    } cases[] = {
        {localTime(2000, 1, 1, 9),
         "\nO rel\xF3gio do computador parece errado: ele marca 01/01/2000, mas h\xE1 arquivos do "
         "Zelvo de 18/11/2016. Verifique a data e a hora do Windows.",
         "\r\nexecucao\trelogio\t\t\t\to computador marca 01/01/2000 09:00:00; arquivo do Zelvo "
         "de 18/11/2016: "},
        // The logs' times of last write are the test's own: now.
        {std::time(nullptr), "", nullptr},
    };
    for (const auto& c : cases) {
        Shop shop;
        shop.install(componentServer);
        shop.run.now = testsupport::clockAt(c.now);
        shop.run.period.periodStart = shop.run.period.periodEnd = localCalendar(c.now);
        shop.run.period.periodStart.tm_hour = shop.run.period.periodEnd.tm_hour = 0;
        // Nothing of the period asked: the run says so, and the clock's line goes with it.
        EXPECT_FALSE(assemblePackages(&shop.run));
        EXPECT_STREQ(shop.run.clockWarning, c.warning);
        const std::string written = shop.machine.path("manifesto.txt");
        ASSERT_TRUE(shop.run.manifest.write(written.c_str()));
        const std::string text = shop.machine.readFile(written);
        if (c.row)
            EXPECT_NE(
                text.find(c.row + shop.machine.path("Servidor\\Log\\srv_161118.log") + "\t\r\n"),
                std::string::npos);
        else
            EXPECT_EQ(text.find("\trelogio\t"), std::string::npos);
    }
}

// The export folder the packer chooses, with the export's header line in it.
TEST(HistoryExportFolder, WithoutADesktopExportsIntoTheServerPackageFolder) {
    TestMachine machine;
    char desktop[pathCapacity];
    // The Windows build runs on a real profile, which always has a Desktop.
    if (readDesktopPath(desktop)) GTEST_SKIP() << "this machine has a Desktop";
    const std::string dataDir = machine.path("Data");
    const std::string packageDir = machine.path("log_ZVSERV_XXXX");
    machine.makeFolder(packageDir);
    // A history without records, so the export holds its heading line and nothing else.
    machine.writeFile(dataDir + "\\term_07.hst", historywriter::historyFile({}));
    PackageFolders packages;
    copyBounded(packages.serverPackageDir, pathCapacity, packageDir.c_str());
    copyBounded(packages.serverPackageName, pathCapacity, "log_ZVSERV_XXXX");
    char exportFolder[pathCapacity];
    // Stops here on failure, since exportFolder would have no usable path for the export below.
    ASSERT_TRUE(historyExportFolder(packages, exportFolder));
    ApplicationNames names{};
    // The callbacks do nothing, as only the written file matters. The dates lie 90 days apart (11
    // + 30 + 31 + 18) and come back in the file name as 160820_161118.
    exportHistory(
        {dataDir.c_str(),
         exportFolder,
         {2016, 8, 20},
         {2016, 11, 18},
         &names,
         {nullptr, [](void*, const char*, HistorySkip, uint32_t) {},
          [](void*, const char*, const char*, uint32_t, const char*, const CardMaskCounts&) {}}});
    std::string headerLine;
    // Every label is followed by a tab, the last one too, so the expected line ends in a tab
    // before the line break.
    for (const char* label : historyColumnLabels) headerLine += std::string(label) + "\t";
    EXPECT_EQ(machine.readFile(packageDir + "\\term07_ZV_160820_161118.txt"), headerLine + "\r\n");
}

}  // namespace
