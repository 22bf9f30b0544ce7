#include "packer/manifest.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "common/bounded.h"
#include "common/clock.h"
#include "common/error_words.h"
#include "common/formatter.h"
#include "common/manifest_records.h"
#include "platform/platform.h"

namespace {

// Keeps the table's shape whatever a name or argument holds.
std::string field(const char* text) {
    // A null text becomes an empty column.
    std::string out = text ? text : "";
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return out;
}

// A text of the system's own as the manifest's Windows-1252: on Linux the
// archiver's paths and the prefix are UTF-8.
std::string ansiField(const char* native) {
    // One byte more than the source is enough: Windows-1252 takes one byte a character, so text
    // from UTF-8 can shrink but not grow.
    std::string text(std::strlen(native) + 1, '\0');
    platform::ansiFromNative(native, text.data(), static_cast<uint32_t>(text.size()));
    // Drops the unused tail. "ação" is 6 bytes in UTF-8 and 4 in Windows-1252, and the leftover
    // zero bytes would otherwise end up in the table.
    text.resize(std::strlen(text.c_str()));
    return field(text.c_str());
}

std::string dateText(int64_t seconds) {
    std::tm local = localCalendar(static_cast<std::time_t>(seconds));
    char text[80];
    // tm counts months from 0 and years from 1900, so 18/11/2016 arrives as tm_mon 10 and tm_year
    // 116.
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", local.tm_mday,
                  local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec);
    return text;
}

std::string number(uint64_t value) {
    // The largest 64-bit value has 20 digits, which fits with its terminator.
    char text[24];
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
    return text;
}

std::string reasonText(Omission reason, uint32_t error) {
    switch (reason) {
        case Omission::locked:
            return "bloqueado por outro programa";
        case Omission::accessDenied:
            return "acesso negado";
        case Omission::pathTooLong:
            return "caminho longo demais";
        case Omission::notOrdinary:
            return "nao e um arquivo comum";
        case Omission::folderMissing:
            return "pasta nao encontrada";
        case Omission::tooLarge:
            return "grande demais para o sistema de arquivos do Desktop";
        case Omission::nameNotInCodePage:
            return "nome com caractere que a pagina de codigo do Windows nao representa";
        case Omission::copyFailed:
            break;
    }
    return "falha na copia: " + errorWords(error);
}

// The separator check keeps sibling folders apart: "C:\T\Loja1" contains "C:\T\Loja1\a.txt" but
// not "C:\T\Loja10\a.txt", nor itself. The comparison is case-sensitive, so both paths must be
// spelled alike.
bool startsWithFolder(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '\\';
}

// The system the run was on: Wine with its version and prefix, or the
// Windows version as BenchMark gives it.
std::string systemText() {
    platform::WineHost wine;
    if (platform::wineHost(&wine)) {
        std::string text = "Wine ";
        text += wine.version[0] ? wine.version : "(versao desconhecida)";
        if (wine.prefix[0]) text += ", prefixo " + ansiField(wine.prefix);
        return text;
    }
    platform::OsVersion version{};
    if (!platform::osVersion(&version))
        return "desconhecido (erro " + number(platform::lastError()) + ")";
    // The fixed words and four numbers of up to ten digits take at most 54 characters, which
    // leaves room for the whole extra text and the terminator.
    char text[64 + sizeof version.extra];
    std::snprintf(text, sizeof text, "WINDOWS %u v%u.%u b%u %s",
                  static_cast<unsigned>(version.platformId), static_cast<unsigned>(version.major),
                  static_cast<unsigned>(version.minor), static_cast<unsigned>(version.build),
                  version.extra);
    // An empty extra text leaves the format's last space behind, which is trimmed below.
    std::string described = text;
    while (!described.empty() && described.back() == ' ') described.pop_back();
    return described;
}

}  // namespace

