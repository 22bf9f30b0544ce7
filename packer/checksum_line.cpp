/*
 * Prints the finished archive's size, then its SHA-256 or the error number if hashing failed. The
 * size goes out before the hashing starts, and during it a callback redraws a progress line from
 * the context passed along. Nothing is printed when the path or the file's size cannot be had.
 */
#include "packer/checksum_line.h"

#include <cstdio>

#include "common/formatter.h"
#include "common/paths.h"
#include "packer/progress_line.h"
#include "platform/platform.h"

namespace {

// The hash of a large archive on a slow disk takes its time: a progress line.
struct HashProgress {
    const char* name;  // the archive's
    uint64_t total;
    ProgressLine line;
};

void showHashed(void* context, uint64_t bytesRead) {
    HashProgress& progress = *static_cast<HashProgress*>(context);
    char text[pathCapacity + 64];
    // Bytes read round down and the total rounds up to whole MB: 1.9 of 2.5 MB shows as 1 of 3.
    std::snprintf(text, sizeof text, "  SHA-256 de %s.zip: %llu de %llu MB", progress.name,
                  static_cast<unsigned long long>(bytesRead >> 20),
                  static_cast<unsigned long long>((progress.total + (1 << 20) - 1) >> 20));
    progress.line.show(text);
}

}  // namespace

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
    HashProgress progress = {names.archiveName, info.size, {}};
    const bool hashed = platform::fileSha256(archive, digest, {&progress, showHashed});
    // Taken before the progress line is ended, since later calls could replace the error.
    const uint32_t error = platform::lastError();
    progress.line.end();
    if (hashed)
        formatText(line, sizeof line, "SHA-256: %s\n", digest);
    else
        formatText(line, sizeof line, "SHA-256: nao calculado (erro %u)\n", error);
    platform::consoleWrite(line);
}
