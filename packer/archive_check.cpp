#include "packer/archive_check.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "common/paths.h"
#include "platform/platform.h"

namespace {

uint32_t little(const uint8_t* at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}
uint64_t little64(const uint8_t* at) {
    return uint64_t{little(at, 4)} | (uint64_t{little(at + 4, 4)} << 32);
}

bool readAt(platform::FileHandle file, uint64_t offset, uint8_t* buffer, uint32_t count) {
    // Zip64 offsets go up to 2^64; file positions up to 2^63.
    if (offset > uint64_t{INT64_MAX} - count) return false;
    uint64_t position = 0;
    if (!platform::setFilePointerEx(file, static_cast<int64_t>(offset), platform::fileBegin,
                                    &position) ||
        position != offset)
        return false;
    uint32_t done = 0;
    return platform::readFile(file, buffer, count, &done) && done == count;
}

// A name as the comparison takes it: UTF-16 in which the archiver's stored
// bytes or the packer's own Windows-1252 text read, "/" for "\\" and no
// trailing "/". Names are compared exactly; one that cannot be read is empty
// and matches nothing.
using NameKey = std::u16string;
NameKey nameKey(const std::string& name, platform::CodePage page) {
    std::u16string wide(name.size(), u'\0');
    uint32_t count = 0;
    if (!platform::wideFromCodePage(page, name.data(), static_cast<uint32_t>(name.size()),
                                    wide.data(), static_cast<uint32_t>(wide.size()), &count))
        return NameKey();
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
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    return name;
}

// Adds every file below folder, as entry name (below prefix) and size.
bool collectFiles(const char* folder, const std::string& prefix,
                  std::unordered_map<NameKey, uint64_t>* files) {
    char pattern[pathCapacity];
    if (!formatPath(pattern, "%s\\*", folder)) return false;
    platform::FindData found;
    platform::SearchHandle search = platform::findFirstFile(pattern, &found);
    // An empty folder finds nothing; a missing one holds nothing to check.
    if (search == platform::invalidSearch)
        return platform::lastError() == platform::errorFileNotFound;
    bool ok = true;
    do {
        if (std::strcmp(found.name, ".") == 0 || std::strcmp(found.name, "..") == 0) continue;
        std::string entry = prefix + "/" + found.name;
        if (found.attributes & platform::fileAttributeReparsePoint) continue;
        if (found.attributes & platform::fileAttributeDirectory) {
            char child[pathCapacity];
            ok = formatPath(child, "%s\\%s", folder, found.name) &&
                 collectFiles(child, entry, files) && ok;
        } else {
            (*files)[packerKey(entry)] = found.size;
        }
    } while (platform::findNextFile(search, &found));
    platform::findClose(search);
    return ok;
}

}  // namespace

// An entry with the code page its name is stored in: UTF-8 when the
// archiver sets bit 11 of the general purpose flags, the OEM code page
// otherwise (7-Zip on Windows stores a name that the OEM code page holds so).
struct StoredEntry {
    ZipEntry entry;
    platform::CodePage page;
};

