// The environment as a Windows program under Wine sees it, read from the
// prefix rather than from Linux's own variables: the machine's folders, the
// machine's and the user's Environment keys, the user's profile. Also the
// program's own folder, the temporary folder and the search path.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/deliver.h"
#include "platform/platform.h"
#include "platform/posix/prefix.h"
#include "platform/posix/readers.h"

namespace platform {

namespace {

using Variables = std::vector<std::pair<std::string, std::string>>;

// Names match whatever their case. Null means not set, which differs from set but empty. The
// pointer reaches into the vector, so it holds only until setVariable appends or overwrites.
const std::string* valueOf(const Variables& variables, std::string_view name) {
    std::string folded = posix::foldCase(std::string(name));
    for (const auto& [key, value] : variables)
        if (posix::foldCase(key) == folded) return &value;
    return nullptr;
}

// A name already present keeps its place and first spelling and only its value changes, so a later
// source overrides an earlier one and no name appears twice.
void setVariable(Variables* variables, const std::string& name, const std::string& value) {
    std::string folded = posix::foldCase(name);
    for (auto& [key, old] : *variables)
        if (posix::foldCase(key) == folded) {
            old = value;
            return;
        }
    variables->emplace_back(name, value);
}

// Windows' rule: %NAME% of a variable that is set becomes its value; any
// other stays as written, both signs with it (as Wine's own expansion does).
std::string expand(const Variables& variables, std::string_view text) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t open = text.find('%', at);
        // With no opening sign, close takes npos as well, so the one test below covers both plain
        // text and a lone sign: the rest is copied as it stands.
        size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
        if (close == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, open - at));
        const std::string* value = valueOf(variables, text.substr(open + 1, close - open - 1));
        // An empty name ("%%") is never looked up. An inserted value is not scanned again, so
        // variables that refer to each other cannot loop.
        if (close > open + 1 && value) {
            out += *value;
            at = close + 1;
        } else {
            // Scanning resumes after the second sign, which cannot open another name: with "of"
            // unset, "50%of%TEMP%" copies "50%of%", then finds a single sign in "TEMP%" and leaves
            // TEMP unexpanded.
            out.append(text.substr(open, close + 1 - open));
            at = close + 1;
        }
    }
    return out;
}

// The values of a key, each expanded (REG_EXPAND_SZ) with what is set so far.
void addKey(Variables* variables, RegistryRoot root, const char* key) {
    // Order matters: a value that names a variable set later, even in the same key, keeps its
    // percent signs. A user's "%PATH%;D:\bin" picks up the machine's PATH because that key was
    // added before.
    for (const posix::RegistryText& value :
         posix::registryTexts(root, key, posix::RegistryView::native))
        setVariable(variables, value.name,
                    value.type == regExpandSz ? expand(*variables, value.text) : value.text);
}

// One value of a key, expanded; empty when it is not there.
std::string keyValue(const Variables& variables, RegistryRoot root, const char* key,
                     const char* name) {
    for (const posix::RegistryText& value :
         posix::registryTexts(root, key, posix::RegistryView::native))
        if (posix::foldCase(value.name) == posix::foldCase(name))
            return value.type == regExpandSz ? expand(variables, value.text) : value.text;
    return {};
}

// An empty value changes nothing, so a folder missing from the registry leaves what an earlier
// step set.
void setFrom(Variables* variables, const char* name, const std::string& value) {
    if (!value.empty()) setVariable(variables, name, value);
}

// What Wine sets for a 32-bit program, in the order it sets it: the system
// folders, the machine's key, the user's profile and key, then the folders
// of the 32-bit view over whatever the keys said.
Variables machineVariables() {
    Variables variables;
    char windows[pathCapacity];
    uint32_t length = windowsDirectory(windows, sizeof windows);
    if (length > 0 && length < sizeof windows) {
        // Set before the machine's key is read, since its values may refer to %SystemRoot%. For
        // "C:\windows" the drive is the first two characters, "C:".
        setVariable(&variables, "SystemRoot", windows);
        setVariable(&variables, "SystemDrive", std::string(windows, length >= 2 ? 2 : length));
    }
    addKey(&variables, RegistryRoot::localMachine,
           "System\\CurrentControlSet\\Control\\Session Manager\\Environment");
    if (!valueOf(variables, "windir") && length > 0) setVariable(&variables, "windir", windows);

    const char* user = std::getenv("USER");
    if (user && *user) {
        setVariable(&variables, "USERNAME", posix::ansiFromUtf8(user));
        setVariable(&variables, "USERPROFILE",
                    expand(variables, "%SystemDrive%\\users\\") + posix::ansiFromUtf8(user));
    }
    addKey(&variables, RegistryRoot::currentUser, "Volatile Environment");
    const char* const userFolders =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    // Read after USERPROFILE is set, because these folders are usually stored relative to
    // %USERPROFILE%, and before the user's Environment key, which may refer to them or replace
    // them.
    setFrom(&variables, "APPDATA",
            keyValue(variables, RegistryRoot::currentUser, userFolders, "AppData"));
    setFrom(&variables, "LOCALAPPDATA",
            keyValue(variables, RegistryRoot::currentUser, userFolders, "Local AppData"));
    addKey(&variables, RegistryRoot::currentUser, "Environment");

    const char* const versionKey = "Software\\Microsoft\\Windows\\CurrentVersion";
    std::string programFiles =
        keyValue(variables, RegistryRoot::localMachine, versionKey, "ProgramFilesDir (x86)");
    // A prefix without the (x86) value falls back to its one program folder.
    if (programFiles.empty())
        programFiles =
            keyValue(variables, RegistryRoot::localMachine, versionKey, "ProgramFilesDir");
    setFrom(&variables, "ProgramFiles", programFiles);
    const char* const profiles = "Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
    std::string data = keyValue(variables, RegistryRoot::localMachine, profiles, "ProgramData");
    setFrom(&variables, "ProgramData", data);
    setFrom(&variables, "ALLUSERSPROFILE", data);
    setFrom(&variables, "PUBLIC",
            keyValue(variables, RegistryRoot::localMachine, profiles, "Public"));
    return variables;
}

