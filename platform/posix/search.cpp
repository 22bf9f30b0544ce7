// Directory search with the wildcard rules of the Windows file search: "*" is
// any run of characters, "?" any one character, names compare without regard
// to case, and a pattern ending in ".*" or "." also matches names without a
// dot by what comes before (so "*.*" matches every name, "*." those without
// an extension). "." and ".." are listed like other entries.
// Windows also matches the 8.3 short names of long names; Wine keeps no such
// names on Linux and neither do we, so a pattern only meets the long names.
#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/prefix.h"
#include "platform/posix/readers.h"

namespace platform {

namespace {

struct Search {
    std::vector<FindData> entries;
    size_t next = 0;
};

// As the Windows search reports them: a link is the link itself.
uint32_t attributesOf(const std::string& path, FindData* data) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return fileAttributeNormal;
    data->lastWriteTime = info.st_mtim.tv_sec;
    if (S_ISLNK(info.st_mode)) {
        struct stat target;
        bool folder = stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
        return fileAttributeReparsePoint | (folder ? fileAttributeDirectory : 0u);
    }
    if (S_ISREG(info.st_mode)) data->size = static_cast<uint64_t>(info.st_size);
    uint32_t attributes = 0;
    if (S_ISDIR(info.st_mode)) {
        attributes |= fileAttributeDirectory;
    } else if (!S_ISREG(info.st_mode)) {
        attributes |= fileAttributeDevice;  // a FIFO, socket or device
    } else {
        attributes |= fileAttributeArchive;  // as Windows sets on ordinary files
    }
    if ((info.st_mode & S_IWUSR) == 0) attributes |= fileAttributeReadOnly;
    return attributes;
}

}  // namespace

SearchHandle findFirstFile(const char* pattern, FindData* found) {
    std::string text = pattern ? pattern : "";
    size_t cut = text.find_last_of("\\/");
    std::string folderText = cut == std::string::npos ? "" : text.substr(0, cut + 1);
    std::string namePattern = cut == std::string::npos ? text : text.substr(cut + 1);
    if (namePattern.empty()) {
        setLastError(errorFileNotFound);
        return invalidSearch;
    }
    std::string folder = folderText.empty() ? "." : posix::unixPath(folderText.c_str());
    if (folder.empty()) {
        setLastError(errorBadPathname);
        return invalidSearch;
    }
    const std::vector<posix::FolderEntry>* entries = posix::folderEntries(folder);
    if (!entries) {
        setLastError(errno == ENOENT || errno == ENOTDIR ? errorPathNotFound
                                                         : posix::windowsError(errno));
        return invalidSearch;
    }
    std::string foldedPattern = posix::foldCase(namePattern);
    auto* search = new Search;
    for (const posix::FolderEntry& entry : *entries) {
        if (entry.ansi.size() >= pathCapacity ||
            !nameMatchesPattern(entry.foldedAnsi.c_str(), foldedPattern.c_str()))
            continue;
        FindData data{};
        data.attributes = attributesOf(folder + "/" + entry.name, &data);
        std::memcpy(data.name, entry.ansi.c_str(), entry.ansi.size() + 1);
        search->entries.push_back(data);
    }
    if (search->entries.empty()) {
        delete search;
        setLastError(errorFileNotFound);
        return invalidSearch;
    }
    // Windows lists NTFS folders in name order; so do we, for repeatable runs.
    std::sort(search->entries.begin(), search->entries.end(),
              [](const FindData& a, const FindData& b) { return std::strcmp(a.name, b.name) < 0; });
    *found = search->entries[search->next++];
    return search;
}

bool findNextFile(SearchHandle handle, FindData* found) {
    auto* search = static_cast<Search*>(handle);
    if (!search) {
        setLastError(errorInvalidHandle);
        return false;
    }
    if (search->next >= search->entries.size()) {
        setLastError(errorNoMoreFiles);
        return false;
    }
    *found = search->entries[search->next++];
    return true;
}

void findClose(SearchHandle handle) {
    delete static_cast<Search*>(handle);
}

}  // namespace platform
