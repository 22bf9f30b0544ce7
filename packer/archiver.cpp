#include "packer/archiver.h"

#include <algorithm>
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
#include "packer/progress_line.h"
#include "platform/platform.h"

namespace {

// The test reads the whole archive: a whole minute for the archiver to start
// and finish its bookkeeping, then 0.25 MB a second, what a slow disk of an
// old shop machine reads while the archiver decompresses.
constexpr uint32_t floorSeconds = 60;
constexpr uint64_t testBytesPerSecond = 256 * 1024;
// Adding has no limit by size: it writes as much as it reads, at whatever
// pace the disk allows. It has stalled once neither its report nor the
// archive it writes changed size for this long. Its report grows with each
// percent read (-bsp1) and its archive by 2 MB at a time (p7zip 16.02): three
// minutes hold a percent of 4.5 GB, or 2 MB of logs compressed 20 to 1, read
// at 0.25 MB/s, and still end an archiver that hangs within minutes.
constexpr uint32_t stallSeconds = 180;
// The platform counts limits in milliseconds of 32 bits.
constexpr uint32_t mostSeconds = 3999999;
const char* const timeoutVariable = "ZVZIPLOG_ARCHIVER_TIMEOUT";
// The test run never waits for a password: a wrong one fails it instead.
const char* const testPassword = "-pZVZipLog";

}  // namespace

