#include "platform/posix/prefix.h"

#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"

namespace platform {

namespace {
thread_local uint32_t lastErrorCode = 0;
}

uint32_t lastError() {
    return lastErrorCode;
}
void setLastError(uint32_t code) {
    lastErrorCode = code;
}

}  // namespace platform

namespace platform::posix {

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// Folder listings, for the lookups without regard to case and for searches.
// A listing is used again while the folder is unchanged (same inode and time
// of last change); the changes this process makes itself are entered as they
// happen, so filling a folder with many files does not read it again for each.
struct Listing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{};
    bool trusted = false;
    std::vector<FolderEntry> entries;
    // Per folded Linux name: its first entry, and how many entries share it
    // (Linux folders may hold names that differ only in case).
    struct Lookup {
        size_t first;
        size_t count;
    };
    std::unordered_map<std::string, Lookup> byFoldedName;
};
std::unordered_map<std::string, Listing> listings;

std::string folded(const std::string& name) {
    std::string lower = name;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

void addEntry(Listing& listing, const std::string& name) {
    std::string ansi = ansiFromUtf8(name);
    auto lookup =
        listing.byFoldedName.try_emplace(folded(name), Listing::Lookup{listing.entries.size(), 0})
            .first;
    ++lookup->second.count;
    listing.entries.push_back({name, ansi, folded(ansi)});
}

// Constant time for the usual case, so emptying a large folder stays linear.
void removeEntry(Listing& listing, const std::string& name) {
    std::string key = folded(name);
    auto lookup = listing.byFoldedName.find(key);
    if (lookup == listing.byFoldedName.end()) return;
    size_t index = lookup->second.first;
    if (listing.entries[index].name != name) {
        // One of several names that differ only in case.
        index = listing.entries.size();
        for (size_t i = 0; i < listing.entries.size(); ++i)
            if (listing.entries[i].name == name) index = i;
        if (index == listing.entries.size()) return;
    }
    size_t last = listing.entries.size() - 1;
    if (index != last) {
        std::string movedKey = folded(listing.entries[last].name);
        listing.entries[index] = std::move(listing.entries[last]);
        Listing::Lookup& moved = listing.byFoldedName[movedKey];
        if (moved.first == last) moved.first = index;
    }
    listing.entries.pop_back();
    if (--lookup->second.count == 0) {
        listing.byFoldedName.erase(lookup);
    } else if (lookup->second.first == index) {
        // The first entry went: another of the same folded name takes its place.
        for (size_t i = 0; i < listing.entries.size(); ++i)
            if (folded(listing.entries[i].name) == key) {
                lookup->second.first = i;
                break;
            }
    }
}

Listing* currentListing(const std::string& folder) {
    struct stat info;
    errno = 0;
    if (stat(folder.empty() ? "." : folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        if (errno == 0) errno = ENOTDIR;
        listings.erase(folder);
        return nullptr;
    }
    Listing& listing = listings[folder];
    if (listing.trusted && listing.device == info.st_dev && listing.inode == info.st_ino &&
        sameTime(listing.changed, info.st_mtim))
        return &listing;
    if (listings.size() > 256) {
        listings.clear();
        return currentListing(folder);
    }
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return nullptr;
    listing.entries.clear();
    listing.byFoldedName.clear();
    while (dirent* entry = readdir(dir)) addEntry(listing, entry->d_name);
    closedir(dir);
    listing.device = info.st_dev;
    listing.inode = info.st_ino;
    listing.changed = info.st_mtim;
    // Folder times move in coarse steps: a change in the same step as the
    // reading would leave the time as it was. Only a folder left alone for a
    // while is known to stay as read while its time does not move.
    timespec now;
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    long long sinceChange = (now.tv_sec - info.st_mtim.tv_sec) * 1000LL +
                            (now.tv_nsec - info.st_mtim.tv_nsec) / 1000000LL;
    listing.trusted = sinceChange > 50;
    return &listing;
}

// The entry of folder whose name equals name without regard to case, or name
// itself when there is none.
std::string matchCase(const std::string& folder, const std::string& name) {
    Listing* listing = currentListing(folder);
    if (!listing) return name;
    auto found = listing->byFoldedName.find(folded(name));
    return found == listing->byFoldedName.end() ? name : listing->entries[found->second.first].name;
}

void noteChange(const std::string& path, bool added) {
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto it = listings.find(folder);
    if (it == listings.end()) return;
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 || it->second.device != info.st_dev ||
        it->second.inode != info.st_ino) {
        listings.erase(it);
        return;
    }
    if (added) {
        // An overwritten file is there already.
        Listing& listing = it->second;
        bool present = false;
        if (listing.byFoldedName.count(folded(name)))
            for (const FolderEntry& entry : listing.entries)
                present = present || entry.name == name;
        if (!present) addEntry(listing, name);
    } else
        removeEntry(it->second, name);
    it->second.changed = info.st_mtim;
    it->second.trusted = true;
}

}  // namespace

