#include "packer/selection.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "common/bounded.h"
#include "common/formatter.h"
#include "common/masked_copy.h"
#include "common/paths.h"
#include "history/masked_files.h"
#include "packer/disk_space.h"
#include "packer/manifest.h"
#include "packer/package_folders.h"
#include "packer/period_patterns.h"
#include "platform/platform.h"

namespace {

// What a walk of the selection does with the entries it finds: copies them
// into destination, or (total set) only adds them up.
struct EntryAction {
    const char* destination;
    CopyTotal* total;
    const CopyRecords* records;
};

// The source and package folders of one step's copies, each held open once.
struct CopyFolders {
    const char* sourcePrefix;  // the source folder's path and a backslash
    const char* destination;
    platform::FolderHandle source;
    platform::FolderHandle package;
};

// A folder of many thousand logs on a slow disk takes its time to list.
void showCount(CopyTotal* total) {
    char text[96];
    std::snprintf(text, sizeof text, "  Contando: %u nome(s) vistos, %u arquivo(s), %llu MB",
                  total->looked, total->files,
                  static_cast<unsigned long long>((total->bytes + (1 << 20) - 1) >> 20));
    total->line.show(text);
}

void countEntry(const char* prefix, const platform::FindData& found, CopyTotal* total) {
    if ((found.attributes & platform::fileAttributeDirectory) ||
        (found.attributes & platform::fileAttributeDevice) || found.size > total->largest ||
        !total->counted.insert(std::string(prefix) + found.name).second)
        return;
    ++total->files;
    total->bytes += found.size;
    showCount(total);
    if (found.lastWriteTime > total->newestWrite) {
        total->newestWrite = found.lastWriteTime;
        total->newestWritten = std::string(prefix) + found.name;
    }
}

// What the names a count looks at say of the days the logs were written.
struct NameLook {
    const PeriodPatterns* patterns;
    CopyTotal* total;
    const char* prefix;
};

bool takesInPeriod(const void* context, const char* name) {
    const NameLook& look = *static_cast<const NameLook*>(context);
    if (look.total) {
        ++look.total->looked;
        showCount(look.total);
        const uint32_t date = latestNameDate(name);
        if (date > look.total->latestNamed) {
            look.total->latestNamed = date;
            look.total->latestNamedFile = std::string(look.prefix) + name;
        }
    }
    return look.patterns->rank(name) >= 0;
}

// Whether the folder (prefix: its path and a backslash) still lists name. A
// name the system lists but cannot open holds a character the ANSI code page
// cannot (the listing gives the nearest one it has): it is no file that went.
bool listedAgain(const char* prefix, const char* name) {
    char pattern[pathCapacity];
    platform::FindData found;
    if (!formatPath(pattern, "%s*", prefix)) return false;
    platform::UniqueSearch search(pattern, &found, nullptr, platform::SearchOrder::asStored);
    if (!search) return false;
    do
        if (std::strcmp(found.name, name) == 0) return true;
    while (search.next(&found));
    return false;
}

void copyEntry(const CopyRecords& records, const CopyFolders& folders,
               const platform::FindData& found) {
    Manifest& manifest = records.manifest;
    char source[pathCapacity];
    char target[pathCapacity];
    // A path that does not fit is skipped, never cut.
    if (!formatPath(source, "%s%s", folders.sourcePrefix, found.name)) {
        char shown[pathCapacity];
        formatText(shown, sizeof shown, "%s%s", folders.sourcePrefix, found.name);
        manifest.notTaken(shown, Omission::pathTooLong, platform::errorFilenameTooLong);
        return;
    }
    // Folders cannot be copied as files, and a FIFO or device would block
    // the copy and the archiver: only ordinary files are taken.
    if ((found.attributes & platform::fileAttributeDirectory) ||
        (found.attributes & platform::fileAttributeDevice)) {
        manifest.notTaken(source, Omission::notOrdinary, 0);
        return;
    }
    if (!formatPath(target, "%s\\%s", folders.destination, found.name)) {
        manifest.notTaken(source, Omission::pathTooLong, platform::errorFilenameTooLong);
        return;
    }
    if (records.session.hitFullDisk()) return;
    if (found.size > records.session.largestFile()) {
        records.session.leftOutAsTooLarge(source, found.size);
        manifest.notTaken(source, Omission::tooLarge, platform::errorFileTooLarge);
        return;
    }
    // The manifest gives the size written: a log may grow while it is read.
    // History files by their structure, the rest (logs) as text.
    MaskedCopy copy;
    const MaskWay way = maskWayFor(found.name);
    if (copyFileMaskedAs(way, {source, folders.source, found.name},
                         {target, folders.package, found.name}, &copy)) {
        // The copy is the packer's own: a read-only attribute carried over
        // from the product's file would keep the package folder from going.
        clearReadOnly(target, found.attributes);
        manifest.taken(target, copy.size, copy.crc, found.lastWriteTime, source);
        manifest.masked(target, copy.counts, way);
        records.session.copied(target, copy.size);
        return;
    }
    uint32_t error = platform::lastError();
    // Taken already by another pattern of the same day.
    if (error == platform::errorFileExists || error == platform::errorAlreadyExists) return;
    if (error == platform::errorDiskFull) records.session.fullDisk();
    if (error == platform::errorFileNotFound && listedAgain(folders.sourcePrefix, found.name)) {
        manifest.notTaken(source, Omission::nameNotInCodePage, platform::errorInvalidName);
        return;
    }
    manifest.notTaken(source, omissionFor(error), error);
}

// Copies or counts entries, one at a time, with the folders opened at the first.
class EntrySink {
  public:
    EntrySink(const EntryAction& action, const char* prefix) : action_(action), prefix_(prefix) {}
    ~EntrySink() {
        platform::closeFolder(source_);
        platform::closeFolder(package_);
    }
    EntrySink(const EntrySink&) = delete;
    EntrySink& operator=(const EntrySink&) = delete;

