// The environment, the program's own folder, the temporary folder and the
// search path: the Win32 calls themselves.
#include <cstring>
#include <string>

#include "platform/deliver.h"
#include "platform/platform.h"
#include "platform/win32/api.h"

using win32::BOOL;
using win32::DWORD;
using win32::HMODULE;

ZV_IMPORT DWORD ZV_WINAPI ExpandEnvironmentStringsA(const char* source, char* destination,
                                                    DWORD size);
ZV_IMPORT DWORD ZV_WINAPI GetModuleFileNameA(HMODULE module, char* name, DWORD size);
ZV_IMPORT DWORD ZV_WINAPI GetTempPathA(DWORD size, char* buffer);
ZV_IMPORT BOOL ZV_WINAPI SetCurrentDirectoryA(const char* path);
ZV_IMPORT DWORD ZV_WINAPI GetEnvironmentVariableA(const char* name, char* buffer, DWORD size);

namespace platform {

namespace {

bool isFileEntry(const std::string& path) {
    uint32_t attributes = fileAttributes(path.c_str());
    return attributes != invalidFileAttributes && !(attributes & fileAttributeDirectory);
}

}  // namespace

uint32_t expandEnvironmentText(const char* text, char* buffer, uint32_t size) {
    return ExpandEnvironmentStringsA(text, buffer, size);
}

uint32_t programFolder(char* buffer, uint32_t size) {
    char name[pathCapacity];
    DWORD length = GetModuleFileNameA(nullptr, name, sizeof name);
    // A full buffer may hold a cut name.
    if (length == 0 || length >= sizeof name) return 0;
    std::string folder(name, length);
    size_t cut = folder.find_last_of("\\/");
    if (cut == std::string::npos) return 0;
    // A program at a drive's root keeps the root's backslash.
    folder.erase(cut == 2 && folder[1] == ':' ? cut + 1 : cut);
    return deliver(folder, buffer, size);
}

uint32_t temporaryFolder(char* buffer, uint32_t size) {
    char path[pathCapacity + 1];
    DWORD length = GetTempPathA(sizeof path, path);
    if (length == 0 || length >= sizeof path) return 0;
    std::string folder(path, length);
    while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    return deliver(folder, buffer, size);
}

uint32_t scratchFolder(char* buffer, uint32_t size) {
    return temporaryFolder(buffer, size);
}

bool setCurrentDirectory(const char* path) {
    return SetCurrentDirectoryA(path) != 0;
}

bool findOnSearchPath(const char* name, char* path, uint32_t size) {
    DWORD needed = GetEnvironmentVariableA("PATH", nullptr, 0);
    std::string folders(needed, '\0');
    DWORD length = needed ? GetEnvironmentVariableA("PATH", folders.data(), needed) : 0;
    folders.resize(length < needed ? length : 0);
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(';', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        start = end + 1;
        // The command interpreter takes a quoted entry without its quotes.
        if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"')
            folder = folder.substr(1, folder.size() - 2);
        if (folder.empty()) continue;
        if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
        std::string candidate = folder + name;
        if (isFileEntry(candidate)) return deliver(candidate, path, size) != 0;
    }
    setLastError(errorFileNotFound);
    return false;
}

bool commandProgramText(const char* path, char* buffer, uint32_t size) {
    // A batch file reads "%" as the start of a variable; the quotes keep
    // blanks and the command interpreter's other signs part of the name.
    std::string text = "\"";
    for (const char* p = path; *p; ++p) text += *p == '%' ? std::string("%%") : std::string(1, *p);
    text += '"';
    return deliver(text, buffer, size) != 0;
}

}  // namespace platform
