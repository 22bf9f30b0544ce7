#include "packer/assembly.h"

#include <initializer_list>

#include "common/bounded.h"
#include "common/formatter.h"
#include "packer/archive_check.h"
#include "packer/discovery.h"
#include "packer/entry.h"
#include "packer/launch.h"
#include "packer/manifest.h"
#include "packer/paths.h"
#include "packer/selection.h"
#include "platform/platform.h"

char archiveName[260];
char archiveBase[260];
char currentDataDir[260];

namespace {

const char* const nothingFound =
    "N\xE3o foi encontrada nenhuma aplica\xE7\xE3o Zelvo/Kadro usadas nos ultimos 90 dias!";
const char* const noDesktop =
    "N\xE3o foi possivel ler o caminho do Desktop ( \xC1rea de Trabalho )";

// Why the last archiver run failed, for the error box; empty after a success.
char archiverFailure[160];

const char* const diskFull =
    "O disco do Desktop ( \xC1rea de Trabalho ) est\xE1 cheio: os pacotes incompletos foram "
    "apagados. Libere espa\xE7o e execute de novo.";

void fail(const char* message) {
    copyBounded(failureMessage, sizeof failureMessage, message);
}

// The archive's file name, for messages: what follows the last backslash.
const char* archiveFileName(const char* base) {
    const char* name = base;
    for (const char* p = base; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    return name;
}

void failArchiving(const char* base) {
    formatText(failureMessage, sizeof failureMessage, "Falha ao compactar %s.zip: %s",
               archiveFileName(base), archiverFailure);
}

// Fills one component's package folder; true when its logs of the period were found.
bool fillPackage(const char* dataDir, ComponentKind kind, const char* packageDir,
                 const char* label) {
    char sourceLog[pathCapacity];
    char packageLog[pathCapacity];
    char packageData[pathCapacity];
    if (!formatPath(sourceLog, "%s\\Log", dataDir) ||
        !formatPath(packageLog, "%s\\Log", packageDir) ||
        !formatPath(packageData, "%s\\Data", packageDir) ||
        !formatPath(currentDataDir, "%s\\Data", dataDir)) {
        manifestNotTaken(dataDir, Omission::pathTooLong, 206);
        return false;
    }
    if (platform::fileAttributes(sourceLog) == platform::invalidFileAttributes)
        manifestNotTaken(sourceLog, Omission::folderMissing, platform::lastError());
    startCopyProgress(label);
    platform::createDirectory(packageLog);
    platform::createDirectory(packageData);
    bool logs = selectPeriodLogs(sourceLog, kind, packageLog) != 0;
    bool data = copyHistoryFiles(currentDataDir, packageData) != 0;
    endCopyProgress();
    if (!logs) deleteTree(packageLog);
    if (!data) deleteTree(packageData);
    return logs;
}

// Runs the archiver with the arguments, entered in the manifest. False, with
// the reason for the box, when it could not start or failed.
bool archiverRun(const char* const* arguments, int count, uint32_t* exitCode) {
    if (!platform::runProgram("7za", arguments, count, false, exitCode)) {
        manifestArchiverRun(arguments, count, -1);
        copyBounded(archiverFailure, sizeof archiverFailure,
                    "o arquivador 7za n\xE3o foi encontrado");
        return false;
    }
    manifestArchiverRun(arguments, count, *exitCode);
    return true;
}

// After the archiver said it succeeded: the archiver tests the archive, and
// the packer reads it back for every file it is about to delete, with its size.
bool verifyArchive(const char* path, bool isFolder) {
    char archive[pathCapacity];
    char archiveAbsolute[pathCapacity];
    char archiveArgument[pathCapacity * 4];
    if (!formatPath(archive, "%s.zip", archiveBase) || !absolutePath(archive, archiveAbsolute) ||
        !platform::nativePath(archiveAbsolute, archiveArgument, sizeof archiveArgument))
        return false;
    const char* arguments[] = {"t", "--", archiveArgument};
    uint32_t exitCode = 0;
    return archiverRun(arguments, 3, &exitCode) && exitCode == 0 &&
           archiveHolds(archive, path, isFolder);
}

void failVerification() {
    formatText(failureMessage, sizeof failureMessage,
               "N\xE3o foi possivel verificar o arquivo %s.zip; nada foi apagado e as pastas "
               "ficaram no Desktop ( \xC1rea de Trabalho ).",
               archiveFileName(archiveBase));
}

// Archives a folder or file and deletes it once the archive is known to hold
// it; on failure it stays and the run ends.
bool archiveAndDelete(const char* path, bool isFolder) {
    if (!runArchiver(archiveBase, path)) {
        failArchiving(archiveBase);
        return false;
    }
    if (!verifyArchive(path, isFolder)) {
        failVerification();
        return false;
    }
    if (isFolder)
        deleteTree(path);
    else
        platform::deleteFile(path);
    return true;
}

// The benchmark's result file of today, or of the next day when the benchmark
// started after midnight, goes into the archive and is deleted.
bool archiveBenchmarkResult() {
    char current[pathCapacity];
    uint32_t length = platform::currentDirectory(current, sizeof current);
    if (length == 0 || length >= sizeof current) return true;
    const char* format = current[length - 1] == '\\' ? "%s%s" : "%s\\%s";
    char result[pathCapacity];
    for (const char* name : {benchmarkResultName, benchmarkNextDayResultName}) {
        if (formatPath(result, format, current, name) && isOrdinaryFile(result)) {
            platform::FindData found;
            platform::SearchHandle search = platform::findFirstFile(result, &found);
            if (search != platform::invalidSearch) {
                platform::findClose(search);
                manifestTaken(result, found.size, found.lastWriteTime, result);
            }
            return archiveAndDelete(result, false);
        }
    }
    return true;
}

// A run that stops with package folders left writes what it did into each,
// so that the user can send the manifest. Always false, for the caller's return.
bool keepManifest(uint32_t components) {
    const char* kept[] = {
        (components & componentServer) ? serverPackageDir : "",
        (components & componentClient) ? clientPackageDir : "",
        (components & componentTubrix) && !(components & componentServer) ? tubrixPackageDir : "",
    };
    for (const char* folder : kept) {
        char path[pathCapacity];
        uint32_t attributes =
            folder[0] ? platform::fileAttributes(folder) : platform::invalidFileAttributes;
        if (attributes == platform::invalidFileAttributes ||
            !(attributes & platform::fileAttributeDirectory))
            continue;
        if (formatPath(path, "%s\\%s", folder, manifestName)) writeManifest(path);
    }
    return false;
}

// The manifest goes last, at the archive's root; it cannot name its own run.
bool archiveManifest(const char* desktop) {
    char path[pathCapacity];
    if (!formatPath(path, "%s\\%s", desktop, manifestName)) return true;
    if (!writeManifest(path)) {
        platform::deleteFile(path);
        return true;
    }
    return archiveAndDelete(path, false);
}

}  // namespace

bool runArchiver(const char* base, const char* path) {
    char archive[pathCapacity];
    char archiveAbsolute[pathCapacity];
    char pathAbsolute[pathCapacity];
    char archiveArgument[pathCapacity * 4];
    char pathArgument[pathCapacity * 4];
    archiverFailure[0] = '\0';
    // Absolute paths, -spd (no wildcards in names) and "--" (no switches after
    // it): nothing in a folder name can change what the archiver does.
    if (!formatPath(archive, "%s.zip", base) || !absolutePath(archive, archiveAbsolute) ||
        !absolutePath(path, pathAbsolute) ||
        !platform::nativePath(archiveAbsolute, archiveArgument, sizeof archiveArgument) ||
        !platform::nativePath(pathAbsolute, pathArgument, sizeof pathArgument)) {
        copyBounded(archiverFailure, sizeof archiverFailure, "caminho longo demais");
        return false;
    }
    const char* arguments[] = {"a", "-ssw", "-spd", "--", archiveArgument, pathArgument};
    uint32_t exitCode = 0;
    if (!archiverRun(arguments, 6, &exitCode)) return false;
    if (exitCode >= 2) {
        formatText(archiverFailure, sizeof archiverFailure, "o 7za terminou com o erro %u",
                   exitCode);
        return false;
    }
    // Whatever the exit code says, an archive that is not there holds nothing:
    // the folders must not be deleted on the archiver's word alone.
    uint32_t made = platform::fileAttributes(archive);
    if (made == platform::invalidFileAttributes || (made & platform::fileAttributeDirectory)) {
        copyBounded(archiverFailure, sizeof archiverFailure, "o 7za n\xE3o criou o arquivo");
        return false;
    }
    return true;
}

void deleteArchive(const char* base) {
    char archive[pathCapacity];
    if (formatPath(archive, "%s.zip", base)) platform::deleteFile(archive);
}

bool assemblePackages(uint32_t components, const char* serverDir, const char* clientDir,
                      const char* tubrixDir) {
    // Every name is formed before anything is made, so a name that does not
    // fit ends the run with nothing created or deleted.
    if (!namePackageFolders(components, serverDir, clientDir, tubrixDir)) return false;

    bool server = components & componentServer;
    bool client = components & componentClient;
    bool tubrix = components & componentTubrix;
    bool named;
    if (server && client)
        named = formatPath(archiveName, "\\%s_%s", serverPackageName, clientPackageName);
    else if (server)
        named = formatPath(archiveName, "\\%s", serverPackageName);
    else if (client)
        named = formatPath(archiveName, "\\%s", clientPackageName);
    else
        named =
            formatPath(archiveName, "\\Log_Tubrix");  // the tunnel alone: named after its folder

    char desktop[pathCapacity];
    if (!readDesktopPath(desktop)) {
        fail(noDesktop);
        return false;
    }
    char archive[pathCapacity];
    if (!named || !formatPath(archiveBase, "%s%s", desktop, archiveName) ||
        !formatPath(archive, "%s.zip", archiveBase)) {
        fail(namesTooLongMessage);
        return false;
    }
    if (!createNamedPackageFolders(components)) return false;
    resetCopyState();
    if (client) {
        manifestComponent("cliente", clientDir, clientPackageName);
        manifestPackageRoot(clientPackageDir);
    }
    if (server) {
        manifestComponent("servidor", serverDir, serverPackageName);
        manifestPackageRoot(serverPackageDir);
    }
    if (tubrix) {
        manifestComponent("Tubrix", tubrixDir, server ? serverPackageName : "Log_Tubrix");
        if (!server) manifestPackageRoot(tubrixPackageDir);
    }

    bool found = false;
    if (client) {
        found = fillPackage(clientDir, ComponentKind::client, clientPackageDir, "Cliente") || found;
        currentDataDir[0] = '\0';
    }
    if (server)
        found =
            fillPackage(serverDir, ComponentKind::server, serverPackageDir, "Servidor") || found;
    bool tunnel = false;
    if (tubrix) {
        startCopyProgress("Tubrix");
        tunnel = copyTubrixLogs(tubrixDir, tubrixPackageDir) != 0;
        endCopyProgress();
    }
    if (copiesHitFullDisk()) {
        // Partial packages would only keep the disk full: they go, and the box says why.
        if (tubrix && !server) deleteTree(tubrixPackageDir);
        if (server) deleteTree(serverPackageDir);
        if (client) deleteTree(clientPackageDir);
        fail(diskFull);
        return false;
    }
    if (tunnel) {
        found = true;
        if (!server) {
            deleteArchive(archiveBase);
            if (!archiveAndDelete(tubrixPackageDir, true)) return keepManifest(components);
        }
    }
    if (server && !archiveAndDelete(serverPackageDir, true)) return keepManifest(components);
    if (client && !archiveAndDelete(clientPackageDir, true)) return keepManifest(components);

    if (!archiveBenchmarkResult()) return false;
    if (!archiveManifest(desktop)) return false;

    if (!found) {
        fail(nothingFound);
        return false;
    }
    return true;
}