void Manifest::runLine(const char* name, const std::string& value) {
    // The name goes into the path field with isPath false, so write prints it as it stands instead
    // of forming an archive entry from it.
    lines_.push_back({ManifestKind::run, name, false, "", "", "", field(value.c_str()), ""});
}

// The archive entry of a path: below a package folder, that folder's name and
// the rest; anything else goes to the archive's root under its own name. Zip
// entries separate with "/".
std::string Manifest::entryOf(const std::string& path) const {
    std::string entry;
    // The first matching root in order of registration wins. With root "C:\T\Loja1", the path
    // "C:\T\Loja1\log\a.txt" gives "Loja1/log/a.txt"; with no matching root, "C:\T\x.txt" gives
    // "x.txt".
    for (const std::string& root : roots_) {
        if (!startsWithFolder(path, root)) continue;
        size_t cut = root.find_last_of('\\');
        // The cut found in root also holds for path, because path begins with root. Cutting after
        // the root's last backslash keeps the package folder's own name.
        entry = path.substr(cut == std::string::npos ? 0 : cut + 1);
        break;
    }
    if (entry.empty()) {
        size_t cut = path.find_last_of('\\');
        entry = cut == std::string::npos ? path : path.substr(cut + 1);
    }
    for (char& c : entry)
        if (c == '\\') c = '/';
    return entry;
}

// Whether this run adds an entry of the same name as an earlier one: a file it
// took, an export, a folder above one of them, or the manifest itself.
bool Manifest::replacedByThisRun(const std::string& earlier) const {
    // The manifest has no row of its own in lines_, so its name is tested separately.
    if (earlier == manifestName) return true;
    // A folder entry is known by its closing "/". That slash also makes the prefix test below
    // exact: "Loja1/log/" matches "Loja1/log/a.txt" but not "Loja1/log2/a.txt".
    bool folder = !earlier.empty() && earlier.back() == '/';
    for (const Line& line : lines_) {
        // Only these two kinds add an entry; a masked row has a path too, but it describes a copy
        // or export.
        if (line.kind != ManifestKind::file && line.kind != ManifestKind::historyExport) continue;
        std::string entry = entryOf(line.path);
        if (entry == earlier || (folder && entry.compare(0, earlier.size(), earlier) == 0))
            return true;
    }
    return false;
}

Omission omissionFor(uint32_t error) {
    // Sharing and lock violations both mean that another program holds the file. Unlisted errors
    // become copyFailed, and notTaken still records their number.
    switch (error) {
        case platform::errorSharingViolation:
        case platform::errorLockViolation:
            return Omission::locked;
        case platform::errorAccessDenied:
            return Omission::accessDenied;
        case platform::errorFilenameTooLong:
            return Omission::pathTooLong;
        default:
            return Omission::copyFailed;
    }
}

void Manifest::begin(int argc, char** argv, TimeSource now) {
    // Must precede the start row below, which already reads the time through now_.
    now_ = now;
    runLine(manifestRun::version, "ZVZipLog 18/Nov/2016");
    runLine(manifestRun::kitVersion, ZV_KIT_VERSION);
    std::string command;
    for (int i = 0; i < argc; ++i) {
        // The arguments are joined by single spaces without quotes, so one that contains a space
        // cannot be told from two.
        if (i) command += ' ';
        command += ansiField(argv[i]);
    }
    runLine(manifestRun::command, command);
    runLine(manifestRun::start, dateText(now_()));
    char name[256];
    uint32_t size = sizeof name;
    // A computer name that cannot be read leaves its row out; the run goes on.
    if (platform::computerName(name, &size)) runLine(manifestRun::computer, name);
    runLine(manifestRun::system, systemText());
    char prefix[1024];
    if (platform::machinePrefix(prefix, sizeof prefix))
        runLine(manifestRun::winePrefix, ansiField(prefix));
}

void Manifest::period(int firstDay, int firstMonth, int firstYear, int lastDay, int lastMonth,
                      int lastYear) {
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d - %02d/%02d/%04d", firstDay, firstMonth,
                  firstYear, lastDay, lastMonth, lastYear);
    runLine(manifestRun::period, text);
}