    void take(const platform::FindData& found) {
        if (isDotEntry(found.name)) return;
        if (action_.total) return countEntry(prefix_, found, action_.total);
        if (!opened_) open();
        copyEntry(*action_.records, {prefix_, action_.destination, source_, package_}, found);
    }

  private:
    // Either may fail to open: each copy then goes by its whole path, and
    // meets the failure itself.
    void open() {
        opened_ = true;
        char folder[pathCapacity];
        copyBounded(folder, sizeof folder, prefix_);
        const size_t length = std::strlen(folder);
        if (length > 0) folder[length - 1] = '\0';
        source_ = platform::openFolder(folder);
        package_ = platform::openFolder(action_.destination);
    }
    const EntryAction& action_;
    const char* prefix_;
    bool opened_ = false;
    platform::FolderHandle source_ = nullptr;
    platform::FolderHandle package_ = nullptr;
};

// Every entry pattern matches, in the search's order. 1 when it matched anything.
int applyPattern(const EntryAction& action, const char* prefix, const char* pattern) {
    platform::FindData found;
    platform::UniqueSearch search(pattern, &found);
    if (!search) return 0;
    EntrySink sink(action, prefix);
    do sink.take(found);
    while (search.next(&found));
    return 1;
}

// One look at each entry of the folder, against every day of the period;
// the entries taken are handled newest day first, as the days' searches
// would give them.
int walkPeriodLogs(const char* sourceFolder, ComponentKind kind, const EntryAction& action,
                   const CollectionPeriod& period) {
    char prefix[pathCapacity];
    char pattern[pathCapacity];
    if (!formatPath(prefix, "%s\\", sourceFolder) || !formatPath(pattern, "%s*", prefix)) return 0;
    const PeriodPatterns patterns(kind, period);
    std::vector<platform::FindData> taken;
    std::vector<std::pair<int, size_t>> order;  // rank, index in taken
    {
        const NameLook look = {&patterns, action.total, prefix};
        const platform::NameFilter inPeriod = {&look, takesInPeriod};
        platform::FindData found;
        platform::UniqueSearch search(pattern, &found, &inPeriod);
        if (!search) return 0;
        do {
            order.emplace_back(patterns.rank(found.name), taken.size());
            taken.push_back(found);
        } while (search.next(&found));
    }
    // By rank, and within a rank in the search's order.
    std::sort(order.begin(), order.end());
    EntrySink sink(action, prefix);
    for (const auto& [rank, index] : order) sink.take(taken[index]);
    return taken.empty() ? 0 : 1;
}

int walkHistoryFiles(const char* sourceFolder, const EntryAction& action) {
    char prefix[pathCapacity];
    char pattern[pathCapacity];
    if (!formatPath(prefix, "%s\\", sourceFolder) || !formatPath(pattern, "%sterm_*.hst", prefix))
        return 0;
    return applyPattern(action, prefix, pattern);
}

int walkTubrixLogs(const char* sourceFolder, const EntryAction& action) {
    char prefix[pathCapacity];
    char pattern[pathCapacity];
    if (!formatPath(prefix, "%s\\log\\", sourceFolder)) return 0;
    int found = 0;
    if (formatPath(pattern, "%sTubrix.log", prefix)) found |= applyPattern(action, prefix, pattern);
    for (int copy = 1; copy <= 6; ++copy)
        if (formatPath(pattern, "%sTubrix.log.%d", prefix, copy))
            found |= applyPattern(action, prefix, pattern);
    return found;
}

}  // namespace