const std::vector<FolderEntry>* folderEntries(const std::string& folder) {
    Listing* listing = currentListing(folder);
    return listing ? &listing->entries : nullptr;
}

void forgetListing(const std::string& folder) {
    listings.erase(folder);
}

std::string foldCase(const std::string& text) {
    return folded(text);
}

void noteEntryAdded(const std::string& path) {
    noteChange(path, true);
}
void noteEntryRemoved(const std::string& path) {
    noteChange(path, false);
}

namespace {

std::string resolveDrive(const std::string& prefix, char lower) {
    std::string link = prefix + "/dosdevices/" + lower + ":";
    char resolved[PATH_MAX];
    if (realpath(link.c_str(), resolved)) return resolved;
    if (lower == 'c') return prefix + "/drive_c";
    if (lower == 'z') return "";
    return {};
}

// Drive folders are resolved once per prefix and drive and kept: every path
// of every call goes through here.
std::string driveRoot(char letter) {
    char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    static std::unordered_map<std::string, std::string> resolved;
    std::string prefix = prefixRoot();
    std::string key = prefix + '|' + lower;
    auto found = resolved.find(key);
    if (found != resolved.end()) return found->second;
    std::string root = resolveDrive(prefix, lower);
    // A prefix being built may get its drives later: only found drives are kept.
    if (!root.empty()) resolved.emplace(key, root);
    return root;
}

}  // namespace

std::string prefixRoot() {
    if (const char* prefix = getenv("WINEPREFIX"); prefix && *prefix) return prefix;
    const char* home = getenv("HOME");
    return std::string(home ? home : "") + "/.wine";
}

std::string unixPath(const char* windowsPath) {
    std::string path = windowsPath ? windowsPath : "";

    std::string base;
    size_t pos = 0;
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        // A share, \\server\share\..., where Wine keeps it: dosdevices/unc/server/share.
        std::string rest = path.substr(2);
        if (rest.empty() || isSeparator(rest[0]) || rest[0] == '?' || rest[0] == '.') return {};
        base = prefixRoot() + "/dosdevices/unc";
        pos = 2;
    } else if (path.size() >= 2 && path[1] == ':' &&
               std::isalpha(static_cast<unsigned char>(path[0]))) {
        char letter = path[0];
        base = driveRoot(letter);
        if (base.empty() && std::tolower(static_cast<unsigned char>(letter)) != 'z') return {};
        pos = 2;
    } else if (!path.empty() && isSeparator(path[0])) {
        // A rooted path without a drive: the drive of the current folder.
        char cwd[PATH_MAX];
        std::string current = getcwd(cwd, sizeof cwd) ? platform::posix::windowsPath(cwd) : "C:";
        base = driveRoot(current[0]);
    } else {
        base = ".";
    }

    // A drive at the system's root (Wine's Z:) adds no separator of its own.
    std::string result = base == "/" ? "" : base;
    while (pos < path.size()) {
        while (pos < path.size() && isSeparator(path[pos])) ++pos;
        size_t end = pos;
        while (end < path.size() && !isSeparator(path[end])) ++end;
        if (end == pos) break;
        std::string component = utf8FromAnsi(path.substr(pos, end - pos));
        pos = end;
        std::string candidate = result + "/" + component;
        if (component != "." && component != ".." && !exists(candidate))
            candidate = result + "/" + matchCase(result, component);
        result = candidate;
    }
    if (result.empty()) return std::string(1, '/');
    if (result.compare(0, 2, "./") == 0) result.erase(0, 2);
    return result;
}

std::string windowsPath(const std::string& linuxPath) {
    char resolved[PATH_MAX];
    std::string path = realpath(linuxPath.c_str(), resolved) ? resolved : linuxPath;

    // The drive whose folder holds the path most closely.
    std::string bestRoot;
    char bestLetter = 'Z';
    for (char letter = 'a'; letter <= 'y'; ++letter) {
        std::string root = driveRoot(letter);
        if (root.empty() || root == "/") continue;
        if (path.compare(0, root.size(), root) == 0 &&
            (path.size() == root.size() || path[root.size()] == '/') &&
            root.size() > bestRoot.size()) {
            bestRoot = root;
            bestLetter = static_cast<char>(std::toupper(letter));
        }
    }
    std::string rest = path.substr(bestRoot.size());
    std::string result(1, bestLetter);
    result += ':';
    for (char c : rest) result += c == '/' ? '\\' : c;
    if (result.size() == 2) result += '\\';
    return ansiFromUtf8(result);
}

}  // namespace platform::posix
