#include "packer/selection.h"

#include <cstdint>

#include "common/formatter.h"
#include "common/masked_copy.h"
#include "common/paths.h"
#include "history/masked_files.h"
#include "packer/manifest.h"
#include "packer/package_folders.h"
#include "platform/platform.h"

namespace {

// What a walk of the selection does with each pattern: copies what it
// matches into destination, or (total set) only adds it up.
struct PatternAction {
    const char* destination;
    CopyTotal* total;
    const CopyRecords* records;
};

int countMatchingFiles(const char* prefix, const char* pattern, CopyTotal* total) {
    platform::FindData found;
    platform::UniqueSearch search(pattern, &found);
    if (!search) return 0;
    do {
        if (isDotEntry(found.name) || (found.attributes & platform::fileAttributeDirectory) ||
            (found.attributes & platform::fileAttributeDevice) ||
            !total->counted.insert(std::string(prefix) + found.name).second)
            continue;
        ++total->files;
        total->bytes += found.size;
    } while (search.next(&found));
    return 1;
}

int applyPattern(const PatternAction& action, const char* prefix, const char* pattern) {
    return action.total ? countMatchingFiles(prefix, pattern, action.total)
                        : copyMatchingFiles(*action.records, prefix, action.destination, pattern);
}

// One step per pattern of the day; true when any matched.
bool copyDay(const char* prefix, ComponentKind kind, const PatternAction& action,
             const CalendarDay& day) {
    char pattern[pathCapacity];
    int year = day.year, month = day.month, dayOfMonth = day.day;
    int found = 0;
    if (kind == ComponentKind::server) {
        if (formatPath(pattern, "%s*_%.2d%02d%02d*.*", prefix, year % 100, month, dayOfMonth))
            found |= applyPattern(action, prefix, pattern);
        return found != 0;
    }
    if (formatPath(pattern, "%s%.4d%02d%02d.F00", prefix, year, month, dayOfMonth))
        found |= applyPattern(action, prefix, pattern);
    if (formatPath(pattern, "%s*_%.2d%02d%02d.log", prefix, year % 100, month, dayOfMonth))
        found |= applyPattern(action, prefix, pattern);
    if (formatPath(pattern, "%s*Resultado*.txt", prefix))
        found |= applyPattern(action, prefix, pattern);
    return found != 0;
}

int walkPeriodLogs(const char* sourceFolder, ComponentKind kind, const PatternAction& action,
                   const CollectionPeriod& period) {
    char prefix[pathCapacity];
    bool found = false;
    if (formatPath(prefix, "%s\\", sourceFolder)) {
        // Newest first, one calendar day a step; a first day after the last
        // gives the last day alone.
        int64_t first = 0, last = 0;
        periodDayNumbers(period, &first, &last);
        for (int64_t day = last;; --day) {
            if (copyDay(prefix, kind, action, calendarDay(day))) found = true;
            if (day <= first) break;
        }
        char pattern[pathCapacity];
        if (formatPath(pattern, "%sPPfnc_*.log", prefix) && applyPattern(action, prefix, pattern))
            found = true;
    }
    return found ? 1 : 0;
}

int walkHistoryFiles(const char* sourceFolder, const PatternAction& action) {
    char prefix[pathCapacity];
    char pattern[pathCapacity];
    if (!formatPath(prefix, "%s\\", sourceFolder) || !formatPath(pattern, "%sterm_*.hst", prefix))
        return 0;
    return applyPattern(action, prefix, pattern);
}

int walkTubrixLogs(const char* sourceFolder, const PatternAction& action) {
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
    uint32_t now = platform::tickCount();
    // A few times a second is enough for a person, and costs nothing.
    if (!last && progress_.shown && now - progress_.shownAt < 250) return;
    char line[160];
    formatText(line, sizeof line, "\r  %s: %u arquivo(s), %u KB copiados%s", progress_.label,
               progress_.files, static_cast<unsigned>((progress_.bytes + 1023) / 1024),
               last ? "\n" : "");
    platform::consoleWrite(line);
    platform::consoleFlush();
    progress_.shownAt = now;
    progress_.shown = true;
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

void CopySession::copied(uint64_t bytes) {
    ++progress_.files;
    progress_.bytes += bytes;
    show(false);
}

int copyMatchingFiles(const CopyRecords& records, const char* sourcePrefix,
                      const char* destinationFolder, const char* pattern) {
    Manifest& manifest = records.manifest;
    platform::FindData found;
    platform::UniqueSearch search(pattern, &found);
    if (!search) return 0;
    char source[pathCapacity];
    char target[pathCapacity];
    do {
        if (isDotEntry(found.name)) continue;
        // A path that does not fit is skipped, never cut.
        bool named = formatPath(source, "%s%s", sourcePrefix, found.name);
        if (!named) {
            char shown[pathCapacity];
            formatText(shown, sizeof shown, "%s%s", sourcePrefix, found.name);
            manifest.notTaken(shown, Omission::pathTooLong, platform::errorFilenameTooLong);
            continue;
        }
        // Folders cannot be copied as files, and a FIFO or device would block
        // the copy and the archiver: only ordinary files are taken.
        if ((found.attributes & platform::fileAttributeDirectory) ||
            (found.attributes & platform::fileAttributeDevice)) {
            manifest.notTaken(source, Omission::notOrdinary, 0);
            continue;
        }
        if (!formatPath(target, "%s\\%s", destinationFolder, found.name)) {
            manifest.notTaken(source, Omission::pathTooLong, platform::errorFilenameTooLong);
            continue;
        }
        if (records.session.hitFullDisk()) continue;
        // The manifest gives the size written: a log may grow while it is read.
        // History files by their structure, the rest (logs) as text.
        MaskedCopy copy;
        const MaskWay way = maskWayFor(found.name);
        if (copyFileMaskedAs(way, source, target, &copy)) {
            // The copy is the packer's own: a read-only attribute carried over
            // from the product's file would keep the package folder from going.
            clearReadOnly(target, found.attributes);
            manifest.taken(target, copy.size, copy.crc, found.lastWriteTime, source);
            manifest.masked(target, copy.counts, way);
            records.session.copied(copy.size);
            continue;
        }
        uint32_t error = platform::lastError();
        // Taken already by another pattern of the same day.
        if (error == platform::errorFileExists || error == platform::errorAlreadyExists) continue;
        if (error == platform::errorDiskFull) records.session.fullDisk();
        manifest.notTaken(source, omissionFor(error), error);
    } while (search.next(&found));
    return 1;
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