uint64_t bytesBelow(const char* path) {
    platform::FileInfo info;
    if (!platform::fileInfo(path, &info)) return 0;
    // A link, to a file or a folder, counts nothing: it is not followed.
    if (!(info.attributes & platform::fileAttributeDirectory)) return info.size;
    if (info.attributes & platform::fileAttributeReparsePoint) return 0;
    char pattern[pathCapacity];
    if (!formatPath(pattern, "%s\\*", path)) return 0;
    platform::FindData found;
    platform::UniqueSearch search(pattern, &found);
    if (!search) return 0;
    uint64_t total = 0;
    do {
        char child[pathCapacity];
        if (isDotEntry(found.name) || (found.attributes & platform::fileAttributeReparsePoint))
            continue;
        if (!(found.attributes & platform::fileAttributeDirectory))
            total += found.size;
        else if (formatPath(child, "%s\\%s", path, found.name))
            total += bytesBelow(child);
    } while (search.next(&found));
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
    if (text.empty() || !platform::wideFromCodePage(platform::CodePage::utf8, text.data(),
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

// The report as a console shows it at the end: the progress that the
// archiver draws and rubs out with backspaces is gone.
std::string withoutProgress(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != '\b')
            out += c;
        else if (!out.empty() && out.back() != '\n')
            out.pop_back();
    }
    return out;
}

// The archiver's report, read back into the manifest; shown too when the
// archiver failed or warned, so that its errors reach the user.
void keepArchiverReport(const char* report, bool show, Manifest* manifest) {
    std::FILE* stream = platform::openStream(report, "rb");
    if (!stream) return;
    std::string text;
    char buffer[4096];
    size_t count;
    // The report of a failed run is short; a bound keeps a flood out of memory.
    while ((count = std::fread(buffer, 1, sizeof buffer, stream)) > 0 && text.size() < (1u << 20))
        text.append(buffer, count);
    std::fclose(stream);
    text = withoutProgress(text);
    manifest->archiverOutput(windows1252(text).c_str());
    if (show && !text.empty()) platform::consoleWriteError(text.c_str());
}

// How an archiver run is limited: by time (the test), or by the progress
// that its report and the file it writes show (adding). 0: no such limit.
struct ArchiverLimits {
    uint32_t timeSeconds;
    uint32_t stallSeconds;
    const char* const* written;  // the files it may write
    int writtenCount;
    const char* label = nullptr;  // what it adds or tests, for its progress line
    const char* doing = "compactado";
};

// The last percent the archiver's report shows (-bsp1 writes one as it
// reads); -1 while it shows none.
int lastPercent(const char* report) {
    std::FILE* stream = platform::openStream(report, "rb");
    if (!stream) return -1;
    // Read through, keeping the last bytes: the report is small, and XP's
    // runtime is left the functions the kit may import.
    char tail[256];
    size_t count = 0;
    char piece[4096];
    for (size_t got; (got = std::fread(piece, 1, sizeof piece, stream)) > 0;) {
        const size_t kept = got >= sizeof tail ? 0 : std::min(count, sizeof tail - got);
        std::memmove(tail, tail + count - kept, kept);
        const size_t taken = std::min(got, sizeof tail);
        std::memcpy(tail + kept, piece + got - taken, taken);
        count = kept + taken;
    }
    std::fclose(stream);
    for (size_t at = count; at-- > 1;) {
        if (tail[at] != '%' || tail[at - 1] < '0' || tail[at - 1] > '9') continue;
        int percent = 0;
        for (size_t digit = at, scale = 1; digit-- > 0 && tail[digit] >= '0' && tail[digit] <= '9';
             scale *= 10)
            percent += static_cast<int>(scale) * (tail[digit] - '0');
        return percent <= 100 ? percent : -1;
    }
    return -1;
}

// The run's progress line: what it adds or tests, and its percent.
struct ArchiverProgress {
    const char* report;
    const char* label;
    const char* doing;
    ProgressLine line;
};
void showArchiverProgress(void* context) {
    ArchiverProgress& progress = *static_cast<ArchiverProgress*>(context);
    const int percent = lastPercent(progress.report);
    if (percent < 0) return;
    char text[pathCapacity + 48];
    formatText(text, sizeof text, "  %s: %d%% %s", progress.label, percent, progress.doing);
    progress.line.show(text);
}

// Runs the archiver with the arguments, entered in the manifest, within the
// limits. False, with the reason for the box, when it could not start or was
// ended; *exitCode is its exit code otherwise.
bool startArchiver(const char* const* arguments, int count, const ArchiverLimits& limits,
                   uint32_t* exitCode, ArchiveNames* archive, Manifest* manifest) {
    char report[pathCapacity];
    const bool captured =
        archive->workFolder[0] && formatPath(report, "%s\\7za.txt", archive->workFolder);
    platform::ProgramRun run;
    run.program = "7za";
    run.arguments = arguments;
    run.argumentCount = count;
    run.input = platform::ProgramInput::empty;
    run.timeLimit = limits.timeSeconds ? limits.timeSeconds * 1000 : platform::noTimeLimit;
    run.stallLimit = limits.stallSeconds ? limits.stallSeconds * 1000 : platform::noTimeLimit;
    run.watchedFiles = limits.written;
    run.watchedFileCount = limits.writtenCount;
    // Its report goes into the manifest; the console gets the packer's own lines.
    run.outputFile = captured ? report : nullptr;
    ArchiverProgress progress = {report, limits.label, limits.doing, {}};
    if (captured && limits.label) {
        run.progress = showArchiverProgress;
        run.progressContext = &progress;
    }
    platform::RunOutcome outcome = platform::runProgram(run, exitCode);
    progress.line.end();
    // Why it could not be waited for, before the report's handling sets another error.
    const uint32_t runError = platform::lastError();
    manifest->archiverRun(arguments, count,
                          outcome == platform::RunOutcome::finished ? int64_t{*exitCode} : -1);
    if (captured) {
        keepArchiverReport(report, outcome != platform::RunOutcome::finished || *exitCode != 0,
                           manifest);
        platform::deleteFile(report);
    }
    switch (outcome) {
        case platform::RunOutcome::notStarted:
            setFailure(archive, "o arquivador 7za n\xE3o foi encontrado");
            return false;
        case platform::RunOutcome::lostTrack:
            formatText(
                archive->archiverFailure, sizeof archive->archiverFailure,
                "o 7za foi iniciado, mas n\xE3o foi poss\xEDvel acompanhar o seu fim (erro %u)",
                runError);
            return false;
        case platform::RunOutcome::timedOut:
            formatText(archive->archiverFailure, sizeof archive->archiverFailure,
                       "o 7za n\xE3o terminou em %u s e foi interrompido", limits.timeSeconds);
            return false;
        case platform::RunOutcome::stalled:
            formatText(archive->archiverFailure, sizeof archive->archiverFailure,
                       "o 7za ficou %u s sem progresso e foi interrompido", limits.stallSeconds);
            return false;
        case platform::RunOutcome::finished:
            break;
    }
    return true;
}

// Who left the archiver's temporary file of the archive.
enum class LeftBy { earlierRun, thisRun };

// The names the archiver writes an archive it updates into:
// <archive>.zip.tmp, or .tmp1 and on when the one before cannot be deleted
// (the archiver never writes over one). Those that fit.
constexpr int temporaryNameCount = 10;
struct TemporaryNames {
    char paths[temporaryNameCount][pathCapacity];
    const char* watched[temporaryNameCount];
    int count = 0;
};
void nameTemporaries(const ArchiveNames& names, TemporaryNames* temporaries) {
    temporaries->count = 0;
    for (int number = 0; number < temporaryNameCount; ++number) {
        char* path = temporaries->paths[temporaries->count];
        const bool named = number == 0
                               ? formatPath(path, "%s.zip.tmp", names.archiveBase)
                               : formatPath(path, "%s.zip.tmp%d", names.archiveBase, number);
        if (!named) break;
        temporaries->watched[temporaries->count++] = path;
    }
}

// Deletes a temporary file of the archiver's, when one was left: nothing else
// ever removes it.
void removeTemporary(ArchiveNames* names, const char* temporary, LeftBy by) {
    char line[pathCapacity + 96];
    if (!isOrdinaryFile(temporary) || !platform::deleteFile(temporary)) return;
    formatText(line, sizeof line, "Apagado o arquivo temporario %s deixado pelo 7za %s.\n",
               nameAfterLastSeparator(temporary),
               by == LeftBy::earlierRun ? "em uma execucao anterior" : "nesta execucao");
    platform::consoleWrite(line);
    if (by == LeftBy::thisRun) names->temporaryRemoved = true;
}

// Those an earlier run's archiver left.
void removeEarlierTemporaries(ArchiveNames* names) {
    TemporaryNames temporaries;
    nameTemporaries(*names, &temporaries);
    for (int i = 0; i < temporaries.count; ++i)
        removeTemporary(names, temporaries.paths[i], LeftBy::earlierRun);
}

// The archive's path as the archiver takes it. False when it does not fit.
bool archiveArgument(const ArchiveNames& names, char* archive, char* argument, uint32_t size) {
    char absolute[pathCapacity];
    return formatPath(archive, "%s.zip", names.archiveBase) && absolutePath(archive, absolute) &&
           platform::nativePath(absolute, argument, size);
}

// Whether the file opens for reading as the archiver's test and the
// read-back open it: false with the last error set when it does not.
bool readable(const char* path) {
    platform::UniqueFile file(platform::createFile(path, platform::genericRead, platform::shareRead,
                                                   platform::openExisting, 0));
    return file.valid();
}

// The archiver's test of the file at path. Another program's hold on it
// (looked at before the test, and again after a test that failed) is waited
// out; one that outlasts the waits is said, with the file's name.
bool testFile(ArchiveNames* names, const char* path, Manifest* manifest) {
    char absolute[pathCapacity];
    char text[pathCapacity * 4];
    if (!absolutePath(path, absolute) || !platform::nativePath(absolute, text, sizeof text)) {
        setFailure(names, "caminho longo demais");
        return false;
    }
    // -bsp1: its percent goes into its report, for the progress line.
    const char* arguments[] = {"t", "-bsp1", testPassword, "--", text};
    auto test = [&] {
        if (!readable(path) && isHeldError(platform::lastError())) return false;
        uint32_t exitCode = 0;
        const ArchiverLimits limits = {archiverTestSeconds(bytesBelow(path)), 0,        nullptr, 0,
                                       nameAfterLastSeparator(path),          "testado"};
        if (startArchiver(arguments, 5, limits, &exitCode, names, manifest) && exitCode == 0) {
            names->archiverFailure[0] = '\0';
            return true;
        }
        if (names->archiverFailure[0] == '\0')
            formatText(names->archiverFailure, sizeof names->archiverFailure,
                       "o 7za terminou com o erro %u", exitCode);
        // Held now: the test may have failed on the hold.
        if (!readable(path) && isHeldError(platform::lastError())) return false;
        platform::setLastError(platform::errorSuccess);
        return false;
    };
    if (retryWhileHeld(test, names->retrySleep)) return true;
    if (isHeldError(platform::lastError())) sayHeld(names, path, platform::lastError());
    return false;
}

// Puts the archiver's finished temporary file in place of the archive,
// waiting out a hold on either: a file held while it waits to be deleted
// still takes the name.
bool placeTemporary(const ArchiveNames& names, const char* archive, const char* temporary) {
    auto place = [&] {
        if (platform::fileAttributes(archive) != platform::invalidFileAttributes &&
            !platform::deleteFile(archive))
            return false;
        if (platform::moveFile(temporary, archive)) return true;
        const uint32_t error = platform::lastError();
        if (error == platform::errorAlreadyExists || error == platform::errorFileExists)
            platform::setLastError(platform::errorAccessDenied);
        return false;
    };
    return retryWhileHeld(place, names.retrySleep);
}

// The temporary file kept beside the archive under a free name,
// <archive>-novo.zip and on; its name is added to the failure.
void keepTemporaryBeside(ArchiveNames* names, const char* temporary) {
    char stem[pathCapacity];
    char beside[pathCapacity];
    char said[pathCapacity + 96];
    auto move = [&] { return platform::moveFile(temporary, beside); };
    if (!formatPath(stem, "%s-novo", names->archiveBase) ||
        !freeNumberedName(beside, stem, ".zip") || !retryWhileHeld(move, names->retrySleep)) {
        formatText(said, sizeof said, "; o arquivo novo ficou em %s", temporary);
    } else {
        formatText(said, sizeof said, "; o arquivo novo ficou em %s",
                   nameAfterLastSeparator(beside));
    }
    appendBounded(names->archiverFailure, sizeof names->archiverFailure, said);
}

}  // namespace

