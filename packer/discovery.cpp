#include "packer/discovery.h"

#include <cstring>

#include "common/bounded.h"
#include "common/formatter.h"
#include "packer/manifest.h"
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

// Whether a text still names a variable after its expansion: one the machine
// lacks stays as %NAME%.
bool namesAVariable(const char* text) {
    const char* open = std::strchr(text, '%');
    while (open) {
        const char* close = std::strchr(open + 1, '%');
        if (!close) return false;
        if (close > open + 1) return true;
        open = close;
    }
    return false;
}

// A folder value as Windows programs take it: surrounding quotes and
// trailing blanks are not part of the folder's name.
void tidyFolderValue(char* text) {
    size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) --length;
    text[length] = '\0';
    if (length >= 2 && text[0] == '"' && text[length - 1] == '"') {
        std::memmove(text, text + 1, length - 2);
        length -= 2;
        while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) --length;
        text[length] = '\0';
    }
}

enum class ValueKind { text, folder };
struct ReadValue {
    uint32_t type = 0;
    // A REG_EXPAND_SZ value that still names a variable the machine lacks.
    bool unexpanded = false;
};

bool readRawText(platform::RegistryRoot root, const char* keyPath, const char* valueName,
                 char* buffer, uint32_t* type) {
    uint32_t size = pathCapacity;
    if (platform::readRegistryValue(root, keyPath, valueName, type, buffer, &size) != 0)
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

// A text value; REG_EXPAND_SZ values expanded with the machine's
// environment, as installers that write them expect.
bool readRegistryText(platform::RegistryRoot root, const char* keyPath, const char* valueName,
                      ValueKind kind, char* buffer, ReadValue* read) {
    char raw[pathCapacity];
    if (!readRawText(root, keyPath, valueName, raw, &read->type)) return false;
    if (read->type == platform::regExpandSz) {
        uint32_t needed = platform::expandEnvironmentText(raw, buffer, pathCapacity);
        if (needed == 0 || needed > pathCapacity) {
            buffer[0] = '\0';
            return false;
        }
        read->unexpanded = namesAVariable(buffer);
    } else {
        copyBounded(buffer, pathCapacity, raw);
    }
    if (kind == ValueKind::folder) tidyFolderValue(buffer);
    return true;
}

// A data folder of a component; a variable it names that the machine lacks
// goes into the manifest, where the folder's absence is then explained.
bool readHklmFolder(const char* keyPath, const char* valueName, char* buffer, Manifest* manifest) {
    ReadValue read;
    if (!readRegistryText(platform::RegistryRoot::localMachine, keyPath, valueName,
                          ValueKind::folder, buffer, &read))
        return false;
    if (read.unexpanded) {
        char setting[pathCapacity * 2];
        formatText(setting, sizeof setting, "HKEY_LOCAL_MACHINE\\%s\\%s", keyPath, valueName);
        manifest->unexpandedSetting(setting, buffer);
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
    ReadValue read;
    return readRegistryText(platform::RegistryRoot::localMachine, keyPath, valueName,
                            ValueKind::text, buffer, &read);
}

bool readDesktopPath(char* buffer) {
    ReadValue read;
    if (!readRegistryText(platform::RegistryRoot::currentUser,
                          "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                          "Desktop", ValueKind::folder, buffer, &read))
        return false;
    if (isAbsoluteWindowsPath(buffer)) return true;
    buffer[0] = '\0';
    return false;
}

uint32_t detectComponents(ComponentFolders* found, Manifest* manifest) {
    uint32_t components = 0;
    char* serverDataDir = found->serverDataDir;
    char* clientDataDir = found->clientDataDir;
    char* tubrixDataDir = found->tubrixDataDir;
    serverDataDir[0] = clientDataDir[0] = tubrixDataDir[0] = '\0';

    if (readHklmFolder("Software\\ORVEL\\Zelvo Servidor", "AppData", serverDataDir, manifest)) {
        components |= componentServer;
    } else {
        platform::FileInfo settingsFile;
        if (platform::fileInfo("Zelvo.ini", &settingsFile)) {
            // The settings file lies in the current folder, so that folder is
            // taken as the server's data folder holding Log and Data.
            if (platform::currentDirectory(serverDataDir, pathCapacity) != 0)
                components |= componentServer;
            else
                serverDataDir[0] = '\0';
        }
    }

    if (readHklmFolder("Software\\ORVEL\\Zelvo Cliente", "AppData", clientDataDir, manifest))
        components |= componentClient;

    char vpnName[pathCapacity];
    if (readHklmString("Software\\ORVEL\\Zelvo Servidor", "VPNName", vpnName) &&
        std::strcmp(vpnName, "TUBRIX") == 0 &&
        readHklmFolder("Software\\Welmar\\Tubrix", "Dados", tubrixDataDir, manifest))
        components |= componentTubrix;

    found->components = components;
    return components;
}