bool readStoredEntries(const char* archivePath, std::vector<StoredEntry>* entries) {
    entries->clear();
    platform::FileHandle file = platform::createFile(
        archivePath, platform::genericRead, platform::shareRead, platform::openExisting, 0);
    if (file == platform::invalidFile) return false;
    uint64_t fileSize = 0;
    bool ok = false;
    do {
        if (!platform::fileSizeEx(file, &fileSize) || fileSize < 22) break;
        // The end record lies in the last 22 bytes plus a comment of up to 65535.
        uint32_t tail = fileSize < 65557 ? static_cast<uint32_t>(fileSize) : 65557;
        std::vector<uint8_t> end(tail);
        if (!readAt(file, fileSize - tail, end.data(), tail)) break;
        int64_t at = static_cast<int64_t>(tail) - 22;
        while (at >= 0 && little(&end[at], 4) != 0x06054b50u) --at;
        if (at < 0) break;
        uint64_t count = little(&end[at + 10], 2);
        uint64_t directorySize = little(&end[at + 12], 4);
        uint64_t directoryOffset = little(&end[at + 16], 4);
        if (count == 0xFFFF || directorySize == 0xFFFFFFFFu || directoryOffset == 0xFFFFFFFFu) {
            // A zip64 archive: its locator stands just before the end record.
            if (at < 20 || little(&end[at - 20], 4) != 0x07064b50u) break;
            uint8_t record[56];
            if (!readAt(file, little64(&end[at - 20 + 8]), record, sizeof record) ||
                little(record, 4) != 0x06064b50u)
                break;
            count = little64(record + 32);
            directorySize = little64(record + 40);
            directoryOffset = little64(record + 48);
        }
        if (directorySize > 0x7FFFFFFFu) break;
        std::vector<uint8_t> directory(directorySize);
        if (!readAt(file, directoryOffset, directory.data(), static_cast<uint32_t>(directorySize)))
            break;
        size_t position = 0;
        for (uint64_t i = 0; i < count; ++i) {
            if (position + 46 > directory.size() || little(&directory[position], 4) != 0x02014b50u)
                break;
            const uint8_t* record = &directory[position];
            uint32_t nameLength = little(record + 28, 2);
            uint32_t extraLength = little(record + 30, 2);
            uint32_t commentLength = little(record + 32, 2);
            if (position + 46 + nameLength + extraLength > directory.size()) break;
            StoredEntry stored;
            stored.page = little(record + 8, 2) & 0x0800 ? platform::CodePage::utf8
                                                         : platform::CodePage::oem;
            ZipEntry& entry = stored.entry;
            entry.name.assign(reinterpret_cast<const char*>(record + 46), nameLength);
            entry.size = little(record + 24, 4);
            if (entry.size == 0xFFFFFFFFu) {
                // The real size is in the zip64 extra field.
                const uint8_t* extra = record + 46 + nameLength;
                for (uint32_t k = 0; k + 4 <= extraLength;) {
                    uint32_t id = little(extra + k, 2), length = little(extra + k + 2, 2);
                    if (id == 1 && length >= 8 && k + 4 + 8 <= extraLength)
                        entry.size = little64(extra + k + 4);
                    k += 4 + length;
                }
            }
            entries->push_back(stored);
            position += 46 + nameLength + extraLength + commentLength;
        }
        ok = entries->size() == count;
    } while (false);
    platform::closeFile(file);
    return ok;
}

bool readZipDirectory(const char* archivePath, std::vector<ZipEntry>* entries) {
    std::vector<StoredEntry> stored;
    bool ok = readStoredEntries(archivePath, &stored);
    entries->clear();
    for (const StoredEntry& one : stored) entries->push_back(one.entry);
    return ok;
}

bool readZipDirectoryText(const char* archivePath, std::vector<ZipEntry>* entries) {
    std::vector<StoredEntry> stored;
    bool ok = readStoredEntries(archivePath, &stored);
    entries->clear();
    for (const StoredEntry& one : stored) {
        ZipEntry entry = {"", one.entry.size};
        NameKey key = nameKey(one.entry.name, one.page);
        entry.name.resize(key.size() * 2);
        entry.name.resize(platform::ansiFromWide(key.data(), static_cast<uint32_t>(key.size()),
                                                 entry.name.data(),
                                                 static_cast<uint32_t>(entry.name.size())));
        if (key.empty())
            for (char c : one.entry.name) entry.name += (c & 0x80) ? '?' : c;
        else if (one.entry.name.back() == '/')
            entry.name += '/';  // a folder's entry, as the archive names it
        entries->push_back(entry);
    }
    return ok;
}

bool archiveHolds(const char* archivePath, const char* path, bool isFolder) {
    std::vector<StoredEntry> entries;
    if (!readStoredEntries(archivePath, &entries)) return false;
    std::unordered_map<NameKey, uint64_t> archived;
    for (const StoredEntry& stored : entries) {
        NameKey key = nameKey(stored.entry.name, stored.page);
        if (!key.empty()) archived[key] = stored.entry.size;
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
        platform::FindData found;
        platform::SearchHandle search = platform::findFirstFile(path, &found);
        if (search == platform::invalidSearch) return false;
        platform::findClose(search);
        wanted[packerKey(lastName(path))] = found.size;
    }
    for (const auto& [name, size] : wanted) {
        auto it = archived.find(name);
        if (it == archived.end() || it->second != size) return false;
    }
    return true;
}