void Manifest::component(const char* kind, const char* dataFolder, const char* packageName) {
    lines_.push_back({ManifestKind::component, field(packageName), false, "", "", field(dataFolder),
                      field(kind), ""});
}

void Manifest::network(unsigned index, const char* name) {
    if (!name || !name[0]) return;
    lines_.push_back({ManifestKind::network, number(index), false, "", "", "", field(name), ""});
}

void Manifest::unexpandedSetting(const char* setting, const char* value) {
    // The value goes into the source column and the explanation into the detail column.
    lines_.push_back({ManifestKind::setting, field(setting), false, "", "", field(value),
                      "variavel de ambiente nao definida nesta maquina; o valor ficou sem expandir",
                      ""});
}

void Manifest::packageRoot(const char* packageFolder) {
    // The folder must come without a closing backslash, since startsWithFolder expects the
    // separator right after it. It may be added after files below it were recorded, as long as
    // that happens before their entries are formed.
    roots_.push_back(packageFolder);
}

void Manifest::taken(const char* copyPath, uint64_t size, uint32_t crc, int64_t lastWriteTime,
                     const char* source) {
    // isPath is true, so the copy's path is printed as its archive entry, while source stays a
    // machine path.
    lines_.push_back({ManifestKind::file, field(copyPath), true, number(size),
                      dateText(lastWriteTime), field(source), manifestCrcDetail(crc), ""});
}

void Manifest::masked(const char* copyPath, const CardMaskCounts& counts) {
    masked(copyPath, counts, maskWayFor(copyPath));
}

void Manifest::masked(const char* copyPath, const CardMaskCounts& counts, MaskWay way) {
    const uint64_t cards = counts.numbers + counts.tracks;
    uint64_t kept = 0;
    for (uint64_t each : counts.kept) kept += each;
    if (cards == 0 && kept == 0) return;
    lines_.push_back({ManifestKind::masked, field(copyPath), true, "", "", "",
                      manifestMaskedDetail(counts, maskWayName(way)), ""});
    // A file where numbers were only kept has its row, but no masked number.
    if (cards == 0) return;
    maskedCards_ += cards;
    ++maskedFiles_;
}

uint64_t Manifest::maskedCards(uint32_t* files) const {
    *files = maskedFiles_;
    return maskedCards_;
}

void Manifest::notTaken(const char* path, Omission reason, uint32_t error) {
    const std::string why = reasonText(reason, error);
    lines_.push_back({ManifestKind::omitted, field(path), false, "", "", "", why, number(error)});
    const std::string said = field(path) + " (" + why + ", erro " + number(error) + ")";
    if (omissions_++ == 0) firstOmission_ = said;
    // A folder that is missing, or an entry that is no file, holds no file of its own.
    if (reason == Omission::folderMissing || reason == Omission::notOrdinary) return;
    if (filesLeftOut_++ == 0) firstFileLeftOut_ = said;
}

uint32_t Manifest::filesLeftOut(char* first, uint32_t capacity) const {
    copyBounded(first, capacity, firstFileLeftOut_.c_str());
    return filesLeftOut_;
}

void Manifest::historyExport(const char* source, const char* exportPath, uint32_t records,
                             const char* ending) {
    lines_.push_back({ManifestKind::historyExport, field(exportPath), true, number(records), "",
                      field(source), field(ending), ""});
}

void Manifest::archiverRun(const char* const* arguments, int count, int64_t exitCode) {
    std::string command = "7za";
    for (int i = 0; i < count; ++i) {
        command += ' ';
        command += ansiField(arguments[i]);
    }
    // The date is the moment of this call. A negative exit code puts "nao iniciado" in the detail
    // and leaves the error column empty, while exit code 0 is written as "0".
    lines_.push_back({ManifestKind::archiver, command, false, "", dateText(now_()), "",
                      exitCode < 0 ? "nao iniciado" : "", exitCode < 0 ? "" : number(exitCode)});
}