void sayHeld(ArchiveNames* names, const char* path, uint32_t error) {
    formatText(names->archiverFailure, sizeof names->archiverFailure,
               "o arquivo %s est\xE1 aberto por outro programa (erro %u) h\xE1 mais de 30 s",
               nameAfterLastSeparator(path), error);
}

TemporaryOutcome settleTemporary(ArchiveNames* names, Manifest* manifest) {
    char archive[pathCapacity];
    TemporaryNames temporaries;
    nameTemporaries(*names, &temporaries);
    // This run's is the last name taken: those before it could not be deleted.
    const char* temporary = nullptr;
    for (int i = 0; i < temporaries.count; ++i)
        if (isOrdinaryFile(temporaries.paths[i])) temporary = temporaries.paths[i];
    if (!temporary || !formatPath(archive, "%s.zip", names->archiveBase))
        return TemporaryOutcome::none;
    char why[sizeof names->archiverFailure];
    copyBounded(why, sizeof why, names->archiverFailure);
    // A finished one holds the archive and what this run added to it.
    if (testFile(names, temporary, manifest)) {
        if (placeTemporary(*names, archive, temporary)) {
            char line[pathCapacity + 160];
            formatText(line, sizeof line,
                       "O 7za nao pode substituir %s.zip (outro programa o mantinha aberto): o "
                       "arquivo novo foi verificado e posto no lugar.\n",
                       names->archiveName);
            platform::consoleWrite(line);
            names->archiverFailure[0] = '\0';
            return TemporaryOutcome::placed;
        }
        sayHeld(names, archive, platform::lastError());
    } else if (isOrdinaryFile(archive) && testFile(names, archive, manifest)) {
        // The archive it would have replaced is there and whole: it is all the bundle needs.
        copyBounded(names->archiverFailure, sizeof names->archiverFailure, why);
        removeTemporary(names, temporary, LeftBy::thisRun);
        return TemporaryOutcome::removed;
    } else {
        copyBounded(names->archiverFailure, sizeof names->archiverFailure, why);
    }
    keepTemporaryBeside(names, temporary);
    return TemporaryOutcome::keptBeside;
}

