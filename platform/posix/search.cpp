// Directory search with the wildcard rules of the Windows file search: "*" is
// any run of characters, "?" any one character, names compare without regard
// to case, and a pattern ending in ".*" or "." also matches names without a
// dot by what comes before (so "*.*" matches every name, "*." those without
// an extension). "." and ".." are listed like other entries.
// Windows also matches the 8.3 short names of long names; Wine keeps no such
// names on Linux and neither do we, so a pattern only meets the long names.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/prefix.h"
#include "platform/posix/readers.h"

namespace platform {

namespace {

// The names a search matched, in name order; each is described (lstat) only
// when the caller comes to it, so a large folder's search holds names, not
// records, and sorts them cheaply.
struct Search {
    struct Name {
        std::string native;
        std::string ansi;
    };
    std::string path;
    // The folder held open while the search lasts, or -1 (names by path then).
    int folder = -1;
    std::vector<Name> names;
    size_t next = 0;
    ~Search() {
        if (folder >= 0) close(folder);
    }
};

// As the Windows search reports them: a link is the link itself. name is
// relative to the folder held open as at.
uint32_t attributesOf(int at, const std::string& name, FindData* data) {
    struct stat info;
    if (fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return fileAttributeNormal;
    data->lastWriteTime = info.st_mtim.tv_sec;
    if (S_ISLNK(info.st_mode)) {
        struct stat target;
        bool folder = fstatat(at, name.c_str(), &target, 0) == 0 && S_ISDIR(target.st_mode);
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

// The search's next name as the Windows search gives it.
void describe(Search& search, FindData* found) {
    const Search::Name& name = search.names[search.next++];
    found->size = 0;
    found->lastWriteTime = 0;
    const int at = search.folder >= 0 ? search.folder : AT_FDCWD;
    found->attributes =
        attributesOf(at, search.folder >= 0 ? name.native : search.path + "/" + name.native, found);
    std::memcpy(found->name, name.ansi.c_str(), name.ansi.size() + 1);
}

}  // namespace

// A folder's names as it stores them, read afresh; false with errno set.
bool storedNames(const std::string& folder, std::vector<posix::FolderEntry>* names) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    while (const dirent* entry = readdir(dir)) {
        std::string ansi = posix::ansiFromUtf8(entry->d_name);
        names->push_back({entry->d_name, ansi, std::string()});
    }
    closedir(dir);
    return true;
}

SearchHandle findFirstFile(const char* pattern, FindData* found, const NameFilter* filter,
                           SearchOrder order) {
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
    // Names are matched by their Windows-1252 text (the matcher folds case).
    std::vector<posix::FolderEntry> stored;
    const std::vector<posix::FolderEntry>* entries =
        order == SearchOrder::asStored ? (storedNames(folder, &stored) ? &stored : nullptr)
                                       : posix::folderEntries(folder);
    if (!entries) {
        setLastError(errno == ENOENT || errno == ENOTDIR ? errorPathNotFound
                                                         : posix::windowsError(errno));
        return invalidSearch;
    }
    std::string foldedPattern = posix::foldCase(namePattern);
    auto* search = new Search;
    search->path = folder;
    search->names.reserve(entries->size());
    for (const posix::FolderEntry& entry : *entries) {
        if (entry.ansi.size() >= pathCapacity ||
            !nameMatchesPattern(entry.ansi.c_str(), foldedPattern.c_str()) ||
            (filter && !filter->takes(filter->context, entry.ansi.c_str())))
            continue;
        search->names.push_back({entry.name, entry.ansi});
    }
    if (search->names.empty()) {
        delete search;
        setLastError(errorFileNotFound);
        return invalidSearch;
    }
    search->folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Windows lists NTFS folders in name order; so do we, for repeatable runs.
    if (order == SearchOrder::byName)
        std::sort(search->names.begin(), search->names.end(),
                  [](const Search::Name& a, const Search::Name& b) { return a.ansi < b.ansi; });
    describe(*search, found);
    return search;
}

bool findNextFile(SearchHandle handle, FindData* found) {
    auto* search = static_cast<Search*>(handle);
    if (!search) {
        setLastError(errorInvalidHandle);
        return false;
    }
    if (search->next >= search->names.size()) {
        setLastError(errorNoMoreFiles);
        return false;
    }
    describe(*search, found);
    return true;
}

void findClose(SearchHandle handle) {
    delete static_cast<Search*>(handle);
}

}  // namespace platform
