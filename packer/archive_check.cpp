/*
 * Checks that files are present in a zip archive, by entry name and size; contents are not
 * compared. Names from the archive and from the disk are both turned into a NameKey, so that
 * separators and code pages do not matter. archiveHolds walks the disk itself, while
 * archiveHoldsWritten goes by a list of written files and an ArchiveContents that must have been
 * read first. Entries the archive holds beyond the wanted ones do not count against it. The
 * remaining functions list an archive's entries, with names as stored or as text.
 */
#include "packer/archive_check.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "common/paths.h"
#include "common/zip_directory.h"
#include "platform/platform.h"

namespace {

// A name as the comparison takes it: UTF-16 in which the archiver's stored
// bytes or the packer's own Windows-1252 text read, "/" for "\\" and no
// trailing "/". Names are compared exactly; one that cannot be read is empty
// and matches nothing.
using NameKey = std::u16string;
NameKey nameKey(const std::string& name, platform::CodePage page) {
    // One unit per byte is room enough: single-byte pages and UTF-8 need no more.
    std::u16string wide(name.size(), u'\0');
    uint32_t count = 0;
    // ASCII reads the same in every code page an archiver stores names in.
    bool ascii = true;
    // The loop stops at the first byte above 0x7F. The conversion below then writes wide again
    // from its start.
    for (size_t i = 0; i < name.size() && ascii; ++i) {
        ascii = static_cast<unsigned char>(name[i]) < 0x80;
        wide[i] = static_cast<char16_t>(name[i]);
    }
    if (ascii)
        count = static_cast<uint32_t>(name.size());
    else if (!platform::wideFromCodePage(page, name.data(), static_cast<uint32_t>(name.size()),
                                         wide.data(), static_cast<uint32_t>(wide.size()), &count))
        return NameKey();
    // Units left over from a multi-byte name would be zeros at the end and make equal names
    // differ.
    wide.resize(count);
    for (char16_t& unit : wide)
        if (unit == u'\\') unit = u'/';
    while (!wide.empty() && wide.back() == u'/') wide.pop_back();
    return wide;
}
NameKey packerKey(const std::string& name) {
    return nameKey(name, platform::CodePage::ansi);
}

const char* lastName(const char* path) {
    const char* name = path;
    // A path that ends in a separator gives an empty name, whose key matches no entry.
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    return name;
}

// Adds every file below folder, as entry name (below prefix) and size.
bool collectFiles(const char* folder, const std::string& prefix,
                  std::unordered_map<NameKey, uint64_t>* files) {
    char pattern[pathCapacity];
    // A path too long for the buffer fails the whole collection, so that its files are not passed
    // over as if they were archived.
    if (!formatPath(pattern, "%s\\*", folder)) return false;
    platform::FindData found;
    platform::UniqueSearch search(pattern, &found);
    // An empty folder finds nothing; a missing one holds nothing to check.
    if (!search) return platform::lastError() == platform::errorFileNotFound;
    bool ok = true;
    do {
        if (std::strcmp(found.name, ".") == 0 || std::strcmp(found.name, "..") == 0) continue;
        std::string entry = prefix + "/" + found.name;
        // Links and junctions are neither wanted nor entered, which also keeps the walk from going
        // round in a loop.
        if (found.attributes & platform::fileAttributeReparsePoint) continue;
        if (found.attributes & platform::fileAttributeDirectory) {
            char child[pathCapacity];
            // The earlier ok stands last, so a subfolder is still walked after a failure
            // elsewhere, and one failure stays to the end.
            ok = formatPath(child, "%s\\%s", folder, found.name) &&
                 collectFiles(child, entry, files) && ok;
        } else {
            (*files)[packerKey(entry)] = found.size;
        }
    } while (search.next(&found));
    return ok;
}

}  // namespace

bool readZipDirectory(const char* archivePath, std::vector<ZipEntry>* entries) {
    std::vector<ZipStoredEntry> stored;
    bool ok = readZipStoredEntries(archivePath, &stored);
    entries->clear();
    // The names are the stored bytes, without their code page. The list is replaced even when the
    // read failed, so the result must be looked at.
    for (const ZipStoredEntry& one : stored) entries->push_back({one.name, one.size});
    return ok;
}

bool readZipDirectoryText(const char* archivePath, std::vector<ZipEntry>* entries) {
    std::vector<ZipStoredEntry> stored;
    bool ok = readZipStoredEntries(archivePath, &stored);
    *entries = entriesAsText(stored);
    return ok;
}