std::optional<uint32_t> archiverTimeoutSetting(const char* text) {
    if (!text || !*text) return std::nullopt;
    uint32_t seconds = 0;
    for (const char* digit = text; *digit; ++digit) {
        if (*digit < '0' || *digit > '9') return std::nullopt;
        seconds = seconds * 10 + static_cast<uint32_t>(*digit - '0');
        if (seconds > mostSeconds) return std::nullopt;
    }
    if (seconds == 0) return std::nullopt;
    return seconds;
}

uint32_t archiverStallSeconds() {
    return archiverTimeoutSetting(std::getenv(timeoutVariable)).value_or(stallSeconds);
}

uint32_t archiverTestSeconds(uint64_t archiveBytes) {
    if (std::optional<uint32_t> set = archiverTimeoutSetting(std::getenv(timeoutVariable)))
        return *set;
    const uint64_t seconds = floorSeconds + archiveBytes / testBytesPerSecond;
    return seconds < mostSeconds ? static_cast<uint32_t>(seconds) : mostSeconds;
}

void recordArchiverLimits(Manifest* manifest) {
    const char* setting = std::getenv(timeoutVariable);
    const std::optional<uint32_t> seconds = archiverTimeoutSetting(setting);
    char limits[128];
    if (seconds)
        formatText(limits, sizeof limits, "%s=%u: %u s sem progresso ao adicionar, %u s no teste",
                   timeoutVariable, *seconds, *seconds, *seconds);
    else
        formatText(limits, sizeof limits,
                   "%u s sem progresso ao adicionar, %u s + 4 s por MB no teste", stallSeconds,
                   floorSeconds);
    if (!setting || seconds) {
        manifest->archiverLimits(limits);
        return;
    }
    // A setting that sets nothing is said, so that a test does not pass on the defaults.
    char shown[40];
    char line[256];
    platform::ansiFromNative(setting, shown, sizeof shown);
    formatText(line, sizeof line,
               "Aviso: %s=\"%s\" ignorado (nao e um numero inteiro de segundos de 1 a %u); "
               "limites usados: %s.\n",
               timeoutVariable, shown, mostSeconds, limits);
    platform::consoleWrite(line);
    formatText(line, sizeof line, "%s=\"%s\" ignorado; %s", timeoutVariable, shown, limits);
    manifest->archiverLimits(line);
}

