#include "packer/selection.h"

#include <cstdint>
#include <cstring>

#include "packer/calendar.h"
#include "packer/discovery.h"
#include "packer/history_export.h"
#include "packer/paths.h"
#include "platform/platform.h"

namespace {

bool isDotEntry(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// One copy step per pattern of the day; true when any matched.
bool copyDay(const char* prefix, ComponentKind kind, const char* destination,
             const CalendarDay& day) {
    char pattern[pathCapacity];
    int year = day.year, month = day.month, dayOfMonth = day.day;
    int found = 0;
    if (kind == ComponentKind::server) {
        if (formatPath(pattern, "%s*_%.2d%02d%02d*.*", prefix, year % 100, month, dayOfMonth))
            found |= copyMatchingFiles(prefix, destination, pattern);
        return found != 0;
    }
    if (formatPath(pattern, "%s%.4d%02d%02d.F00", prefix, year, month, dayOfMonth))
        found |= copyMatchingFiles(prefix, destination, pattern);
    if (formatPath(pattern, "%s*_%.2d%02d%02d.log", prefix, year % 100, month, dayOfMonth))
        found |= copyMatchingFiles(prefix, destination, pattern);
    if (formatPath(pattern, "%s*Resultado*.txt", prefix))
        found |= copyMatchingFiles(prefix, destination, pattern);
    return found != 0;
}

}  // namespace

int copyMatchingFiles(const char* sourcePrefix, const char* destinationFolder,
                      const char* pattern) {
    platform::FindData found;
    platform::SearchHandle search = platform::findFirstFile(pattern, &found);
    if (search == platform::invalidSearch) return 0;
    char source[pathCapacity];
    char target[pathCapacity];
    do {
        // Folders cannot be copied as files, and a FIFO or device would block
        // the copy and the archiver: only ordinary files are taken.
        if (isDotEntry(found.name) || (found.attributes & platform::fileAttributeDirectory) ||
            (found.attributes & platform::fileAttributeDevice))
            continue;
        // A path that does not fit is skipped, never cut.
        if (!formatPath(source, "%s%s", sourcePrefix, found.name) ||
            !formatPath(target, "%s\\%s", destinationFolder, found.name))
            continue;
        // The copy is the packer's own: a read-only attribute carried over from
        // the product's file would keep the package folder from being deleted.
        if (platform::copyFile(source, target, true)) clearReadOnly(target, found.attributes);
    } while (platform::findNextFile(search, &found));
    platform::findClose(search);
    return 1;
}

int selectPeriodLogs(const char* sourceFolder, ComponentKind kind, const char* destinationFolder) {
    char prefix[pathCapacity];
    bool found = false;
    if (formatPath(prefix, "%s\\", sourceFolder)) {
        // Newest first, one calendar day a step; a first day after the last
        // gives the last day alone.
        int64_t first = 0, last = 0;
        periodDayNumbers(&first, &last);
        for (int64_t day = last;; --day) {
            if (copyDay(prefix, kind, destinationFolder, calendarDay(day))) found = true;
            if (day <= first) break;
        }
        char pattern[pathCapacity];
        if (formatPath(pattern, "%sPPfnc_*.log", prefix) &&
            copyMatchingFiles(prefix, destinationFolder, pattern))
            found = true;
    }
    if (kind == ComponentKind::server) exportHistory();
    return found ? 1 : 0;
}

int copyHistoryFiles(const char* sourceFolder, const char* destinationFolder) {
    char prefix[pathCapacity];
    char pattern[pathCapacity];
    if (!formatPath(prefix, "%s\\", sourceFolder) || !formatPath(pattern, "%sterm_*.hst", prefix))
        return 0;
    return copyMatchingFiles(prefix, destinationFolder, pattern);
}

int copyTubrixLogs(const char* sourceFolder, const char* destinationFolder) {
    char prefix[pathCapacity];
    char pattern[pathCapacity];
    if (!formatPath(prefix, "%s\\log\\", sourceFolder)) return 0;
    int found = 0;
    if (formatPath(pattern, "%sTubrix.log", prefix))
        found |= copyMatchingFiles(prefix, destinationFolder, pattern);
    for (int copy = 1; copy <= 6; ++copy)
        if (formatPath(pattern, "%sTubrix.log.%d", prefix, copy))
            found |= copyMatchingFiles(prefix, destinationFolder, pattern);
    return found;
}
