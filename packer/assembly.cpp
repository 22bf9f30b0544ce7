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
#include "packer/run_plan.h"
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
bool fillPackage(PackerRun* run, const PlannedPackage& package) {
    const char* dataDir = package.dataDir;
    const char* packageDir = package.folder;
    const ComponentKind kind =
        package.source == PackageSource::server ? ComponentKind::server : ComponentKind::client;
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
    run->copies.startProgress(package.label);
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

// What one archiver run adds: a package folder, or a file (the BenchMark
// result, the manifest).
enum class ItemKind { folder, file };
struct ArchiveItem {
    const char* path;
    ItemKind kind;
};

// Whether the archive holds the item as the run wrote it: a folder with
// every file the run wrote below it, a file with its size as it is now.
bool holdsItem(const PackerRun& run, const ArchiveContents& contents, const ArchiveItem& item) {
    platform::FileInfo info;
    const uint32_t attributes = platform::fileAttributes(item.path);
    // A folder that is gone was never archived as what it held.
    if (item.kind == ItemKind::folder)
        return attributes != platform::invalidFileAttributes &&
               (attributes & platform::fileAttributeDirectory) &&
               archiveHoldsWritten(contents, item.path, run.copies.written());
    return platform::fileInfo(item.path, &info) &&
           contents.holds(nameAfterLastSeparator(item.path), info.size);
}

// After the archiver said it succeeded: the archiver tests the archive, and
// the packer reads its directory back once for every item of the run.
bool verifyArchive(PackerRun* run, const std::vector<ArchiveItem>& items,
                   ArchiveContents* contents) {
    char archive[pathCapacity];
    if (!testArchive(&run->archive, &run->manifest) ||
        !formatPath(archive, "%s.zip", run->archive.archiveBase))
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
    for (const ArchiveItem& item : items)
        if (!holdsItem(*run, *contents, item)) return false;
    return true;
}

void failVerification(PackerRun* run) {
    formatText(run->failureMessage, sizeof run->failureMessage,
               "N\xE3o foi possivel verificar o arquivo %s.zip%s%s%s; nada foi apagado e as "
               "pastas ficaram no Desktop ( \xC1rea de Trabalho ).",
               nameAfterLastSeparator(run->archive.archiveBase),
               run->archive.archiverFailure[0] ? " (" : "", run->archive.archiverFailure,
               run->archive.archiverFailure[0] ? ")" : "");
}

// One line of the packer's own per item; the archiver's report is in the manifest.
void sayArchived(const ArchiveItem& item, uint64_t bytes) {
    char line[pathCapacity + 64];
    std::snprintf(line, sizeof line, "  %s: %llu KB adicionados ao arquivo, verificado\n",
                  nameAfterLastSeparator(item.path),
                  static_cast<unsigned long long>((bytes + 1023) / 1024));
    platform::consoleWrite(line);
}

// Archives the items in one archiver run and deletes them once the archive
// is known to hold them; on failure they stay and the run ends. *end says
// whether the archiver warned.
bool archiveAndDelete(PackerRun* run, const ArchiverCommand& command,
                      const std::vector<ArchiveItem>& items, ArchiverEnd* end) {
    ArchiverAdd added;
    if (!runArchiver(&run->archive, command, &added, &run->manifest)) {
        failArchiving(run);
        return false;
    }
    *end = added.end;
    ArchiveContents contents;
    if (!verifyArchive(run, items, &contents)) {
        failVerification(run);
        return false;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        sayArchived(items[i], added.sourceBytes[i]);
        if (items[i].kind == ItemKind::folder)
            deleteArchivedTree(items[i].path, contents);
        else
            platform::deleteFile(items[i].path);
    }
    return true;
}

// The command that adds the items, with failureMessage set when a path does not fit.
bool commandFor(PackerRun* run, const std::vector<ArchiveItem>& items, ArchiverCommand* command) {
    std::vector<const char*> sources;
    for (const ArchiveItem& item : items) sources.push_back(item.path);
    if (addCommand(&run->archive, sources, command)) return true;
    failArchiving(run);
    return false;
}

// The benchmark's result file of today, or of the next day when the benchmark
// started after midnight, archived and deleted with the packages, and its
// row for the manifest.
struct BenchmarkResult {
    char path[pathCapacity];
    uint64_t size;
    uint32_t crc;
    int64_t lastWrite;
};

// False when there is none to archive.
bool takeBenchmarkResult(PackerRun* run, BenchmarkResult* result) {
    if (!findBenchmarkResult(run->results, result->path)) return false;
    // The result is archived from where BenchMark left it, through no filter
    // of ours: its CRC and size are read once, here, just before the archiver
    // takes it. One that cannot be read stays where it is, and the manifest
    // says why.
    if (!fileCrc32(result->path, &result->crc, &result->size)) {
        const uint32_t error = platform::lastError();
        run->manifest.notTaken(result->path, omissionFor(error), error);
        return false;
    }
    platform::FileInfo info;
    result->lastWrite = platform::fileInfo(result->path, &info) ? info.lastWriteTime : 0;
    return true;
}

// Its row, once it is archived (or in the manifest that goes in with it): a
// failed run leaves it where it was, and the manifests it keeps say nothing of it.
void recordBenchmarkResult(Manifest* manifest, const BenchmarkResult& result) {
    manifest->taken(result.path, result.size, result.crc, result.lastWrite, result.path);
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
bool keepManifest(const PackerRun& run, const RunPlan& plan) {
    for (const PlannedPackage* package : plan.archived) {
        if (package->source == PackageSource::tunnel) {
            dropTunnelPackage(run);
            continue;
        }
        const char* folder = package->folder;
        char path[pathCapacity];
        uint32_t attributes = platform::fileAttributes(folder);
        if (attributes == platform::invalidFileAttributes ||
            !(attributes & platform::fileAttributeDirectory))
            continue;
        // A manifest cut short by a full disk would mislead: only whole ones stay.
        if (formatPath(path, "%s\\%s", folder, manifestName) && !run.manifest.write(path))
            platform::deleteFile(path);
    }
    return false;
}

// The manifest is written in the run's own folder: a file of that name on the
// Desktop is the user's, and is neither written over nor deleted. manifest
// is the record to write (the run's, or a copy with more rows). False, with
// failureMessage set, when it could not be written.
bool writeManifest(PackerRun* run, const Manifest& manifest, char* path) {
    auto write = [&] { return manifest.write(path); };
    if (formatPath(path, "%s\\%s", run->archive.workFolder, manifestName) &&
        retryWhileHeld(write, run->archive.retrySleep))
        return true;
    platform::deleteFile(path);
    formatText(run->failureMessage, sizeof run->failureMessage,
               "N\xE3o foi possivel gravar o manifesto %s: o arquivo %s.zip ficou sem ele. "
               "Verifique o espa\xE7o livre no disco e execute de novo.",
               manifestName, run->archive.archiveName);
    return false;
}

// After a run that warned: the manifest in the archive named that run as
// if it ended cleanly, so it is replaced by one with the run as it ended and
// its report. It cannot name its own run.
bool replaceManifest(PackerRun* run) {
    char path[pathCapacity];
    const std::vector<ArchiveItem> items = {{path, ItemKind::file}};
    ArchiverCommand command;
    ArchiverEnd end = ArchiverEnd::clean;
    return writeManifest(run, run->manifest, path) && commandFor(run, items, &command) &&
           archiveAndDelete(run, command, items, &end);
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

// archiveName after the package names, archiveBase on the Desktop. False
// with failureMessage set when there is no Desktop or a name does not fit.
bool nameArchive(PackerRun* run, const RunPlan& plan, char* desktop) {
    const std::string name = archiveNameOf(plan);
    const bool named = formatPath(run->archive.archiveName, "%s", name.c_str());
    if (!readDesktopPath(desktop)) {
        fail(run, noDesktop);
        return false;
    }
    char archive[pathCapacity];
    if (!named ||
        !formatPath(run->archive.archiveBase, "%s\\%s", desktop, run->archive.archiveName) ||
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
void recordComponents(PackerRun* run, const RunPlan& plan) {
    for (const PlannedPackage& package : plan.packages) {
        run->manifest.component(package.component, package.dataDir, package.packageName);
        if (package.place == PackagePlace::ownFolder) run->manifest.packageRoot(package.folder);
    }
}

// What filling the packages found.
struct Filled {
    bool logs;    // any component's logs of the period
    bool tunnel;  // the tunnel's logs
};

Filled fillPackages(PackerRun* run, const RunPlan& plan) {
    Filled filled = {false, false};
    for (const PlannedPackage& package : plan.packages) {
        if (package.source != PackageSource::tunnel) {
            filled.logs = fillPackage(run, package) || filled.logs;
            continue;
        }
        run->copies.startProgress(package.label);
        filled.tunnel =
            copyTubrixLogs({run->manifest, run->copies}, package.dataDir, package.folder) != 0;
        run->copies.endProgress();
    }
    return filled;
}

// Partial packages would only keep the disk full: they go, and the box says why.
bool dropPartialPackages(PackerRun* run, const RunPlan& plan) {
    for (const PlannedPackage* package : plan.archived) deleteTree(package->folder);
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

// The packages of a folder of their own in the plan's order (the tunnel's
// only when it found logs), then the BenchMark result when there is one
// (*withResult).
std::vector<ArchiveItem> itemsToArchive(PackerRun* run, const RunPlan& plan, bool tunnel,
                                        BenchmarkResult* result, bool* withResult) {
    std::vector<ArchiveItem> items;
    for (const PlannedPackage* package : plan.archived)
        if (package->source != PackageSource::tunnel || tunnel)
            items.push_back({package->folder, ItemKind::folder});
    *withResult = takeBenchmarkResult(run, result);
    if (*withResult) items.push_back({result->path, ItemKind::file});
    return items;
}

// After the archiver's warning everything is in the archive, verified, and
// its folders are gone: a manifest that could not be replaced leaves the
// bundle as it is, and the console says so.
void keepManifestAhead(PackerRun* run) {
    char line[sizeof run->failureMessage + 160];
    formatText(line, sizeof line,
               "Aviso: o manifesto de %s.zip nao pode ser substituido pelo que traz o aviso do "
               "7za (%s); o arquivo esta completo e verificado.\n",
               run->archive.archiveName, run->failureMessage);
    platform::consoleWrite(line);
    run->failureMessage[0] = '\0';
}

// Everything the run packs goes into the archive in one archiver run, the
// manifest with it, so that the archive is rewritten once. The manifest,
// written before the run, names the run as ending cleanly; when it warns, a
// second run replaces the manifest. False, with the manifest kept in the
// folders left, when the packages could not be archived.
bool archiveRun(PackerRun* run, const RunPlan& plan, bool tunnel,
                std::optional<uint32_t> earlierEntries) {
    if (tunnel && plan.start == ArchiveStart::anewWithTunnelLogs)
        deleteArchive(run->archive.archiveBase);
    BenchmarkResult result;
    bool withResult = false;
    char manifest[pathCapacity];
    std::vector<ArchiveItem> items = itemsToArchive(run, plan, tunnel, &result, &withResult);
    items.push_back({manifest, ItemKind::file});
    ArchiverCommand command;
    if (!formatPath(manifest, "%s\\%s", run->archive.workFolder, manifestName) ||
        !commandFor(run, items, &command))
        return keepManifest(*run, plan);
    Manifest ahead = run->manifest;
    if (withResult) recordBenchmarkResult(&ahead, result);
    const std::vector<const char*> arguments = argumentsOf(command);
    ahead.archiverRunAhead(arguments.data(), static_cast<int>(arguments.size()));
    // A manifest that cannot be written leaves the archive without it, as the box says.
    const bool written = writeManifest(run, ahead, manifest);
    char said[sizeof run->failureMessage];
    copyBounded(said, sizeof said, run->failureMessage);
    if (!written) items.pop_back();
    ArchiverEnd end = ArchiverEnd::clean;
    if ((!written && !commandFor(run, items, &command)) ||
        !archiveAndDelete(run, command, items, &end))
        return keepManifest(*run, plan);
    if (withResult) recordBenchmarkResult(&run->manifest, result);
    if (earlierEntries) reportEarlierArchive(*run, *earlierEntries);
    if (!written) {
        copyBounded(run->failureMessage, sizeof run->failureMessage, said);
        return false;
    }
    if (end == ArchiverEnd::warned && !replaceManifest(run)) keepManifestAhead(run);
    return true;
}

bool assembleInWorkFolder(PackerRun* run) {
    // Every name is formed before anything is made, so a name that does not
    // fit ends the run with nothing created or deleted.
    if (!namePackageFolders(run)) return false;
    const RunPlan plan = planRun(run->found, run->packages);
    char desktop[pathCapacity];
    if (!nameArchive(run, plan, desktop)) return false;
    // Each assembly copies afresh: a full disk met before does not stop this one.
    run->copies = CopySession{};
    limitCopiesToDesktop(&run->copies, desktop);
    if (!checkArchiveName(run) || !prepareWorkFolder(run, desktop) ||
        !checkRoomForCopies(run, desktop, earlierArchiveRoom(run->archive)) ||
        !createNamedPackageFolders(run))
        return false;
    recordComponents(run, plan);
    recordArchiverLimits(&run->manifest);

    Filled filled = fillPackages(run, plan);
    if (run->copies.hitFullDisk()) return dropPartialPackages(run, plan);
    const EarlierUse use = filled.tunnel && plan.start == ArchiveStart::anewWithTunnelLogs
                               ? EarlierUse::replaced
                               : EarlierUse::added;
    if (!saveEarlierArchive(run, use)) return keepManifest(*run, plan);
    std::optional<uint32_t> earlierEntries;
    if (use == EarlierUse::added && addingToEarlierArchive(*run))
        earlierEntries = recordEarlierArchive(run);
    if (!archiveRun(run, plan, filled.tunnel, earlierEntries)) return false;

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
