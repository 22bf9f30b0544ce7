#include "packer/package_folders.h"

#include "common/bounded.h"
#include "common/formatter.h"
#include "common/paths.h"
#include "packer/archive_check.h"
#include "packer/discovery.h"
#include "packer/manifest.h"
#include "platform/platform.h"

const char* const namesTooLongMessage =
    "N\xE3o foi possivel montar o pacote: os nomes das pastas e do arquivo s\xE3o longos demais";

const char* const foldersNotCreatedMessage =
    "N\xE3o foi possivel criar as pastas no Desktop ( \xC1rea de Trabalho )";

namespace {

const char* const folderTakenFormat =
    "A pasta %s j\xE1 existe e n\xE3o \xE9 do ZVZipLog; ela n\xE3o foi apagada. "
    "Remova-a ou renomeie-a e execute de novo.";

const char* const leftoverStaysFormat =
    "A pasta %s, de uma execu\xE7\xE3o anterior, n\xE3o p\xF4"
    "de ser apagada (pode conter "
    "caminhos longos demais). Apague-a e execute de novo.";

// The longest names the packer puts inside each package folder: a package
// folder is only made when these fit below it.
const char* const longestServerEntry = "%s\\term00_ZV_000000_000000.txt";
const char* const longestClientEntry = "%s\\Data\\term_00.hst";
const char* const longestTubrixEntry = "%s\\Tubrix.log.6";

bool innerNamesFit(const char* format, const char* folder) {
    char probe[pathCapacity];
    return formatPath(probe, format, folder);
}

// Removes a link as a link: what it points to is never entered.
void removeLink(const char* path, uint32_t attributes) {
    if (attributes & platform::fileAttributeDirectory)
        platform::removeDirectory(path);
    else
        platform::deleteFile(path);
}

}  // namespace

bool namePackageFolders(PackerRun* run) {
    const uint32_t components = run->found.components;
    PackageFolders& packages = run->packages;
    char desktop[pathCapacity];
    packages.onDesktop = readDesktopPath(desktop);
    char identifier[pathCapacity];
    bool named = true;
    char* clientPackageDir = packages.clientPackageDir;
    char* serverPackageDir = packages.serverPackageDir;
    char* tubrixPackageDir = packages.tubrixPackageDir;
    clientPackageDir[0] = serverPackageDir[0] = tubrixPackageDir[0] = '\0';

    if (components & componentClient) {
        const char* clientDir = run->found.clientDataDir;
        readClientIdentifier(clientDir, identifier);
        const char* base = packages.onDesktop ? desktop : clientDir;
        named = formatPath(clientPackageDir, "%s\\log_ZVCli_%s", base, identifier) &&
                formatPath(packages.clientPackageName, "log_ZVCli_%s", identifier) &&
                innerNamesFit(longestClientEntry, clientPackageDir);
    }
    if (named && (components & componentServer)) {
        readApplicationNames(run->applicationNames);
        // The export names a record's network by its index; the desk's reader
        // of the history files needs the same names.
        for (int index = 0; index < applicationNameCount; ++index)
            run->manifest.network(static_cast<unsigned>(index), run->applicationNames[index]);
        readServerIdentifier(identifier);
        const char* base = packages.onDesktop ? desktop : run->found.serverDataDir;
        named = formatPath(serverPackageDir, "%s\\log_ZVSERV_%s", base, identifier) &&
                formatPath(packages.serverPackageName, "log_ZVSERV_%s", identifier) &&
                innerNamesFit(longestServerEntry, serverPackageDir) &&
                innerNamesFit(longestClientEntry, serverPackageDir);
    }
    if (named && (components & componentTubrix)) {
        // Beside a server the tunnel's logs travel inside the server's package;
        // alone they get a folder in the tunnel's own data folder.
        const char* base =
            (components & componentServer) ? serverPackageDir : run->found.tubrixDataDir;
        named = formatPath(tubrixPackageDir, "%s\\Log_Tubrix", base) &&
                innerNamesFit(longestTubrixEntry, tubrixPackageDir);
    }
    if (!named) {
        copyBounded(run->failureMessage, sizeof run->failureMessage, namesTooLongMessage);
        return false;
    }
    return true;
}

bool createNamedPackageFolders(PackerRun* run) {
    const uint32_t components = run->found.components;
    const PackageFolders& packages = run->packages;
    // Folders made so far, so that a failure leaves none of this run's behind.
    const char* made[3];
    int madeCount = 0;
    const char* failedMessage = foldersNotCreatedMessage;
    char takenMessage[pathCapacity];
    auto create = [&](const char* path, bool replaceLeftover) {
        if (replaceLeftover ? createFreshDirectory(path) : createOwnDirectory(path)) {
            made[madeCount++] = path;
            return true;
        }
        // What stays in the way is named, so that the user knows what to remove.
        if (!replaceLeftover && platform::lastError() == platform::errorAlreadyExists) {
            formatText(takenMessage, sizeof takenMessage, folderTakenFormat, path);
            failedMessage = takenMessage;
        } else if (replaceLeftover &&
                   platform::fileAttributes(path) != platform::invalidFileAttributes) {
            formatText(takenMessage, sizeof takenMessage, leftoverStaysFormat, path);
            failedMessage = takenMessage;
        }
        return false;
    };
    // Every installed component's folder must exist for the packing to go on.
    bool created = true;
    if (components & componentClient)
        created = create(packages.clientPackageDir, packages.onDesktop);
    if (created && (components & componentServer))
        created = create(packages.serverPackageDir, packages.onDesktop);
    if (created && (components & componentTubrix)) {
        // Inside the server's package the folder is the run's own; in the
        // tunnel's data folder it belongs to the machine.
        created = create(packages.tubrixPackageDir, (components & componentServer) != 0);
    }
    if (!created) {
        while (madeCount > 0) deleteTree(made[--madeCount]);
        copyBounded(run->failureMessage, sizeof run->failureMessage, failedMessage);
        return false;
    }
    return true;
}

