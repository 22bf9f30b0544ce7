#include "packer/archiver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/bounded.h"
#include "common/formatter.h"
#include "common/paths.h"
#include "packer/archive_check.h"
#include "packer/disk_space.h"
#include "packer/manifest.h"
#include "packer/package_folders.h"
#include "platform/platform.h"

namespace {

// A whole minute for the archiver to start and finish its bookkeeping, then
// 1 MB a second: what a slow disk of an old shop machine reads while the
// archiver compresses, with room to spare.
constexpr uint32_t floorSeconds = 60;
constexpr uint64_t bytesPerSecond = 1024 * 1024;
// The test run never waits for a password: a wrong one fails it instead.
const char* const testPassword = "-pZVZipLog";

}  // namespace

uint64_t bytesBelow(const char* path) {
    platform::FindData found;
    platform::SearchHandle search = platform::findFirstFile(path, &found);
    if (search == platform::invalidSearch) return 0;
    platform::findClose(search);
    if (!(found.attributes & platform::fileAttributeDirectory)) return found.size;
    if (found.attributes & platform::fileAttributeReparsePoint) return 0;
    char pattern[pathCapacity];
    if (!formatPath(pattern, "%s\\*", path)) return 0;
    search = platform::findFirstFile(pattern, &found);
    if (search == platform::invalidSearch) return 0;
    uint64_t total = 0;
    do {
        char child[pathCapacity];
        if (isDotEntry(found.name) || (found.attributes & platform::fileAttributeReparsePoint))
            continue;
        if (!(found.attributes & platform::fileAttributeDirectory))
            total += found.size;
        else if (formatPath(child, "%s\\%s", path, found.name))
            total += bytesBelow(child);
    } while (platform::findNextFile(search, &found));
    platform::findClose(search);
    return total;
}

