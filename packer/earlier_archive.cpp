#include "packer/earlier_archive.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/bounded.h"
#include "common/formatter.h"
#include "common/manifest_records.h"
#include "common/masked_copy.h"
#include "common/masking_rules.h"
#include "common/paths.h"
#include "common/zip_directory.h"
#include "history/masked_files.h"
#include "packer/manifest.h"
#include "packer/progress_line.h"
#include "platform/platform.h"

namespace {

const char* const holdsCardsWhy = "contem numeros de cartao em claro";
const char* const notInBundleWhy = "nao faz parte deste pacote";
const char* const unreadableWhy =
    "tem entradas que o ZVZipLog nao consegue ler (cifradas ou danificadas); nao faz parte "
    "deste pacote";

bool archivePath(const ArchiveNames& names, char* path) {
    return formatPath(path, "%s.zip", names.archiveBase);
}

// The context points to the open scratch file's handle. A short write counts as a failure, so a
// cut-off entry is not scanned as if it were whole.
bool writeScratch(void* context, const char* data, size_t size) {
    platform::FileHandle file = *static_cast<platform::FileHandle*>(context);
    uint32_t written = 0;
    return platform::writeFile(file, data, static_cast<uint32_t>(size), &written) &&
           written == size;
}

// Only clean lets the archive be added to. The other two both set it aside and differ in the
// reason given.
enum class EntryVerdict { clean, holdsCards, unreadable };

EntryVerdict verdictOf(const CardMaskCounts& counts) {
    return counts.numbers + counts.tracks > 0 ? EntryVerdict::holdsCards : EntryVerdict::clean;
}

// An entry read through a copy filter of its way, in memory as it is
// inflated: the filter's held bytes begin the next piece, as in a copy.
struct FilteredScan {
    platform::CopyFilter filter;
    std::vector<char> buffer;
    size_t held = 0;
};

bool scanPiece(void* context, const char* data, size_t size) {
    FilteredScan& scan = *static_cast<FilteredScan*>(context);
    scan.buffer.resize(scan.held + size);
    std::memcpy(scan.buffer.data() + scan.held, data, size);
    const size_t total = scan.held + size;
    const size_t ready =
        scan.filter.pass(scan.filter.context, scan.buffer.data(), total, platform::CopyEnd::more);
    scan.held = total - ready;
    std::memmove(scan.buffer.data(), scan.buffer.data() + ready, scan.held);
    return true;
}

bool scanFiltered(platform::FileHandle archive, const ZipStoredEntry& entry,
                  const platform::CopyFilter& filter) {
    FilteredScan scan = {filter, {}, 0};
    if (readZipEntryData(archive, entry, scanPiece, &scan) != ZipDataError::none) return false;
    filter.pass(filter.context, scan.buffer.data(), scan.held, platform::CopyEnd::last);
    return true;
}

// The entry through the masker of its kind, as the packer copies such a
// file: whatever that masks was in clear. Text and exports are masked as
// they are inflated; a history file, which its masker reads by its records,
// is written out whole into the work folder first.
EntryVerdict scanEntry(platform::FileHandle archive, const ZipStoredEntry& entry,
                       const char* workFolder) {
    if (entry.name.empty() || entry.name.back() == '/') return EntryVerdict::clean;
    const MaskWay way = maskWayFor(entry.name.c_str());
    if (way == MaskWay::text) {
        CardMaskStream stream;
        if (!scanFiltered(archive, entry, textMaskFilter(&stream))) return EntryVerdict::unreadable;
        return verdictOf(stream.counts);
    }
    if (way == MaskWay::historyExport) {
        ExportMaskState state;
        if (!scanFiltered(archive, entry, exportMaskFilter(&state)))
            return EntryVerdict::unreadable;
        return verdictOf(state.counts);
    }
    char raw[pathCapacity];
    char masked[pathCapacity];
    // Names of the run's own: an entry may be named like the saved copy.
    if (!formatPath(raw, "%s\\entrada.tmp", workFolder) ||
        !formatPath(masked, "%s\\mascarado.tmp", workFolder))
        return EntryVerdict::unreadable;
    platform::UniqueFile file(platform::createFile(raw, platform::genericWrite, platform::shareNone,
                                                   platform::createAlways, 0));
    if (!file) return EntryVerdict::unreadable;
    platform::FileHandle scratch = file.get();
    const ZipDataError error = readZipEntryData(archive, entry, writeScratch, &scratch);
    // Closed before the masker reads it: it was opened without sharing.
    file.close();
    MaskedCopy copy;
    const bool copied = error == ZipDataError::none && copyFileMaskedAs(way, raw, masked, &copy);
    platform::deleteFile(raw);
    platform::deleteFile(masked);
    if (!copied) return EntryVerdict::unreadable;
    return verdictOf(copy.counts);
}

// The most of an older archive's manifest the run reads, as the desk's reader.
constexpr uint64_t earlierManifestMostBytes = 256ull << 20;

bool collectManifest(void* context, const char* data, size_t size) {
    std::string& text = *static_cast<std::string*>(context);
    if (text.size() + size > earlierManifestMostBytes) return false;
    text.append(data, size);
    return true;
}

// What the older archive's own manifest says of the kit that made it.
ManifestKit kitOfArchive(platform::FileHandle archive, const std::vector<ZipStoredEntry>& entries) {
    for (const ZipStoredEntry& entry : entries) {
        if (entry.name != manifestName) continue;
        std::string text;
        ManifestReading reading;
        if (readZipEntryData(archive, entry, collectManifest, &text) != ZipDataError::none ||
            !readManifestText(text.data(), text.size(), &reading))
            break;
        return kitOfManifest(reading);
    }
    return ManifestKit{};
}

struct ArchiveVerdict {
    EntryVerdict verdict = EntryVerdict::clean;
    ManifestKit kit;  // read when it holds a card number
};

// The first entry that keeps the archive out of the bundle decides. Its
// progress line counts the entries read (name: the archive's, for the line).
ArchiveVerdict scanArchive(const char* path, const char* workFolder, const char* name,
                           std::vector<ZipEntry>* listed) {
    std::vector<ZipStoredEntry> entries;
    if (!readZipStoredEntries(path, &entries)) return {EntryVerdict::unreadable, {}};
    *listed = entriesAsText(entries);
    platform::UniqueFile archive(platform::createFile(
        path, platform::genericRead, platform::shareRead, platform::openExisting, 0));
    if (!archive) return {EntryVerdict::unreadable, {}};
    ArchiveVerdict verdict;
    ProgressLine line;
    for (size_t read = 0; read < entries.size(); ++read) {
        char text[pathCapacity + 64];
        std::snprintf(text, sizeof text, "  Lendo %s.zip: entrada %zu de %zu", name, read + 1,
                      entries.size());
        line.show(text);
        verdict.verdict = scanEntry(archive.get(), entries[read], workFolder);
        if (verdict.verdict != EntryVerdict::clean) break;
    }
    line.end();
    if (verdict.verdict == EntryVerdict::holdsCards)
        verdict.kit = kitOfArchive(archive.get(), entries);
    return verdict;
}

// Why the archive is not part of the bundle, for the console and the manifest.
// A kit of older masking rules is named: its packer need not have failed.
std::string setAsideWhy(const ArchiveVerdict& verdict) {
    if (verdict.verdict != EntryVerdict::holdsCards) return unreadableWhy;
    std::string why = holdsCardsWhy;
    if (verdict.kit.rules == MaskingRulesAge::older)
        return why + "; " + olderRulesNote(verdict.kit) + ", " + notInBundleWhy;
    return why + "; " + notInBundleWhy;
}

// The first free name of <archiveBase>-anterior.zip, -anterior2.zip, ...
// 0, or why there is none: the names do not fit (206), or all are taken (183).
uint32_t setAsideName(const ArchiveNames& names, char* path) {
    // The stem is kept apart from the full path because the numbered names put their number
    // between it and ".zip".
    char stem[pathCapacity];
    if (!formatPath(stem, "%s-anterior", names.archiveBase) || !formatPath(path, "%s.zip", stem))
        return platform::errorFilenameTooLong;
    return freeNumberedName(path, stem, ".zip") ? 0u : uint32_t{platform::errorAlreadyExists};
}

bool setAside(PackerRun* run, const ArchiveVerdict& verdict) {
    char archive[pathCapacity];
    EarlierArchive& earlier = run->earlier;
    uint32_t error = archivePath(run->archive, archive)
                         ? setAsideName(run->archive, earlier.setAsidePath)
                         : platform::errorFilenameTooLong;
    if (error == 0 && !platform::moveFile(archive, earlier.setAsidePath))
        error = platform::lastError();
    if (error != 0) {
        formatText(run->failureMessage, sizeof run->failureMessage,
                   "O arquivo %s.zip no Desktop ( \xC1rea de Trabalho ) %s e n\xE3o p\xF4"
                   "de ser "
                   "renomeado (erro %u): renomeie-o ou mova-o e execute de novo.",
                   run->archive.archiveName,
                   verdict.verdict == EntryVerdict::holdsCards
                       ? "cont\xE9m n\xFAmeros de cart\xE3o em claro"
                       : "tem entradas que n\xE3o podem ser lidas",
                   error);
        earlier.setAsidePath[0] = '\0';
        return false;
    }
    earlier.state = EarlierArchiveState::setAside;
    platform::deleteFile(earlier.savedCopy);
    earlier.savedCopy[0] = '\0';
    const std::string why = setAsideWhy(verdict);
    run->manifest.earlierSetAside(nameAfterLastSeparator(earlier.setAsidePath), why.c_str());
    char line[pathCapacity * 3];
    std::snprintf(line, sizeof line,
                  "O arquivo %s.zip que ja existia no Desktop %s: foi renomeado para %s, sem "
                  "alteracao, e um novo arquivo sera criado.\n",
                  run->archive.archiveName, why.c_str(),
                  nameAfterLastSeparator(earlier.setAsidePath));
    platform::consoleWrite(line);
    return true;
}

// The older archive's copy as it goes, for its progress line.
struct CopyProgress {
    const char* name;  // the archive's
    uint64_t total;
    uint64_t copied;
    ProgressLine line;
};

size_t countCopied(void* context, char*, size_t size, platform::CopyEnd) {
    CopyProgress& progress = *static_cast<CopyProgress*>(context);
    progress.copied += size;
    char text[pathCapacity + 64];
    std::snprintf(text, sizeof text, "  Guardando %s.zip: %llu de %llu MB", progress.name,
                  static_cast<unsigned long long>(progress.copied >> 20),
                  static_cast<unsigned long long>((progress.total + (1 << 20) - 1) >> 20));
    progress.line.show(text);
    return size;  // the bytes pass unchanged
}

// The copy of archive to copy, byte for byte, with a progress line: a large
// archive on a slow disk takes its time. False with the last error set.
bool copyShowingProgress(const char* archive, const char* copy, const char* name, uint64_t total) {
    CopyProgress progress = {name, total, 0, {}};
    uint64_t written = 0;
    const bool copied =
        platform::copyFileThrough(archive, copy, {&progress, countCopied, 0}, &written);
    const uint32_t error = platform::lastError();
    progress.line.end();
    platform::setLastError(error);
    return copied;
}

// Puts path back as the archive; false when it could not.
bool putBack(const char* archive, const char* path) {
    // An archive the run has written in the meantime must go first to free the name. If it cannot
    // be deleted, path is left where it is and nothing is lost.
    if (platform::fileAttributes(archive) != platform::invalidFileAttributes &&
        !platform::deleteFile(archive))
        return false;
    return platform::moveFile(path, archive);
}

}  // namespace