void CopySession::show(bool last) {
    if (!progress_.label) return;
    char line[200];
    formatText(line, sizeof line, "  %s: %u arquivo(s), %u KB copiados", progress_.label,
               progress_.files, static_cast<unsigned>((progress_.bytes + 1023) / 1024));
    if (last) {
        line_.end();
        appendBounded(line, sizeof line, "\n");
        platform::consoleWrite(line);
        return;
    }
    if (expectedBytes_ > 0) {
        char total[64];
        std::snprintf(total, sizeof total, " - %llu de %llu MB",
                      static_cast<unsigned long long>(copiedBytes_ >> 20),
                      static_cast<unsigned long long>(megabytes(expectedBytes_)));
        appendBounded(line, sizeof line, total);
    }
    line_.show(line);
}

void CopySession::startProgress(const char* label) {
    progress_ = Progress{};
    progress_.label = label;
    show(false);
}

void CopySession::endProgress() {
    show(true);
    progress_ = Progress{};
}

void CopySession::limitFileSize(const char* fileSystem, uint64_t largest) {
    copyBounded(fileSystem_, sizeof fileSystem_, fileSystem);
    largestFile_ = largest;
}

void CopySession::leftOutAsTooLarge(const char* source, uint64_t size) const {
    char line[pathCapacity + 200];
    std::snprintf(line, sizeof line,
                  "\n  Omitido %s: %llu MB, grande demais para o sistema de arquivos %s do "
                  "Desktop (no maximo %llu bytes por arquivo)\n",
                  source, static_cast<unsigned long long>((size + (1 << 20) - 1) >> 20),
                  fileSystem_, static_cast<unsigned long long>(largestFile_));
    platform::consoleWrite(line);
}

void CopySession::copied(const char* copyPath, uint64_t bytes) {
    written_.push_back({copyPath, bytes});
    ++progress_.files;
    progress_.bytes += bytes;
    copiedBytes_ += bytes;
    show(false);
}

int selectPeriodLogs(const CopyRecords& records, const char* sourceFolder, ComponentKind kind,
                     const char* destinationFolder, const CollectionPeriod& period) {
    return walkPeriodLogs(sourceFolder, kind, {destinationFolder, nullptr, &records}, period);
}

int copyHistoryFiles(const CopyRecords& records, const char* sourceFolder,
                     const char* destinationFolder) {
    return walkHistoryFiles(sourceFolder, {destinationFolder, nullptr, &records});
}

int copyTubrixLogs(const CopyRecords& records, const char* sourceFolder,
                   const char* destinationFolder) {
    return walkTubrixLogs(sourceFolder, {destinationFolder, nullptr, &records});
}

void countPeriodLogs(const char* sourceFolder, ComponentKind kind, const CollectionPeriod& period,
                     CopyTotal* total) {
    walkPeriodLogs(sourceFolder, kind, {nullptr, total, nullptr}, period);
}

void countHistoryFiles(const char* sourceFolder, CopyTotal* total) {
    walkHistoryFiles(sourceFolder, {nullptr, total, nullptr});
}

void countTubrixLogs(const char* sourceFolder, CopyTotal* total) {
    walkTubrixLogs(sourceFolder, {nullptr, total, nullptr});
}