// Stops at three characters so that a drive's root keeps its separator: "C:\" stays whole, while
// "C:\Temp\" becomes "C:\Temp".
std::string withoutTrailingSeparator(std::string folder) {
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder;
}

// Links are followed: one to a folder or to nothing does not count.
bool isFileEntry(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace

// Returns the size needed with the terminator, whether or not the text was written: "ab" with a
// size of 2 returns 3 and leaves the buffer untouched. A null buffer just measures; 0 means
// failure.
uint32_t expandEnvironmentText(const char* text, char* buffer, uint32_t size) {
    if (!text) {
        setLastError(errorInvalidParameter);
        return 0;
    }
    std::string expanded = expand(machineVariables(), text);
    uint32_t needed = static_cast<uint32_t>(expanded.size() + 1);
    if (buffer && needed <= size) std::memcpy(buffer, expanded.c_str(), needed);
    return needed;
}

uint32_t programFolder(char* buffer, uint32_t size) {
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        posix::failWithErrno();
        return 0;
    }
    // readlink writes no terminator, so the length it returned bounds the text.
    std::string path(self, static_cast<size_t>(length));
    // The last slash goes too, unless it is the root: "/opt/app/run" leaves "/opt/app", but "/run"
    // leaves "/".
    path.erase(path.find_last_of('/') == 0 ? 1 : path.find_last_of('/'));
    return deliver(posix::windowsPath(path), buffer, size);
}

// Takes the first of the four names with a non-empty value; the folder is not checked to exist.
uint32_t temporaryFolder(char* buffer, uint32_t size) {
    Variables variables = machineVariables();
    for (const char* name : {"TMP", "TEMP", "USERPROFILE", "SystemRoot"})
        if (const std::string* value = valueOf(variables, name); value && !value->empty())
            return deliver(withoutTrailingSeparator(*value), buffer, size);
    setLastError(errorPathNotFound);
    return 0;
}

// Unlike temporaryFolder, this asks Linux's own TMPDIR and ignores the prefix's variables. A
// relative TMPDIR counts as unset.
uint32_t scratchFolder(char* buffer, uint32_t size) {
    const char* folder = std::getenv("TMPDIR");
    return deliver(posix::windowsPath(folder && folder[0] == '/' ? folder : "/tmp"), buffer, size);
}

bool setCurrentDirectory(const char* path) {
    std::string native = posix::unixPath(path);
    if (native.empty()) {
        setLastError(errorPathNotFound);
        return false;
    }
    // failWithErrno returns false, so a failed chdir sets the last error and gives false in one
    // expression.
    return chdir(native.c_str()) == 0 || posix::failWithErrno();
}

// Searches Linux's PATH, not the prefix's, and returns the match as a Windows path.
bool findOnSearchPath(const char* name, char* path, uint32_t size) {
    const char* search = std::getenv("PATH");
    std::string folders = search ? search : "/usr/bin:/bin";
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        // Moved on before the entry is judged, so skipping one cannot repeat it. After the last
        // entry start is one past the size, which ends the loop.
        start = end + 1;
        if (folder.empty() || folder[0] != '/') continue;  // a relative entry is no place
        std::string candidate = folder + "/" + name;
        if (isFileEntry(candidate)) return deliver(posix::windowsPath(candidate), path, size) != 0;
    }
    setLastError(errorFileNotFound);
    return false;
}

// The path is delivered without conversion and must not be null. An empty path counts as success
// even when deliver returns 0.
bool commandProgramText(const char* path, char* buffer, uint32_t size) {
    return deliver(path, buffer, size) != 0 || path[0] == '\0';
}

}  // namespace platform