// The room is the saved copy plus the scratch files of the scan. Entries are scanned one at a
// time, each with a raw and a masked file, so twice the largest is enough: a 100 MB archive whose
// largest entry unpacks to 400 MB needs 900 MB. Without an ordinary file of that name it is 0.
uint64_t earlierArchiveRoom(const ArchiveNames& names) {
    char archive[pathCapacity];
    if (!archivePath(names, archive) || !isOrdinaryFile(archive)) return 0;
    uint64_t size = 0;
    if (platform::UniqueFile file{platform::createFile(
            archive, platform::genericRead, platform::shareRead, platform::openExisting, 0)})
        platform::fileSizeEx(file.get(), &size);
    std::vector<ZipStoredEntry> entries;
    uint64_t largest = 0;
    if (readZipStoredEntries(archive, &entries))
        for (const ZipStoredEntry& entry : entries)
            largest = entry.size > largest ? entry.size : largest;
    return size + 2 * largest;
}

bool saveEarlierArchive(PackerRun* run, EarlierUse use) {
    char archive[pathCapacity];
    EarlierArchive& earlier = run->earlier;
    if (!archivePath(run->archive, archive) || !isOrdinaryFile(archive)) return true;
    // Its copy and scan take as long as a copy of its bytes, and more.
    platform::FileInfo info;
    const uint64_t size = platform::fileInfo(archive, &info) ? info.size : 0;
    char line[pathCapacity + 96];
    std::snprintf(line, sizeof line, "Guardando e lendo o arquivo anterior %s.zip (%llu MB)...\n",
                  run->archive.archiveName,
                  static_cast<unsigned long long>((size + (1 << 20) - 1) >> 20));
    platform::consoleWrite(line);
    if (!formatPath(earlier.savedCopy, "%s\\anterior.zip", run->archive.workFolder) ||
        !copyShowingProgress(archive, earlier.savedCopy, run->archive.archiveName, size)) {
        const uint32_t error = platform::lastError();
        platform::deleteFile(earlier.savedCopy);
        earlier.savedCopy[0] = '\0';
        formatText(run->failureMessage, sizeof run->failureMessage,
                   "N\xE3o foi possivel guardar uma c\xF3pia de %s.zip (erro %u): nada foi "
                   "alterado. Verifique o espa\xE7o livre no disco e execute de novo.",
                   run->archive.archiveName, error);
        return false;
    }
    earlier.state = EarlierArchiveState::kept;
    // An archive the run replaces never joins the bundle: only its copy matters.
    if (use == EarlierUse::replaced) return true;
    const ArchiveVerdict verdict = scanArchive(earlier.savedCopy, run->archive.workFolder,
                                               run->archive.archiveName, &earlier.entries);
    return verdict.verdict == EntryVerdict::clean || setAside(run, verdict);
}

