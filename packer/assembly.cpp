#include "packer/assembly.h"

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "common/bounded.h"
#include "common/clock.h"
#include "common/file_crc.h"
#include "common/formatter.h"
#include "common/paths.h"
#include "common/retry_open.h"
#include "history/history_export.h"
#include "packer/archive_check.h"
#include "packer/archiver.h"
#include "packer/checksum_line.h"
#include "packer/discovery.h"
#include "packer/disk_space.h"
#include "packer/earlier_archive.h"
#include "packer/launch.h"
#include "packer/manifest.h"
#include "packer/package_folders.h"
#include "packer/progress_line.h"
#include "packer/selection.h"
#include "packer/work_folder.h"
#include "platform/platform.h"

namespace {

const char* const nothingFound =
    "N\xE3o foi encontrada nenhuma aplica\xE7\xE3o Zelvo/Kadro usadas nos ultimos 90 dias!";
const char* const noDesktop =
    "N\xE3o foi possivel ler o caminho do Desktop ( \xC1rea de Trabalho )";

const char* const diskFull =
    "O disco do Desktop ( \xC1rea de Trabalho ) est\xE1 cheio: os pacotes incompletos foram "
    "apagados. Libere espa\xE7o e execute de novo.";

const char* const workFolderNamesTaken =
    "N\xE3o foi possivel criar a pasta de trabalho ZVZipLog.tmp no Desktop ( \xC1rea de "
    "Trabalho ). Remova ou renomeie o que houver ali com os nomes ZVZipLog.tmp a "
    "ZVZipLog.tmp99 e execute de novo.";

void fail(PackerRun* run, const char* message) {
    copyBounded(run->failureMessage, sizeof run->failureMessage, message);
}

void failArchiving(PackerRun* run) {
    formatText(run->failureMessage, sizeof run->failureMessage, "Falha ao compactar %s.zip: %s.",
               nameAfterLastSeparator(run->archive.archiveBase), run->archive.archiverFailure);
    char said[pathCapacity + 64];
    if (!run->archive.temporaryRemoved) return;
    formatText(said, sizeof said,
               " O arquivo tempor\xE1rio %s.zip.tmp deixado pelo 7za foi apagado.",
               run->archive.archiveName);
    appendBounded(run->failureMessage, sizeof run->failureMessage, said);
}

// The export is made from the history files' copies in the package; its
// report goes into the run's manifest under the product's own file.
struct ExportContext {
    PackerRun* run;
    const char* sourceFolder;  // the product's history folder
    ProgressLine line;         // each terminal's export as it is written
};

// The product's file of which copy is the package's copy.
std::string productFile(const ExportContext& context, const char* copy) {
    return std::string(context.sourceFolder) + "\\" + nameAfterLastSeparator(copy);
}

void skipHistory(void* context, const char* path, HistorySkip why, uint32_t error) {
    const ExportContext& export_ = *static_cast<ExportContext*>(context);
    // An export that cannot be written is a failed copy whatever the error.
    if (why == HistorySkip::exportUnwritable)
        export_.run->manifest.notTaken(path, Omission::copyFailed, error);
    else
        export_.run->manifest.notTaken(productFile(export_, path).c_str(), omissionFor(error),
                                       error);
}

void recordExport(void* context, const char* source, const char* exportPath, uint32_t records,
                  const char* ending, const CardMaskCounts& masked) {
    const ExportContext& export_ = *static_cast<ExportContext*>(context);
    PackerRun* run = export_.run;
    run->manifest.historyExport(productFile(export_, source).c_str(), exportPath, records, ending);
    char line[pathCapacity + 64];
    formatText(line, sizeof line, "  Hist\xF3rico exportado: %s, %u registro(s)",
               nameAfterLastSeparator(exportPath), records);
    static_cast<ExportContext*>(context)->line.show(line);
    run->manifest.masked(exportPath, masked);
    // Its size for the check of the archive; one it cannot tell fails that check.
    platform::FileInfo info;
    run->copies.exported(exportPath, platform::fileInfo(exportPath, &info) ? info.size : ~0ull);
}

// The text export of the server's history files, into its package folder,
// made from their copies in the package (packageData): a file the product
// holds open is read as the copy read it, sharing with the product, where
// the export's own open shares nothing; one that could not be copied gets
// no export either.
void exportServerHistory(PackerRun* run, const char* packageData, const char* sourceData) {
    const CalendarRecord today = localCalendar(run->now());
    // A folder that does not fit is never written to: cut, it would name
    // another file, and every terminal would overwrite the same one.
    char exportFolder[pathCapacity];
    if (!historyExportFolder(run->packages, exportFolder)) return;
    ExportContext context = {run, sourceData, {}};
    HistoryExportRequest request = {
        packageData,
        exportFolder,
        run->period.historyWindowStart,
        {static_cast<uint16_t>(getYear(today)), static_cast<uint16_t>(getMonth(today)),
         static_cast<uint16_t>(getDay(today))},
        &run->applicationNames,
        {&context, skipHistory, recordExport},
    };
    exportHistory(request);
    context.line.end();
}

// Fills one component's package folder; true when its logs of the period were found.
bool fillPackage(PackerRun* run, const char* dataDir, ComponentKind kind, const char* packageDir,
                 const char* label) {
    const CopyRecords records = {run->manifest, run->copies};
    char sourceLog[pathCapacity];
    char packageLog[pathCapacity];
    char packageData[pathCapacity];
    char sourceData[pathCapacity];
    if (!formatPath(sourceLog, "%s\\Log", dataDir) ||
        !formatPath(packageLog, "%s\\Log", packageDir) ||
        !formatPath(packageData, "%s\\Data", packageDir) ||
        !formatPath(sourceData, "%s\\Data", dataDir)) {
        run->manifest.notTaken(dataDir, Omission::pathTooLong, platform::errorFilenameTooLong);
        return false;
    }
    uint32_t logAttributes = platform::fileAttributes(sourceLog);
    if (logAttributes == platform::invalidFileAttributes)
        run->manifest.notTaken(sourceLog, Omission::folderMissing, platform::lastError());
    else if (!(logAttributes & platform::fileAttributeDirectory))
        run->manifest.notTaken(sourceLog, Omission::folderMissing, platform::errorDirectory);
    run->copies.startProgress(label);
    platform::createDirectory(packageLog);
    platform::createDirectory(packageData);
    bool logs = selectPeriodLogs(records, sourceLog, kind, packageLog, run->period) != 0;
    bool data = copyHistoryFiles(records, sourceData, packageData) != 0;
    if (kind == ComponentKind::server && data) exportServerHistory(run, packageData, sourceData);
    run->copies.endProgress();
    if (!logs) deleteTree(packageLog);
    if (!data) deleteTree(packageData);
    return logs;
}

// After the archiver said it succeeded: the archiver tests the archive, and
// the packer reads its directory back for every file it wrote into the
// folder, with the size it wrote (for a file: the file as it is now).
bool verifyArchive(PackerRun* run, const char* path, bool isFolder, ArchiveContents* contents) {
    char archive[pathCapacity];
    if (!testArchive(&run->archive, &run->manifest) ||
        !formatPath(archive, "%s.zip", run->archive.archiveBase))
        return false;
    // A folder that is gone was never archived as what it held.
    const uint32_t attributes = platform::fileAttributes(path);
    if (isFolder && (attributes == platform::invalidFileAttributes ||
                     !(attributes & platform::fileAttributeDirectory)))
        return false;
    // Another program may be looking at the new archive: its hold is waited out.
    auto read = [&] {
        platform::setLastError(platform::errorSuccess);
        return contents->read(archive);
    };
    if (!retryWhileHeld(read, run->archive.retrySleep)) {
        if (isHeldError(platform::lastError()))
            sayHeld(&run->archive, archive, platform::lastError());
        return false;
    }
    platform::FileInfo info;
    if (!isFolder)
        return platform::fileInfo(path, &info) &&
               contents->holds(nameAfterLastSeparator(path), info.size);
    return archiveHoldsWritten(*contents, path, run->copies.written());
}

void failVerification(PackerRun* run) {
    formatText(run->failureMessage, sizeof run->failureMessage,
               "N\xE3o foi possivel verificar o arquivo %s.zip%s%s%s; nada foi apagado e as "
               "pastas ficaram no Desktop ( \xC1rea de Trabalho ).",
               nameAfterLastSeparator(run->archive.archiveBase),
               run->archive.archiverFailure[0] ? " (" : "", run->archive.archiverFailure,
               run->archive.archiverFailure[0] ? ")" : "");
}

// Archives a folder or file and deletes it once the archive is known to hold
// it; on failure it stays and the run ends.
bool archiveAndDelete(PackerRun* run, const char* path, bool isFolder) {
    uint64_t bytes = 0;
    if (!runArchiver(&run->archive, path, &bytes, &run->manifest)) {
        failArchiving(run);
        return false;
    }
    // One line of the packer's own per step; the archiver's report is in the manifest.
    char line[pathCapacity + 64];
    std::snprintf(line, sizeof line, "  %s: %llu KB adicionados ao arquivo",
                  nameAfterLastSeparator(path),
                  static_cast<unsigned long long>((bytes + 1023) / 1024));
    platform::consoleWrite(line);
    ArchiveContents contents;
    if (!verifyArchive(run, path, isFolder, &contents)) {
        platform::consoleWrite("\n");
        failVerification(run);
        return false;
    }
    platform::consoleWrite(", verificado\n");
    if (isFolder)
        deleteArchivedTree(path, contents);
    else
        platform::deleteFile(path);
    return true;
}

// The benchmark's result file of today, or of the next day when the benchmark
// started after midnight, goes into the archive and is deleted.
bool archiveBenchmarkResult(PackerRun* run) {
    char result[pathCapacity];
    if (!findBenchmarkResult(run->results, result)) return true;
    // The result is archived from where BenchMark left it, through no filter
    // of ours: its CRC and size are read once, here, just before the archiver
    // takes it. One that cannot be read stays where it is, and the manifest
    // says why.
    uint32_t crc = 0;
    uint64_t size = 0;
    if (!fileCrc32(result, &crc, &size)) {
        const uint32_t error = platform::lastError();
        run->manifest.notTaken(result, omissionFor(error), error);
        return true;
    }
    platform::FileInfo info;
    const int64_t lastWrite = platform::fileInfo(result, &info) ? info.lastWriteTime : 0;
    run->manifest.taken(result, size, crc, lastWrite, result);
    return archiveAndDelete(run, result, false);
}

// The first free name of ZVZipLog_Manifesto_Log_Tubrix.txt, ..._Log_Tubrix2.txt, ...
bool tunnelManifestName(char* path) {
    char desktop[pathCapacity];
    char stem[pathCapacity];
    return readDesktopPath(desktop) &&
           formatPath(stem, "%s\\ZVZipLog_Manifesto_Log_Tubrix", desktop) &&
           freeNumberedName(path, stem, ".txt");
}

// The tunnel's own package lies in the tunnel's data folder, beside the
// product's files: a failed run takes it away (it holds only copies) and
// leaves its manifest on the Desktop instead.
void dropTunnelPackage(const PackerRun& run) {
    const char* folder = run.packages.tubrixPackageDir;
    uint32_t attributes = platform::fileAttributes(folder);
    if (attributes == platform::invalidFileAttributes ||
        !(attributes & platform::fileAttributeDirectory))
        return;
    char path[pathCapacity];
    if (tunnelManifestName(path) && !run.manifest.write(path)) platform::deleteFile(path);
    deleteTree(folder);
}

// A run that stops with package folders left writes what it did into each,
// so that the user can send the manifest. Always false, for the caller's return.
bool keepManifest(const PackerRun& run) {
    const uint32_t components = run.found.components;
    const PackageFolders& packages = run.packages;
    if ((components & componentTubrix) && !(components & componentServer)) dropTunnelPackage(run);
    const char* kept[] = {
        (components & componentServer) ? packages.serverPackageDir : "",
        (components & componentClient) ? packages.clientPackageDir : "",
    };
    for (const char* folder : kept) {
        char path[pathCapacity];
        uint32_t attributes =
            folder[0] ? platform::fileAttributes(folder) : platform::invalidFileAttributes;
        if (attributes == platform::invalidFileAttributes ||
            !(attributes & platform::fileAttributeDirectory))
            continue;
        // A manifest cut short by a full disk would mislead: only whole ones stay.
        if (formatPath(path, "%s\\%s", folder, manifestName) && !run.manifest.write(path))
            platform::deleteFile(path);
    }
    return false;
}

// The manifest goes last, at the archive's root; it cannot name its own run.
// It is written in the run's own folder: a file of that name on the Desktop
// is the user's, and is neither written over nor deleted.
bool archiveManifest(PackerRun* run) {
    char path[pathCapacity];
    auto write = [&] { return run->manifest.write(path); };
    if (!formatPath(path, "%s\\%s", run->archive.workFolder, manifestName) ||
        !retryWhileHeld(write, run->archive.retrySleep)) {
        platform::deleteFile(path);
        formatText(run->failureMessage, sizeof run->failureMessage,
                   "N\xE3o foi possivel gravar o manifesto %s: o arquivo %s.zip ficou sem ele. "
                   "Verifique o espa\xE7o livre no disco e execute de novo.",
                   manifestName, run->archive.archiveName);
        return false;
    }
    return archiveAndDelete(run, path, false);
}

// The folder where the run writes its manifest, made before anything else so
// that the archive never goes without it.
bool prepareWorkFolder(PackerRun* run, const char* desktop) {
    if (makeWorkFolder(&run->archive, desktop)) return true;
    // Every name it may take is taken, or the Desktop takes no new folder at all.
    fail(run, platform::lastError() == platform::errorAlreadyExists ? workFolderNamesTaken
                                                                    : foldersNotCreatedMessage);
    return false;
}

}  // namespace

