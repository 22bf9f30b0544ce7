/*
 * Claims a folder by creating it and later deletes the whole tree. archive->workFolder carries the
 * state between the two steps: an empty string means there is nothing to remove.
 */
#include "packer/work_folder.h"

#include "common/formatter.h"
#include "common/paths.h"
#include "packer/package_folders.h"
#include "platform/platform.h"

bool makeWorkFolder(ArchiveNames* archive, const char* desktop) {
    for (int number = 0; number < 100; ++number) {
        bool named = number == 0
                         ? formatPath(archive->workFolder, "%s\\ZVZipLog.tmp", desktop)
                         : formatPath(archive->workFolder, "%s\\ZVZipLog.tmp%d", desktop, number);
        if (named && platform::createDirectory(archive->workFolder)) return true;
        // Another number helps only when the name is taken; a different failure ends the search.
        if (!named || platform::lastError() != platform::errorAlreadyExists) break;
    }
    archive->workFolder[0] = '\0';
    return false;
}

void removeWorkFolder(ArchiveNames* archive) {
    if (!archive->workFolder[0]) return;
    deleteTree(archive->workFolder);
    archive->workFolder[0] = '\0';
}