bool addCommand(ArchiveNames* names, const std::vector<const char*>& sources,
                ArchiverCommand* command) {
    char archive[pathCapacity];
    char text[pathCapacity * 4];
    // -bsp1: its progress goes into its report, whose growth shows it at work.
    // -mx1: Deflate's fastest level. On a package's mix of logs, history files
    // and exports it archived 500 MB 3.5 to 4.8 times as fast as the default
    // level, for an archive 14% larger (bench/archiver_settings.sh); the
    // archiving was most of a run's wait. The archiver's own thread count (one
    // a core) stays: fewer threads were only slower.
    command->arguments = {"a", "-bsp1", "-ssw", "-spd", "-mx1", "--"};
    command->sources = sources;
    // Absolute paths, -spd (no wildcards in names) and "--" (no switches, nor
    // list files, after it): nothing in a folder name can change what the
    // archiver does. Each source goes in under its own name at the root.
    bool formed = archiveArgument(*names, archive, text, sizeof text);
    if (formed) command->arguments.push_back(text);
    for (const char* source : sources) {
        char absolute[pathCapacity];
        formed = formed && absolutePath(source, absolute) &&
                 platform::nativePath(absolute, text, sizeof text);
        if (formed) command->arguments.push_back(text);
    }
    if (!formed) setFailure(names, "caminho longo demais");
    return formed;
}

