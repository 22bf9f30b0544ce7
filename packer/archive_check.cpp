#include "packer/archive_check.h"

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
    // The layer positions with 32-bit signed distances: archives up to 2 GiB.
    if (offset + count > 0x7FFFFFFFu) return false;
    if (platform::setFilePointer(file, static_cast<int32_t>(offset), platform::fileBegin) != offset)
        return false;
    uint32_t done = 0;
    return platform::readFile(file, buffer, count, &done) && done == count;
}

// Folds a name for comparison: "/" for "\", no trailing "/", and every run of
// bytes outside ASCII as one "?".
std::string folded(const std::string& name) {
    std::string out;
    bool inRun = false;
    for (char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            if (!inRun) out += '?';
            inRun = true;
            continue;
        }
        inRun = false;
        out += c == '\\' ? '/' : c;
    }
    while (!out.empty() && out.back() == '/') out.pop_back();
    return out;
}

const char* lastName(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    return name;
}

// Adds every file below folder, as entry name (below prefix) and size.
bool collectFiles(const char* folder, const std::string& prefix,
                  std::unordered_map<std::string, uint64_t>* files) {
    char pattern[pathCapacity];
    if (!formatPath(pattern, "%s\\*", folder)) return false;
    platform::FindData found;
    platform::SearchHandle search = platform::findFirstFile(pattern, &found);
    if (search == platform::invalidSearch) return true;  // an empty folder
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
            (*files)[folded(entry)] = found.size;
        }
    } while (platform::findNextFile(search, &found));
    platform::findClose(search);
    return ok;
}

}  // namespace

bool readZipDirectory(const char* archivePath, std::vector<ZipEntry>* entries) {
    entries->clear();
    platform::FileHandle file = platform::createFile(
        archivePath, platform::genericRead, platform::shareRead, platform::openExisting, 0);
    if (file == platform::invalidFile) return false;
    uint32_t fileSize = platform::fileSize(file);
    bool ok = false;
    do {
        if (fileSize == platform::invalidFileSize || fileSize < 22) break;
        // The end record lies in the last 22 bytes plus a comment of up to 65535.
        uint32_t tail = fileSize < 65557 ? fileSize : 65557;
        std::vector<uint8_t> end(tail);
        if (!readAt(file, fileSize - tail, end.data(), tail)) break;
        int64_t at = static_cast<int64_t>(tail) - 22;
        while (at >= 0 && little(&end[at], 4) != 0x06054b50u) --at;
        if (at < 0) break;
        uint64_t count = little(&end[at + 10], 2);
        uint64_t directorySize = little(&end[at + 12], 4);
        uint64_t directoryOffset = little(&end[at + 16], 4);
        if (count == 0xFFFF || directoryOffset == 0xFFFFFFFFu) {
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
            ZipEntry entry;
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
            entries->push_back(entry);
            position += 46 + nameLength + extraLength + commentLength;
        }
        ok = entries->size() == count;
    } while (false);
    platform::closeFile(file);
    return ok;
}

bool archiveHolds(const char* archivePath, const char* path, bool isFolder) {
    std::vector<ZipEntry> entries;
    if (!readZipDirectory(archivePath, &entries)) return false;
    std::unordered_map<std::string, uint64_t> archived;
    for (const ZipEntry& entry : entries) archived[folded(entry.name)] = entry.size;

    std::unordered_map<std::string, uint64_t> wanted;
    if (isFolder) {
        if (!collectFiles(path, lastName(path), &wanted)) return false;
        // The folder itself is an entry too, even when empty.
        if (!archived.count(folded(lastName(path)))) return false;
    } else {
        platform::FindData found;
        platform::SearchHandle search = platform::findFirstFile(path, &found);
        if (search == platform::invalidSearch) return false;
        platform::findClose(search);
        wanted[folded(lastName(path))] = found.size;
    }
    for (const auto& [name, size] : wanted) {
        auto it = archived.find(name);
        if (it == archived.end() || it->second != size) return false;
    }
    return true;
}
