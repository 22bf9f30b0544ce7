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

namespace {

const char* const folderFailure =
    "N\xE3o foi possivel criar as pastas no Desktop ( \xC1rea de Trabalho )";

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
    return readRegistryText(platform::RegistryRoot::currentUser,
                            "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                            "Desktop", buffer);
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

bool createPackageFolders(uint32_t components, const char* serverDir, const char* clientDir,
                          const char* tubrixDir) {
    char desktop[pathCapacity];
    bool desktopRead = readDesktopPath(desktop);
    char identifier[pathCapacity];
    // Every installed component's folder must exist for the packing to go on.
    bool created = true;

    if (components & componentClient) {
        readClientIdentifier(clientDir, identifier);
        const char* base = desktopRead ? desktop : clientDir;
        bool named = formatPath(clientPackageDir, "%s\\log_ZVCli_%s", base, identifier) &&
                     formatPath(clientPackageName, "log_ZVCli_%s", identifier);
        created = named && createFreshDirectory(clientPackageDir) && created;
    }
    if (components & componentServer) {
        readApplicationNames();
        readServerIdentifier(identifier);
        const char* base = desktopRead ? desktop : serverDir;
        bool named = formatPath(serverPackageDir, "%s\\log_ZVSERV_%s", base, identifier) &&
                     formatPath(serverPackageName, "log_ZVSERV_%s", identifier);
        created = named && createFreshDirectory(serverPackageDir) && created;
    }
    if (components & componentTubrix) {
        // Beside a server the tunnel's logs travel inside the server's package;
        // alone they get a folder in the tunnel's own data folder.
        const char* base = (components & componentServer) ? serverPackageDir : tubrixDir;
        bool named = formatPath(tubrixPackageDir, "%s\\Log_Tubrix", base);
        created = named && createFreshDirectory(tubrixPackageDir) && created;
    }
    if (!created) {
        copyBounded(failureMessage, sizeof failureMessage, folderFailure);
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

void deleteTree(const char* folder) {
    char pattern[pathCapacity];
    char entryPath[pathCapacity];
    platform::FindData found;
    // A path that does not fit is never acted on: cut, it could name another folder.
    if (!formatPath(pattern, "%s//*", folder)) return;
    platform::SearchHandle search = platform::findFirstFile(pattern, &found);
    if (search != platform::invalidSearch) {
        do {
            if ((found.name[0] == '.' && found.name[1] == '\0') ||
                (found.name[0] == '.' && found.name[1] == '.' && found.name[2] == '\0'))
                continue;
            if (!formatPath(entryPath, "%s\\%s", folder, found.name)) continue;
            uint32_t attributes = platform::fileAttributes(entryPath);
            if (attributes == platform::invalidFileAttributes ||
                (attributes & platform::fileAttributeDirectory))
                deleteTree(entryPath);
            platform::deleteFile(entryPath);
        } while (platform::findNextFile(search, &found));
        platform::findClose(search);
    }
    platform::removeDirectory(folder);
}
