/*
 * Prints the finished archive's size, then its SHA-256 or the error that prevented it; without a
 * readable size it prints nothing.
 */
#include "packer/checksum_line.h"

#include <cstdio>

#include "common/formatter.h"
#include "common/paths.h"
#include "platform/platform.h"

void reportArchiveChecksum(const ArchiveNames& names) {
    char archive[pathCapacity];
    char digest[platform::sha256TextSize];
    char line[pathCapacity + 64];
    platform::FileInfo info;
    if (!formatPath(archive, "%s.zip", names.archiveBase)) return;
    if (!platform::fileInfo(archive, &info)) return;
    std::snprintf(line, sizeof line, "Arquivo %s.zip: %llu bytes\n", names.archiveName,
                  static_cast<unsigned long long>(info.size));
    platform::consoleWrite(line);
    // The size line is already out by now, so line can be reused and a failed digest costs just
    // the second line.
    if (platform::fileSha256(archive, digest))
        formatText(line, sizeof line, "SHA-256: %s\n", digest);
    else
        formatText(line, sizeof line, "SHA-256: nao calculado (erro %u)\n", platform::lastError());
    platform::consoleWrite(line);
}