bool addingToEarlierArchive(const PackerRun& run) {
    return run.earlier.state == EarlierArchiveState::kept;
}

// Meant for a failed run: puts the earlier archive back and adds the outcome to failureMessage.
// The state tells which file is the source, the saved copy for kept and the renamed original for
// setAside.
void restoreEarlierArchive(PackerRun* run) {
    EarlierArchive& earlier = run->earlier;
    char archive[pathCapacity];
    if (earlier.state == EarlierArchiveState::none || !archivePath(run->archive, archive)) return;
    const char* from =
        earlier.state == EarlierArchiveState::kept ? earlier.savedCopy : earlier.setAsidePath;
    char said[pathCapacity * 2];
    char elsewhere[pathCapacity];
    if (putBack(archive, from)) {
        formatText(said, sizeof said, " O arquivo anterior %s.zip ficou como estava.",
                   run->archive.archiveName);
    } else {
        // Kept for the message, since the attempts to move the copy elsewhere may change the last
        // error.
        const uint32_t error = platform::lastError();
        // The copy must not go with the work folder: it is all that is left.
        if (earlier.state == EarlierArchiveState::kept &&
            (setAsideName(run->archive, elsewhere) != 0 || !platform::moveFile(from, elsewhere)))
            elsewhere[0] = '\0';
        // Names the place where the file really is: the new name if the copy could be moved out of
        // the work folder, otherwise its source.
        formatText(said, sizeof said,
                   " N\xE3o foi possivel repor o arquivo anterior %s.zip (erro %u): ele est\xE1 "
                   "em %s.",
                   run->archive.archiveName, error,
                   earlier.state == EarlierArchiveState::kept && elsewhere[0] ? elsewhere : from);
    }
    // Both texts begin with a space because they follow a message that is already there.
    appendBounded(run->failureMessage, sizeof run->failureMessage, said);
    // A second call then returns at once and adds no second sentence.
    earlier.state = EarlierArchiveState::none;
}