namespace {

void setFailure(ArchiveNames* archive, const char* text) {
    copyBounded(archive->archiverFailure, sizeof archive->archiverFailure, text);
}

// Whether the archive's disk has room for bytesNeeded; when not, the failure says so.
bool roomForArchive(ArchiveNames* archive, uint64_t bytesNeeded) {
    char folder[pathCapacity];
    copyBounded(folder, sizeof folder, archive->archiveBase);
    char* name = const_cast<char*>(nameAfterLastSeparator(folder));
    if (name > folder) name[-1] = '\0';
    uint64_t freeBytes = 0;
    if (roomOnDisk(folder, bytesNeeded, &freeBytes)) return true;
    std::snprintf(archive->archiverFailure, sizeof archive->archiverFailure,
                  "o disco do Desktop ( \xC1rea de Trabalho ) est\xE1 cheio: s\xE3o "
                  "necess\xE1rios %llu MB e h\xE1 %llu MB livres",
                  static_cast<unsigned long long>(megabytes(bytesNeeded)),
                  static_cast<unsigned long long>(freeBytes / (1024 * 1024)));
    return false;
}

// The archiver's report as Windows-1252, as the rest of the manifest: p7zip
// writes UTF-8; a report that is no UTF-8 is taken as it is.
std::string windows1252(const std::string& text) {
    std::u16string wide(text.size(), u'\0');
    uint32_t count = 0;
    if (text.empty() ||
        !platform::wideFromCodePage(platform::CodePage::utf8, text.data(),
                                    static_cast<uint32_t>(text.size()), wide.data(),
                                    static_cast<uint32_t>(wide.size()), &count))
        return text;
    std::string out;
    for (uint32_t i = 0; i < count; ++i) {
        char16_t unit = wide[i];
        // Latin-1 characters are the same in Windows-1252; others are lost.
        out += unit < 0x80 || (unit >= 0xA0 && unit < 0x100) ? static_cast<char>(unit) : '?';
    }
    return out;
}

// The archiver's report, read back into the manifest; shown too when the
// archiver failed or warned, so that its errors reach the user.
void keepArchiverReport(const char* report, bool show) {
    std::FILE* stream = platform::openStream(report, "rb");
    if (!stream) return;
    std::string text;
    char buffer[4096];
    size_t count;
    // The report of a failed run is short; a bound keeps a flood out of memory.
    while ((count = std::fread(buffer, 1, sizeof buffer, stream)) > 0 && text.size() < (1u << 20))
        text.append(buffer, count);
    std::fclose(stream);
    manifestArchiverOutput(windows1252(text).c_str());
    if (show && !text.empty()) platform::consoleWriteError(text.c_str());
}

// Runs the archiver with the arguments, entered in the manifest, within the
// time limit for bytesToRead. False, with the reason for the box, when it
// could not start or did not finish; *exitCode is its exit code otherwise.
bool startArchiver(const char* const* arguments, int count, uint64_t bytesToRead,
                   uint32_t* exitCode, ArchiveNames* archive) {
    const uint32_t seconds = archiverTimeLimitSeconds(bytesToRead);
    char report[pathCapacity];
    const bool captured =
        archive->workFolder[0] && formatPath(report, "%s\\7za.txt", archive->workFolder);
    platform::ProgramRun run;
    run.program = "7za";
    run.arguments = arguments;
    run.argumentCount = count;
    run.input = platform::ProgramInput::empty;
    run.timeLimit = seconds * 1000;
    // Its report goes into the manifest; the console gets the packer's own lines.
    run.outputFile = captured ? report : nullptr;
    platform::RunOutcome outcome = platform::runProgram(run, exitCode);
    manifestArchiverRun(arguments, count,
                        outcome == platform::RunOutcome::finished ? int64_t{*exitCode} : -1);
    if (captured) {
        keepArchiverReport(report, outcome != platform::RunOutcome::finished || *exitCode != 0);
        platform::deleteFile(report);
    }
    switch (outcome) {
        case platform::RunOutcome::notStarted:
            setFailure(archive, "o arquivador 7za n\xE3o foi encontrado");
            return false;
        case platform::RunOutcome::timedOut:
            formatText(archive->archiverFailure, sizeof archive->archiverFailure,
                       "o 7za n\xE3o terminou em %u s e foi interrompido", seconds);
            return false;
        case platform::RunOutcome::finished:
            break;
    }
    return true;
}

// The archive's path as the archiver takes it. False when it does not fit.
bool archiveArgument(const ArchiveNames& names, char* archive, char* argument, uint32_t size) {
    char absolute[pathCapacity];
    return formatPath(archive, "%s.zip", names.archiveBase) && absolutePath(archive, absolute) &&
           platform::nativePath(absolute, argument, size);
}

}  // namespace

uint32_t archiverTimeLimitSeconds(uint64_t bytesToRead) {
    if (const char* setting = std::getenv("ZVZIPLOG_ARCHIVER_TIMEOUT")) {
        long seconds = std::strtol(setting, nullptr, 10);
        if (seconds > 0 && seconds < 4000000) return static_cast<uint32_t>(seconds);
    }
    uint64_t seconds = floorSeconds + bytesToRead / bytesPerSecond;
    // The platform counts the limit in milliseconds of 32 bits.
    return seconds < 4000000 ? static_cast<uint32_t>(seconds) : 4000000;
}