std::vector<ZipEntry> entriesAsText(const std::vector<ZipStoredEntry>& stored) {
    std::vector<ZipEntry> entries;
    entries.reserve(stored.size());
    for (const ZipStoredEntry& one : stored) {
        ZipEntry entry = {"", one.size};
        NameKey key = nameKey(one.name, one.page);
        // Two bytes per unit leave room for a double-byte ANSI page; the next call cuts the name
        // to what was written.
        entry.name.resize(key.size() * 2);
        entry.name.resize(platform::ansiFromWide(key.data(), static_cast<uint32_t>(key.size()),
                                                 entry.name.data(),
                                                 static_cast<uint32_t>(entry.name.size())));
        if (key.empty())
            for (char c : one.name) entry.name += (c & 0x80) ? '?' : c;
        else if (one.name.back() == '/')
            entry.name += '/';  // a folder's entry, as the archive names it
        entries.push_back(entry);
    }
    return entries;
}

bool archiveHolds(const char* archivePath, const char* path, bool isFolder) {
    std::vector<ZipStoredEntry> entries;
    if (!readZipStoredEntries(archivePath, &entries)) return false;
    std::unordered_map<NameKey, uint64_t> archived;
    for (const ZipStoredEntry& stored : entries) {
        NameKey key = nameKey(stored.name, stored.page);
        // Empty keys are left out because an unreadable name on the disk has an empty key too. It
        // then finds no entry and the check fails. Of two entries with the same key, the later
        // one's size stands.
        if (!key.empty()) archived[key] = stored.size;
    }

    std::unordered_map<NameKey, uint64_t> wanted;
    if (isFolder) {
        // A folder that is gone was never archived as what it held.
        uint32_t attributes = platform::fileAttributes(path);
        if (attributes == platform::invalidFileAttributes ||
            !(attributes & platform::fileAttributeDirectory) ||
            !collectFiles(path, lastName(path), &wanted))
            return false;
        // The folder itself is an entry too, even when empty.
        if (!archived.count(packerKey(lastName(path)))) return false;
    } else {
        platform::FileInfo info;
        if (!platform::fileInfo(path, &info)) return false;
        // A single file is looked for under its bare name, at the top of the archive.
        wanted[packerKey(lastName(path))] = info.size;
    }
    for (const auto& [name, size] : wanted) {
        auto it = archived.find(name);
        if (it == archived.end() || it->second != size) return false;
    }
    return true;
}

bool ArchiveContents::read(const char* archivePath) {
    std::vector<ZipStoredEntry> entries;
    // Cleared before the read, so that after a failed one holds and names answer false instead of
    // going by an earlier archive.
    sizes_.clear();
    if (!readZipStoredEntries(archivePath, &entries)) return false;
    sizes_.reserve(entries.size());
    for (const ZipStoredEntry& stored : entries) {
        NameKey key = nameKey(stored.name, stored.page);
        if (!key.empty()) sizes_[std::move(key)] = stored.size;
    }
    return true;
}

bool ArchiveContents::holds(const std::string& entry, uint64_t size) const {
    auto it = sizes_.find(packerKey(entry));
    return it != sizes_.end() && it->second == size;
}

bool ArchiveContents::names(const std::string& entry) const {
    // The size is not asked for, which suits a folder's own entry.
    return sizes_.count(packerKey(entry)) != 0;
}

bool archiveHoldsWritten(const ArchiveContents& contents, const char* folder,
                         const std::vector<WrittenFile>& written) {
    const std::string root = lastName(folder);
    // The folder needs an entry of its own, even when no written file lies below it.
    if (!contents.names(root)) return false;
    const size_t length = std::strlen(folder);
    for (const WrittenFile& file : written) {
        // Paths are the packer's own text, formed from the same folder names.
        if (file.path.size() <= length + 1 || file.path.compare(0, length, folder) != 0 ||
            file.path[length] != '\\')
            continue;
        // For folder "C:\out\log", the file "C:\out\log\sub\a.txt" is asked for as
        // "log/sub\a.txt", and its key has "/" throughout. "C:\out\log2\a.txt" was skipped above,
        // as it has "2" where the separator must be. The size is the one in the list, not read
        // from the disk again.
        if (!contents.holds(root + "/" + file.path.substr(length + 1), file.size)) return false;
    }
    return true;
}
