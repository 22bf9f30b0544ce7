#include "packer/discovery.h"

#include <cstring>

#include "common/bounded.h"
#include "common/formatter.h"
#include "platform/platform.h"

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

constexpr unsigned pathCapacity = 260;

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
    formatText(pattern, sizeof pattern, "%s//*", folder);
    platform::SearchHandle search = platform::findFirstFile(pattern, &found);
    if (search != platform::invalidSearch) {
        do {
            if ((found.name[0] == '.' && found.name[1] == '\0') ||
                (found.name[0] == '.' && found.name[1] == '.' && found.name[2] == '\0'))
                continue;
            formatText(entryPath, sizeof entryPath, "%s\\%s", folder, found.name);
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