std::vector<const char*> argumentsOf(const ArchiverCommand& command) {
    std::vector<const char*> arguments;
    for (const std::string& argument : command.arguments) arguments.push_back(argument.c_str());
    return arguments;
}

bool runArchiver(ArchiveNames* archiveNames, const ArchiverCommand& command, ArchiverAdd* added,
                 Manifest* manifest) {
    char archive[pathCapacity];
    archiveNames->archiverFailure[0] = '\0';
    archiveNames->temporaryRemoved = false;
    *added = ArchiverAdd{};
    if (!formatPath(archive, "%s.zip", archiveNames->archiveBase)) {
        setFailure(archiveNames, "caminho longo demais");
        return false;
    }
    // An archive that exists is read and written anew along with what is
    // added, which may not compress: the disk must hold both.
    for (const char* source : command.sources) {
        added->sourceBytes.push_back(bytesBelow(source));
        added->bytes += added->sourceBytes.back();
    }
    const uint64_t bytesToRead = added->bytes + bytesBelow(archive);
    const bool existed = platform::fileAttributes(archive) != platform::invalidFileAttributes;
    if (!roomForArchive(archiveNames, bytesToRead)) return false;
    removeEarlierTemporaries(archiveNames);
    // An archive it updates is written into its temporary file, then renamed;
    // a new one is written in place. The archive is never watched while the
    // archiver may delete it: a look at that moment would keep its name taken.
    TemporaryNames temporaries;
    nameTemporaries(*archiveNames, &temporaries);
    const char* const inPlace[] = {archive};
    char label[pathCapacity + 8];
    if (command.sources.size() == 1)
        copyBounded(label, sizeof label, nameAfterLastSeparator(command.sources[0]));
    else
        formatText(label, sizeof label, "%s.zip", archiveNames->archiveName);
    const ArchiverLimits limits = {0, archiverStallSeconds(),
                                   existed ? temporaries.watched : inPlace,
                                   existed ? temporaries.count : 1, label};
    const std::vector<const char*> arguments = argumentsOf(command);
    uint32_t exitCode = 0;
    const bool started = startArchiver(arguments.data(), static_cast<int>(arguments.size()), limits,
                                       &exitCode, archiveNames, manifest);
    // Its temporary file goes only when the archive it would replace is whole.
    if (existed && (!started || exitCode >= 2)) {
        const TemporaryOutcome settled = settleTemporary(archiveNames, manifest);
        if (settled == TemporaryOutcome::placed) {
            added->end = ArchiverEnd::warned;
            return true;
        }
        if (settled == TemporaryOutcome::keptBeside) return false;
    }
    if (!started) return false;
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
    if (exitCode != 0) added->end = ArchiverEnd::warned;
    // Whatever the exit code says, an archive that is not there holds nothing:
    // the folders must not be deleted on the archiver's word alone.
    uint32_t made = platform::fileAttributes(archive);
    if (made == platform::invalidFileAttributes || (made & platform::fileAttributeDirectory)) {
        setFailure(archiveNames, "o 7za n\xE3o criou o arquivo");
        return false;
    }
    return true;
}

bool testArchive(ArchiveNames* archiveNames, Manifest* manifest) {
    char archive[pathCapacity];
    archiveNames->archiverFailure[0] = '\0';
    if (!formatPath(archive, "%s.zip", archiveNames->archiveBase)) return false;
    return testFile(archiveNames, archive, manifest);
}

void deleteArchive(const char* base) {
    char archive[pathCapacity];
    if (formatPath(archive, "%s.zip", base)) platform::deleteFile(archive);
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