bool runArchiver(ArchiveNames* archiveNames, const char* path, uint64_t* bytesAdded) {
    char archive[pathCapacity];
    char pathAbsolute[pathCapacity];
    char archiveText[pathCapacity * 4];
    char pathText[pathCapacity * 4];
    archiveNames->archiverFailure[0] = '\0';
    // Absolute paths, -spd (no wildcards in names) and "--" (no switches after
    // it): nothing in a folder name can change what the archiver does.
    if (!archiveArgument(*archiveNames, archive, archiveText, sizeof archiveText) ||
        !absolutePath(path, pathAbsolute) ||
        !platform::nativePath(pathAbsolute, pathText, sizeof pathText)) {
        setFailure(archiveNames, "caminho longo demais");
        return false;
    }
    const char* arguments[] = {"a", "-ssw", "-spd", "--", archiveText, pathText};
    uint32_t exitCode = 0;
    // An archive that exists is read and written anew along with what is
    // added, which may not compress: the disk must hold both.
    *bytesAdded = bytesBelow(path);
    const uint64_t bytesToRead = *bytesAdded + bytesBelow(archive);
    const bool existed = platform::fileAttributes(archive) != platform::invalidFileAttributes;
    if (!roomForArchive(archiveNames, bytesToRead)) return false;
    if (!startArchiver(arguments, 6, bytesToRead, &exitCode, archiveNames)) return false;
    if (exitCode >= 2 && !roomForArchive(archiveNames, bytesToRead)) {
        // Its space ran out: a partial archive of this run only keeps the disk full.
        if (!existed) platform::deleteFile(archive);
        return false;
    }
    if (exitCode >= 2) {
        formatText(archiveNames->archiverFailure, sizeof archiveNames->archiverFailure,
                   "o 7za terminou com o erro %u", exitCode);
        return false;
    }
    // Whatever the exit code says, an archive that is not there holds nothing:
    // the folders must not be deleted on the archiver's word alone.
    uint32_t made = platform::fileAttributes(archive);
    if (made == platform::invalidFileAttributes || (made & platform::fileAttributeDirectory)) {
        setFailure(archiveNames, "o 7za n\xE3o criou o arquivo");
        return false;
    }
    return true;
}

bool testArchive(ArchiveNames* archiveNames) {
    char archive[pathCapacity];
    char archiveText[pathCapacity * 4];
    archiveNames->archiverFailure[0] = '\0';
    if (!archiveArgument(*archiveNames, archive, archiveText, sizeof archiveText)) return false;
    const char* arguments[] = {"t", testPassword, "--", archiveText};
    uint32_t exitCode = 0;
    if (!startArchiver(arguments, 4, bytesBelow(archive), &exitCode, archiveNames)) return false;
    if (exitCode == 0) return true;
    formatText(archiveNames->archiverFailure, sizeof archiveNames->archiverFailure,
               "o 7za terminou com o erro %u", exitCode);
    return false;
}

void deleteArchive(const char* base) {
    char archive[pathCapacity];
    if (formatPath(archive, "%s.zip", base)) platform::deleteFile(archive);
}

void reportArchiveChecksum(const ArchiveNames& names) {
    char archive[pathCapacity];
    char digest[platform::sha256TextSize];
    char line[pathCapacity + 64];
    platform::FindData found;
    if (!formatPath(archive, "%s.zip", names.archiveBase)) return;
    platform::SearchHandle search = platform::findFirstFile(archive, &found);
    if (search == platform::invalidSearch) return;
    platform::findClose(search);
    std::snprintf(line, sizeof line, "Arquivo %s.zip: %llu bytes\n", names.archiveName,
                  static_cast<unsigned long long>(found.size));
    platform::consoleWrite(line);
    if (platform::fileSha256(archive, digest))
        formatText(line, sizeof line, "SHA-256: %s\n", digest);
    else
        formatText(line, sizeof line, "SHA-256: nao calculado (erro %u)\n", platform::lastError());
    platform::consoleWrite(line);
}

bool makeWorkFolder(ArchiveNames* archive, const char* desktop) {
    for (int number = 0; number < 100; ++number) {
        bool named = number == 0
                         ? formatPath(archive->workFolder, "%s\\ZVZipLog.tmp", desktop)
                         : formatPath(archive->workFolder, "%s\\ZVZipLog.tmp%d", desktop, number);
        if (named && platform::createDirectory(archive->workFolder)) return true;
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

ArchiveObstacle archiveObstacle(const char* archiveBase) {
    char archive[pathCapacity];
    if (!formatPath(archive, "%s.zip", archiveBase)) return ArchiveObstacle::none;
    uint32_t attributes = platform::fileAttributes(archive);
    if (attributes == platform::invalidFileAttributes) return ArchiveObstacle::none;
    if (attributes & platform::fileAttributeDirectory) return ArchiveObstacle::folder;
    if (attributes & platform::fileAttributeReadOnly) return ArchiveObstacle::readOnly;
    std::vector<ZipEntry> entries;
    return readZipDirectory(archive, &entries) ? ArchiveObstacle::none : ArchiveObstacle::damaged;
}