void Manifest::archiverRunAhead(const char* const* arguments, int count) {
    archiverRun(arguments, count, 0);
    lines_.back().detail = "com este manifesto";
}

void Manifest::clock(const char* text) {
    runLine(manifestRun::clock, text);
}

void Manifest::archiverLimits(const char* text) {
    runLine(manifestRun::archiverLimits, text);
}

void Manifest::archiverOutput(const char* text) {
    std::string line;
    // The loop has no end condition because the closing zero byte must still flush a last line
    // without a line end. CR and LF each end a line and empty ones are dropped, so "a\r\n\r\nb"
    // gives two rows, a and b.
    for (const char* p = text;; ++p) {
        if (*p && *p != '\n' && *p != '\r') {
            line += *p;
            continue;
        }
        if (!line.empty())
            lines_.push_back(
                {ManifestKind::archiverReport, "", false, "", "", "", field(line.c_str()), ""});
        line.clear();
        if (!*p) break;
    }
}

void Manifest::earlierEntry(const char* name, uint64_t size) {
    // The detail stays empty here; write fills it in once all the run's entries are known.
    lines_.push_back({ManifestKind::earlier, field(name), false, number(size), "", "", "", ""});
}

bool isKitManifest(const char* path) {
    // Binary mode keeps CR LF as two bytes, so the comparison is the same on each system.
    std::FILE* stream = platform::openStream(path, "rb");
    if (!stream) return false;
    const std::string expected = std::string(manifestHeader) + "\r\n";
    std::string first(expected.size(), '\0');
    const size_t got = std::fread(first.data(), 1, first.size(), stream);
    std::fclose(stream);
    // A file shorter than the header line fails on the byte count, and one that cannot be opened
    // has already returned false.
    return got == expected.size() && first == expected;
}

void Manifest::earlierSetAside(const char* setAsideName, const char* why) {
    lines_.push_back(
        {ManifestKind::earlierSetAside, field(setAsideName), false, "", "", "", field(why), ""});
}

// Counted anew from the current rows, so the result can fall as more files are recorded; it is
// final only after the last one.
uint32_t Manifest::earlierEntriesKept() const {
    uint32_t kept = 0;
    for (const Line& line : lines_)
        if (line.kind == ManifestKind::earlier && !replacedByThisRun(line.path)) ++kept;
    return kept;
}

uint32_t Manifest::omissions(char* first, uint32_t capacity) const {
    copyBounded(first, capacity, firstOmission_.c_str());
    return omissions_;
}

bool Manifest::write(const char* path) const {
    std::FILE* stream = platform::openStream(path, "wb");
    if (!stream) return false;
    std::string text = manifestHeader;
    text += "\r\n";
    // Works on a copy, so the record stays unchanged and the manifest can be written more than
    // once, each time with its own end time.
    std::vector<Line> all = lines_;
    all.push_back({ManifestKind::run, manifestRun::end, false, "", "", "", dateText(now_()), ""});
    // The verdict on an earlier entry depends on all the run's rows, including those recorded
    // after it.
    for (Line& line : all)
        if (line.kind == ManifestKind::earlier)
            line.detail = replacedByThisRun(line.path) ? "substituida nesta execucao" : "mantida";
    for (const Line& line : all) {
        // The column order is kind, entry or name, size, date, source, detail, error; unused
        // columns stay empty but keep their TAB.
        text += std::string(manifestKindName(line.kind)) + '\t' +
                (line.isPath ? entryOf(line.path) : line.path) + '\t' + line.size + '\t' +
                line.date + '\t' + line.source + '\t' + line.detail + '\t' + line.error + "\r\n";
    }
    bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // fclose stands first so that the stream is closed even after a short write. Its result counts
    // as well, because buffered bytes may reach the disk only then and fail there.
    return (std::fclose(stream) == 0) && written;
}
