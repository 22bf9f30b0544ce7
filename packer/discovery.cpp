#include "packer/discovery.h"

#include <cstring>

#include "common/bounded.h"
#include "common/formatter.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace {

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

bool isFile(const char* path) {
    uint32_t attributes = platform::fileAttributes(path);
    return attributes != platform::invalidFileAttributes &&
           (attributes & platform::fileAttributeDirectory) == 0;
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

void readServerIdentifier(char* identifier) {
    readStringSetting("CGR", "CGR_Id", "", true, pathCapacity, identifier);
    if (identifier[0] == '\0') copyBounded(identifier, pathCapacity, "XXXX");
    sanitizeIdentifier(identifier);
}

void readApplicationNames(ApplicationNames& names) {
    char key[16];
    char value[pathCapacity];
    for (int i = 0; i < applicationNameCount; ++i) {
        names[i][0] = '\0';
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
        copyBounded(names[i], applicationNameCapacity, token);
    }
}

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

uint32_t detectComponents(ComponentFolders* found) {
    uint32_t components = 0;
    char* serverDataDir = found->serverDataDir;
    char* clientDataDir = found->clientDataDir;
    char* tubrixDataDir = found->tubrixDataDir;
    serverDataDir[0] = clientDataDir[0] = tubrixDataDir[0] = '\0';

    if (readHklmString("Software\\ORVEL\\Zelvo Servidor", "AppData", serverDataDir)) {
        components |= componentServer;
    } else {
        platform::FindData settingsFile;
        platform::SearchHandle search = platform::findFirstFile("Zelvo.ini", &settingsFile);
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

    found->components = components;
    return components;
}
