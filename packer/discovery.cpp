#include "packer/discovery.h"

#include <cstring>

#include "common/bounded.h"
#include "common/formatter.h"
#include "packer/entry.h"
#include "packer/paths.h"
#include "platform/platform.h"
#include "settings/settings.h"

uint32_t componentSet = 0;
char serverDataDir[260];
char clientDataDir[260];
char tubrixDataDir[260];
char serverPackageDir[260];
char clientPackageDir[260];
char tubrixPackageDir[260];
char serverPackageName[260];
char clientPackageName[260];
char applicationNames[applicationNameCount][applicationNameCapacity];

const char* const namesTooLongMessage =
    "N\xE3o foi possivel montar o pacote: os nomes das pastas e do arquivo s\xE3o longos demais";

namespace {

const char* const folderTakenFormat =
    "A pasta %s j\xE1 existe e n\xE3o \xE9 do ZVZipLog; ela n\xE3o foi apagada. "
    "Remova-a ou renomeie-a e execute de novo.";

const char* const folderFailure =
    "N\xE3o foi possivel criar as pastas no Desktop ( \xC1rea de Trabalho )";

// Whether the package folders of this run lie on the Desktop, where a
// leftover of an earlier run is replaced; elsewhere nothing is replaced.
bool packagesOnDesktop = false;

// The longest names the packer puts inside each package folder: a package
// folder is only made when these fit below it.
const char* const longestServerEntry = "%s\\term00_ZV_000000_000000.txt";
const char* const longestClientEntry = "%s\\Data\\term_00.hst";
const char* const longestTubrixEntry = "%s\\Tubrix.log.6";

bool innerNamesFit(const char* format, const char* folder) {
    char probe[pathCapacity];
    return formatPath(probe, format, folder);
}

// A Desktop value is only taken when it names a folder by itself: a drive
// and root, or a network path. An empty or relative value would put the
// packages wherever the program happens to run.
bool isAbsoluteWindowsPath(const char* path) {
    bool separator0 = path[0] == '\\' || path[0] == '/';
    bool driveRooted = ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                       path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    bool network = separator0 && (path[1] == '\\' || path[1] == '/') && path[2] != '\0' &&
                   path[2] != '\\' && path[2] != '/';
    return driveRooted || network;
}

// Removes a link as a link: what it points to is never entered.
void removeLink(const char* path, uint32_t attributes) {
    if (attributes & platform::fileAttributeDirectory)
        platform::removeDirectory(path);
    else
        platform::deleteFile(path);
}

bool isFile(const char* path) {
    uint32_t attributes = platform::fileAttributes(path);
    return attributes != platform::invalidFileAttributes &&
           (attributes & platform::fileAttributeDirectory) == 0;
}

// The client names its package after the port of its server address.
void readClientIdentifier(const char* dataDir, char* identifier) {
    char settingsFile[pathCapacity];
    char address[pathCapacity] = "";
    bool named = formatPath(settingsFile, "%s\\Zelvo.ini", dataDir);
    if (!named || !isFile(settingsFile))
        named = formatPath(settingsFile, "%s\\Data\\Zelvo.ini", dataDir);
    if (named)
        platform::readProfileString("Client", "ServerAddress", "", address, sizeof address,
                                    settingsFile);
    nextToken(address, sizeof address, ":");
    char* port = nextToken(nullptr, sizeof address, ":");
    copyBounded(identifier, pathCapacity, port ? port : "XXXX");
    sanitizeIdentifier(identifier);
}

void readApplicationNames() {
    char key[16];
    char value[pathCapacity];
    for (int i = 0; i < applicationNameCount; ++i) {
        applicationNames[i][0] = '\0';
        if (i < 40)
            formatText(key, sizeof key, "App%02d", i);
        else
            formatText(key, sizeof key, "MuxxApp%03d", i + 88);
        platform::readProfileString("Terminal", key, "", value, sizeof value, settingsFilePath);
        char* token = nextToken(value, sizeof value, ", ");
        if (!token) continue;
        // With the single-acquirer solution only that network is named.
        if (readIntSetting("Manager", "SolutionIdx", 0, true) == 1 &&
            std::strcmp(token, "CIELO") != 0)
            continue;
        copyBounded(applicationNames[i], applicationNameCapacity, token);
    }
}

void readServerIdentifier(char* identifier) {
    readStringSetting("CGR", "CGR_Id", "", true, pathCapacity, identifier);
    if (identifier[0] == '\0') copyBounded(identifier, pathCapacity, "XXXX");
    sanitizeIdentifier(identifier);
}

bool readRegistryText(platform::RegistryRoot root, const char* keyPath, const char* valueName,
                      char* buffer) {
    uint32_t type = 0;
    uint32_t size = pathCapacity;
    if (platform::readRegistryValue(root, keyPath, valueName, &type, buffer, &size) != 0)
        return false;
    // A value stored without its terminator must not leave the buffer open:
    // one that fills it completely cannot be terminated and counts as unreadable.
    if (size < pathCapacity) {
        buffer[size] = '\0';
        return true;
    }
    if (buffer[pathCapacity - 1] != '\0') {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

}  // namespace

bool readHklmString(const char* keyPath, const char* valueName, char* buffer) {
    return readRegistryText(platform::RegistryRoot::localMachine, keyPath, valueName, buffer);
}

bool readDesktopPath(char* buffer) {
    if (!readRegistryText(platform::RegistryRoot::currentUser,
                          "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                          "Desktop", buffer))
        return false;
    if (isAbsoluteWindowsPath(buffer)) return true;
    buffer[0] = '\0';
    return false;
}

uint32_t detectComponents() {
    uint32_t components = 0;
    serverDataDir[0] = clientDataDir[0] = tubrixDataDir[0] = '\0';

    if (readHklmString("Software\\ORVEL\\Zelvo Servidor", "AppData", serverDataDir)) {
        components |= componentServer;
    } else {
        platform::FindData found;
        platform::SearchHandle search = platform::findFirstFile("Zelvo.ini", &found);
        if (search != platform::invalidSearch) {
            platform::findClose(search);
            // The settings file lies in the current folder, so that folder is
            // taken as the server's data folder holding Log and Data.
            if (platform::currentDirectory(serverDataDir, pathCapacity) != 0)
                components |= componentServer;
            else
                serverDataDir[0] = '\0';
        }
    }

    if (readHklmString("Software\\ORVEL\\Zelvo Cliente", "AppData", clientDataDir))
        components |= componentClient;

    char vpnName[pathCapacity];
    if (readHklmString("Software\\ORVEL\\Zelvo Servidor", "VPNName", vpnName) &&
        std::strcmp(vpnName, "TUBRIX") == 0 &&
        readHklmString("Software\\Welmar\\Tubrix", "Dados", tubrixDataDir))
        components |= componentTubrix;

    componentSet = components;
    return components;
}

bool namePackageFolders(uint32_t components, const char* serverDir, const char* clientDir,
                        const char* tubrixDir) {
    char desktop[pathCapacity];
    packagesOnDesktop = readDesktopPath(desktop);
    char identifier[pathCapacity];
    bool named = true;
    clientPackageDir[0] = serverPackageDir[0] = tubrixPackageDir[0] = '\0';

    if (components & componentClient) {
        readClientIdentifier(clientDir, identifier);
        const char* base = packagesOnDesktop ? desktop : clientDir;
        named = formatPath(clientPackageDir, "%s\\log_ZVCli_%s", base, identifier) &&
                formatPath(clientPackageName, "log_ZVCli_%s", identifier) &&
                innerNamesFit(longestClientEntry, clientPackageDir);
    }
    if (named && (components & componentServer)) {
        readApplicationNames();
        readServerIdentifier(identifier);
        const char* base = packagesOnDesktop ? desktop : serverDir;
        named = formatPath(serverPackageDir, "%s\\log_ZVSERV_%s", base, identifier) &&
                formatPath(serverPackageName, "log_ZVSERV_%s", identifier) &&
                innerNamesFit(longestServerEntry, serverPackageDir) &&
                innerNamesFit(longestClientEntry, serverPackageDir);
    }
    if (named && (components & componentTubrix)) {
        // Beside a server the tunnel's logs travel inside the server's package;
        // alone they get a folder in the tunnel's own data folder.
        const char* base = (components & componentServer) ? serverPackageDir : tubrixDir;
        named = formatPath(tubrixPackageDir, "%s\\Log_Tubrix", base) &&
                innerNamesFit(longestTubrixEntry, tubrixPackageDir);
    }
    if (!named) {
        copyBounded(failureMessage, sizeof failureMessage, namesTooLongMessage);
        return false;
    }
    return true;
}

bool createNamedPackageFolders(uint32_t components) {
    // Folders made so far, so that a failure leaves none of this run's behind.
    const char* made[3];
    int madeCount = 0;
    const char* failedMessage = folderFailure;
    char takenMessage[pathCapacity];
    auto create = [&](const char* path, bool replaceLeftover) {
        if (replaceLeftover ? createFreshDirectory(path) : createOwnDirectory(path)) {
            made[madeCount++] = path;
            return true;
        }
        if (!replaceLeftover && platform::lastError() == platform::errorAlreadyExists) {
            formatText(takenMessage, sizeof takenMessage, folderTakenFormat, path);
            failedMessage = takenMessage;
        }
        return false;
    };
    // Every installed component's folder must exist for the packing to go on.
    bool created = true;
    if (components & componentClient) created = create(clientPackageDir, packagesOnDesktop);
    if (created && (components & componentServer))
        created = create(serverPackageDir, packagesOnDesktop);
    if (created && (components & componentTubrix)) {
        // Inside the server's package the folder is the run's own; in the
        // tunnel's data folder it belongs to the machine.
        created = create(tubrixPackageDir, (components & componentServer) != 0);
    }
    if (!created) {
        while (madeCount > 0) deleteTree(made[--madeCount]);
        copyBounded(failureMessage, sizeof failureMessage, failedMessage);
        return false;
    }
    return true;
}

bool createPackageFolders(uint32_t components, const char* serverDir, const char* clientDir,
                          const char* tubrixDir) {
    return namePackageFolders(components, serverDir, clientDir, tubrixDir) &&
           createNamedPackageFolders(components);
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
    // it) holds nothing to lose; anything else is not ours to delete.
    uint32_t attributes = platform::fileAttributes(path);
    bool plainFolder = attributes != platform::invalidFileAttributes &&
                       (attributes & platform::fileAttributeDirectory) &&
                       !(attributes & platform::fileAttributeReparsePoint);
    if (plainFolder && platform::removeDirectory(path) && platform::createDirectory(path))
        return true;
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

void deleteTree(const char* folder) {
    char pattern[pathCapacity];
    char entryPath[pathCapacity];
    platform::FindData found;
    // A link named like the folder goes as a link; its target is not ours.
    uint32_t own = platform::fileAttributes(folder);
    if (own != platform::invalidFileAttributes && (own & platform::fileAttributeReparsePoint)) {
        removeLink(folder, own);
        return;
    }
    // A path that does not fit is never acted on: cut, it could name another folder.
    if (!formatPath(pattern, "%s//*", folder)) return;
    platform::SearchHandle search = platform::findFirstFile(pattern, &found);
    if (search != platform::invalidSearch) {
        do {
            if ((found.name[0] == '.' && found.name[1] == '\0') ||
                (found.name[0] == '.' && found.name[1] == '.' && found.name[2] == '\0'))
                continue;
            if (!formatPath(entryPath, "%s\\%s", folder, found.name)) continue;
            uint32_t attributes = found.attributes;
            if (attributes & platform::fileAttributeReparsePoint) {
                removeLink(entryPath, attributes);
                continue;
            }
            // The packer's own copies may carry a read-only attribute from an
            // earlier version; it must not keep the folder from going.
            clearReadOnly(entryPath, attributes);
            if (attributes & platform::fileAttributeDirectory)
                deleteTree(entryPath);
            else
                platform::deleteFile(entryPath);
        } while (platform::findNextFile(search, &found));
        platform::findClose(search);
    }
    clearReadOnly(folder, own);
    platform::removeDirectory(folder);
}
