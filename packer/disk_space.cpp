/*
 * Estimates a run's disk use before anything is copied. The count goes through the client, server
 * and Tubrix folders found, adding into one CopyTotal, which then feeds the console line, the
 * clock check, the copy session's expected bytes and the free-space test. The file-size limit has
 * to be in the copy session before the count, which reads it from there.
 */
#include "packer/disk_space.h"

#include <cstdio>

#include "common/paths.h"
#include "packer/clock_check.h"
#include "packer/selection.h"
#include "platform/platform.h"

namespace {

// Each component's data folder and what is counted below it, as the copies take them.
void countComponent(const char* dataDir, ComponentKind kind, const CollectionPeriod& period,
                    CopyTotal* total) {
    char folder[pathCapacity];
    // Logs are counted by the period, while the Data count gets no period; a path that does not
    // format adds nothing.
    if (formatPath(folder, "%s\\Log", dataDir)) countPeriodLogs(folder, kind, period, total);
    if (formatPath(folder, "%s\\Data", dataDir)) countHistoryFiles(folder, total);
}

}  // namespace

void limitCopiesToDesktop(CopySession* copies, const char* desktop) {
    char name[32];
    // Without a readable file system name the session's limit stays as it was.
    if (!platform::volumeFileSystem(desktop, name, sizeof name)) return;
    // FAT, FAT12, FAT16 and FAT32 keep a file's size in 32 bits.
    if (name[0] == 'F' && name[1] == 'A' && name[2] == 'T')
        copies->limitFileSize(name, 0xFFFFFFFFull);
}

uint64_t megabytes(uint64_t bytes) {
    // Rounds up: 0 bytes give 0, 1 byte gives 1, and 1048577 bytes give 2.
    return (bytes + 1024 * 1024 - 1) / (1024 * 1024);
}

bool roomOnDisk(const char* folder, uint64_t bytesNeeded, uint64_t* freeBytes) {
    *freeBytes = 0;
    if (!platform::diskFreeBytes(folder, freeBytes)) return true;
    return *freeBytes >= bytesNeeded;
}

bool checkRoomForCopies(PackerRun* run, const char* desktop, uint64_t earlierBytes) {
    const ComponentFolders& found = run->found;
    // Said first: on a slow disk a folder of many logs takes its time to list.
    platform::consoleWrite("Contando os arquivos a copiar...\n");
    CopyTotal total;
    // The count starts from the same size limit the copies have.
    total.largest = run->copies.largestFile();
    if (found.components & componentClient)
        countComponent(found.clientDataDir, ComponentKind::client, run->period, &total);
    if (found.components & componentServer)
        countComponent(found.serverDataDir, ComponentKind::server, run->period, &total);
    if (found.components & componentTubrix) countTubrixLogs(found.tubrixDataDir, &total);
    total.line.end();

    char line[128];
    std::snprintf(line, sizeof line, "Ser\xE3o copiados %u arquivo(s), %llu MB\n", total.files,
                  static_cast<unsigned long long>(megabytes(total.bytes)));
    platform::consoleWrite(line);
    checkClock(run, total);
    run->copies.expect(total.bytes);
    uint64_t freeBytes = 0;
    // With 300 MB to copy and 100 MB for the earlier archive, this asks for 700 MB.
    const uint64_t needed = 2 * total.bytes + earlierBytes;
    if (roomOnDisk(desktop, needed, &freeBytes)) return true;
    // Needed space is rounded up and free space down, so the two figures shown always differ, even
    // when the shortage is under a megabyte.
    std::snprintf(run->failureMessage, sizeof run->failureMessage,
                  "Espa\xE7o insuficiente no disco do Desktop ( \xC1rea de Trabalho ): s\xE3o "
                  "necess\xE1rios %llu MB e h\xE1 %llu MB livres. Nada foi copiado. Libere "
                  "espa\xE7o e execute de novo.",
                  static_cast<unsigned long long>(megabytes(needed)),
                  static_cast<unsigned long long>(freeBytes / (1024 * 1024)));
    return false;
}