bool createFreshDirectory(const char* path) {
    for (int attempts = 0;;) {
        if (platform::createDirectory(path)) return true;
        if (platform::lastError() != platform::errorAlreadyExists) return false;
        deleteTree(path);
        if (++attempts >= 80) return false;
    }
}

bool createOwnDirectory(const char* path) {
    if (platform::createDirectory(path)) return true;
    if (platform::lastError() != platform::errorAlreadyExists) return false;
    // An empty folder of that name (one an earlier run left with nothing in
    // it) holds nothing to lose, nor does one a failed run left with its
    // manifest; anything else is not ours to delete.
    uint32_t attributes = platform::fileAttributes(path);
    bool plainFolder = attributes != platform::invalidFileAttributes &&
                       (attributes & platform::fileAttributeDirectory) &&
                       !(attributes & platform::fileAttributeReparsePoint);
    if (plainFolder && platform::removeDirectory(path) && platform::createDirectory(path))
        return true;
    char manifest[pathCapacity];
    if (plainFolder && formatPath(manifest, "%s\\%s", path, manifestName) &&
        isKitManifest(manifest)) {
        deleteTree(path);
        if (platform::createDirectory(path)) return true;
    }
    platform::setLastError(platform::errorAlreadyExists);
    return false;
}

void clearReadOnly(const char* path, uint32_t attributes) {
    if (attributes == platform::invalidFileAttributes ||
        !(attributes & platform::fileAttributeReadOnly))
        return;
    // Only the attributes SetFileAttributes takes; none left means "normal".
    uint32_t kept = attributes & 0x3126u & ~uint32_t{platform::fileAttributeReadOnly};
    platform::setFileAttributes(path, kept ? kept : uint32_t{platform::fileAttributeNormal});
}

namespace {

// What a deletion may take: everything, or (archive set) only the files the
// archive holds with their size, entry being the folder's name in it.
struct DeletionScope {
    const ArchiveContents* archive;
    std::string entry;
};

bool mayDelete(const DeletionScope& scope, const platform::FindData& found, std::string* name) {
    if (!scope.archive || (found.attributes & platform::fileAttributeDirectory)) return true;
    // The entry's name is the folder's and a file's: the buffer keeps the first.
    name->resize(scope.entry.size() + 1);
    *name += found.name;
    return scope.archive->holds(*name, found.size);
}

// The folder's entries, each reached from the folder held open and judged by
// what the search said of it, then the folder itself.
void deleteEntries(const char* folder, uint32_t own, const DeletionScope& scope) {
    char pattern[pathCapacity];
    char entryPath[pathCapacity];
    platform::FindData found;
    // A path that does not fit is never acted on: cut, it could name another folder.
    if (!formatPath(pattern, "%s\\*", folder)) return;
    // The order is nothing to a deletion: the folder's own is the cheapest.
    platform::UniqueSearch search(pattern, &found, nullptr, platform::SearchOrder::asStored);
    if (search) {
        platform::UniqueFolder open(folder);
        std::string entryName = scope.entry + "/";
        do {
            if (isDotEntry(found.name)) continue;
            if (!formatPath(entryPath, "%s\\%s", folder, found.name)) continue;
            uint32_t attributes = found.attributes;
            if (attributes & platform::fileAttributeReparsePoint) {
                removeLink(entryPath, attributes);
                continue;
            }
            if (!mayDelete(scope, found, &entryName)) continue;
            // The packer's own copies may carry a read-only attribute from an
            // earlier version; it must not keep the folder from going.
            clearReadOnly(entryPath, attributes);
            found.attributes &= ~uint32_t{platform::fileAttributeReadOnly};
            if (attributes & platform::fileAttributeDirectory)
                deleteEntries(entryPath, attributes,
                              {scope.archive, scope.entry + "/" + found.name});
            else
                platform::deleteFile({entryPath, open.get(), found});
        } while (search.next(&found));
    }
    clearReadOnly(folder, own);
    platform::removeDirectory(folder);
}

void deleteTreeIn(const char* folder, const DeletionScope& scope) {
    // A link named like the folder goes as a link; its target is not ours.
    uint32_t own = platform::fileAttributes(folder);
    if (own != platform::invalidFileAttributes && (own & platform::fileAttributeReparsePoint)) {
        removeLink(folder, own);
        return;
    }
    deleteEntries(folder, own, scope);
}

}  // namespace

void deleteTree(const char* folder) {
    deleteTreeIn(folder, {nullptr, ""});
}

void deleteArchivedTree(const char* folder, const ArchiveContents& archive) {
    deleteTreeIn(folder, {&archive, nameAfterLastSeparator(folder)});
}