bool historyExportFolder(const PackageFolders& packages, char* folder) {
    char desktop[pathCapacity];
    return readDesktopPath(desktop)
               ? formatPath(folder, "%s\\%s", desktop, packages.serverPackageName)
               : formatPath(folder, "%s", packages.serverPackageDir);
}

namespace {

// archiveName after the package names, archiveBase on the Desktop. False with
// failureMessage set when there is no Desktop or a name does not fit.
bool nameArchive(PackerRun* run, char* desktop) {
    const uint32_t components = run->found.components;
    const PackageFolders& packages = run->packages;
    char* archiveName = run->archive.archiveName;
    bool server = components & componentServer;
    bool client = components & componentClient;
    bool named;
    if (server && client)
        named = formatPath(archiveName, "%s_%s", packages.serverPackageName,
                           packages.clientPackageName);
    else if (server)
        named = formatPath(archiveName, "%s", packages.serverPackageName);
    else if (client)
        named = formatPath(archiveName, "%s", packages.clientPackageName);
    else
        named = formatPath(archiveName, "Log_Tubrix");  // the tunnel alone: named after its folder

    if (!readDesktopPath(desktop)) {
        fail(run, noDesktop);
        return false;
    }
    char archive[pathCapacity];
    if (!named || !formatPath(run->archive.archiveBase, "%s\\%s", desktop, archiveName) ||
        !formatPath(archive, "%s.zip", run->archive.archiveBase)) {
        fail(run, namesTooLongMessage);
        return false;
    }
    return true;
}

// An older archive of the run's name is added to; what the archiver cannot
// add to ends the run before anything is made, with what to do about it.
bool checkArchiveName(PackerRun* run) {
    const char* what = nullptr;
    switch (archiveObstacle(run->archive.archiveBase)) {
        case ArchiveObstacle::none:
            return true;
        case ArchiveObstacle::folder:
            what = "\xE9 uma pasta: renomeie-a ou mova-a";
            break;
        case ArchiveObstacle::readOnly:
            what = "\xE9 um arquivo somente leitura: renomeie-o ou mova-o";
            break;
        case ArchiveObstacle::damaged:
            what = "est\xE1 danificado (n\xE3o \xE9 um zip leg\xEDvel): renomeie-o ou mova-o";
            break;
    }
    formatText(run->failureMessage, sizeof run->failureMessage,
               "%s.zip no Desktop ( \xC1rea de Trabalho ) %s e execute de novo.",
               run->archive.archiveName, what);
    return false;
}

// Each component found, and the package folders whose contents the manifest
// names by their entry in the archive.
void recordComponents(PackerRun* run) {
    const uint32_t components = run->found.components;
    const PackageFolders& packages = run->packages;
    Manifest& manifest = run->manifest;
    bool server = components & componentServer;
    if (components & componentClient) {
        manifest.component("cliente", run->found.clientDataDir, packages.clientPackageName);
        manifest.packageRoot(packages.clientPackageDir);
    }
    if (server) {
        manifest.component("servidor", run->found.serverDataDir, packages.serverPackageName);
        manifest.packageRoot(packages.serverPackageDir);
    }
    if (components & componentTubrix) {
        manifest.component("Tubrix", run->found.tubrixDataDir,
                           server ? packages.serverPackageName : "Log_Tubrix");
        if (!server) manifest.packageRoot(packages.tubrixPackageDir);
    }
}

// What filling the packages found.
struct Filled {
    bool logs;    // any component's logs of the period
    bool tunnel;  // the tunnel's logs
};

Filled fillPackages(PackerRun* run) {
    const uint32_t components = run->found.components;
    const PackageFolders& packages = run->packages;
    Filled filled = {false, false};
    if (components & componentClient)
        filled.logs = fillPackage(run, run->found.clientDataDir, ComponentKind::client,
                                  packages.clientPackageDir, "Cliente");
    if (components & componentServer)
        filled.logs = fillPackage(run, run->found.serverDataDir, ComponentKind::server,
                                  packages.serverPackageDir, "Servidor") ||
                      filled.logs;
    if (components & componentTubrix) {
        run->copies.startProgress("Tubrix");
        filled.tunnel = copyTubrixLogs({run->manifest, run->copies}, run->found.tubrixDataDir,
                                       packages.tubrixPackageDir) != 0;
        run->copies.endProgress();
    }
    return filled;
}

// Partial packages would only keep the disk full: they go, and the box says why.
bool dropPartialPackages(PackerRun* run) {
    const uint32_t components = run->found.components;
    const PackageFolders& packages = run->packages;
    bool server = components & componentServer;
    if ((components & componentTubrix) && !server) deleteTree(packages.tubrixPackageDir);
    if (server) deleteTree(packages.serverPackageDir);
    if (components & componentClient) deleteTree(packages.clientPackageDir);
    fail(run, diskFull);
    return false;
}

// An archive of the same name on the Desktop is added to, not replaced: its
// entries, as its scan read them, go into the manifest before anything is
// added. The number of its entries.
uint32_t recordEarlierArchive(PackerRun* run) {
    for (const ZipEntry& entry : run->earlier.entries)
        run->manifest.earlierEntry(entry.name.c_str(), entry.size);
    return static_cast<uint32_t>(run->earlier.entries.size());
}

// Said once everything but the manifest is in, so that the count leaves out
// every entry this run replaced, the BenchMark result's among them.
void reportEarlierArchive(const PackerRun& run, uint32_t entries) {
    char line[pathCapacity * 2];
    formatText(line, sizeof line,
               "O arquivo %s.zip j\xE1 existia no Desktop ( \xC1rea de Trabalho ): %u de suas "
               "%u entrada(s) foram mantidas.\n",
               run.archive.archiveName, run.manifest.earlierEntriesKept(), entries);
    platform::consoleWrite(line);
}

// The tunnel's own package (without a server), the server's and the client's,
// each into the archive and deleted. False, with the manifest kept in the
// folders left, when one could not be archived.
bool archivePackages(PackerRun* run, bool tunnel) {
    const uint32_t components = run->found.components;
    const PackageFolders& packages = run->packages;
    bool server = components & componentServer;
    if (tunnel && !server) {
        deleteArchive(run->archive.archiveBase);
        if (!archiveAndDelete(run, packages.tubrixPackageDir, true)) return keepManifest(*run);
    }
    if (server && !archiveAndDelete(run, packages.serverPackageDir, true))
        return keepManifest(*run);
    if ((components & componentClient) && !archiveAndDelete(run, packages.clientPackageDir, true))
        return keepManifest(*run);
    return true;
}

bool assembleInWorkFolder(PackerRun* run) {
    // Every name is formed before anything is made, so a name that does not
    // fit ends the run with nothing created or deleted.
    if (!namePackageFolders(run)) return false;
    char desktop[pathCapacity];
    if (!nameArchive(run, desktop)) return false;
    // Each assembly copies afresh: a full disk met before does not stop this one.
    run->copies = CopySession{};
    limitCopiesToDesktop(&run->copies, desktop);
    if (!checkArchiveName(run) || !prepareWorkFolder(run, desktop) ||
        !checkRoomForCopies(run, desktop, earlierArchiveRoom(run->archive)) ||
        !createNamedPackageFolders(run))
        return false;
    recordComponents(run);
    recordArchiverLimits(&run->manifest);

    Filled filled = fillPackages(run);
    if (run->copies.hitFullDisk()) return dropPartialPackages(run);
    // The tunnel's own archive is made anew (archivePackages); any other is added to.
    const EarlierUse use = filled.tunnel && !(run->found.components & componentServer)
                               ? EarlierUse::replaced
                               : EarlierUse::added;
    if (!saveEarlierArchive(run, use)) return keepManifest(*run);
    std::optional<uint32_t> earlierEntries;
    if (use == EarlierUse::added && addingToEarlierArchive(*run))
        earlierEntries = recordEarlierArchive(run);
    if (!archivePackages(run, filled.tunnel)) return false;
    if (!archiveBenchmarkResult(run)) return false;
    if (earlierEntries) reportEarlierArchive(*run, *earlierEntries);
    if (!archiveManifest(run)) return false;

    if (!filled.logs && !filled.tunnel) {
        fail(run, nothingFound);
        return false;
    }
    reportArchiveChecksum(run->archive);
    return true;
}

}  // namespace

bool assemblePackages(PackerRun* run) {
    bool assembled = assembleInWorkFolder(run);
    if (!assembled) restoreEarlierArchive(run);
    removeWorkFolder(&run->archive);
    return assembled;
}
