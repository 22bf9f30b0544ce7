#include "packer/manifest.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "common/bounded.h"
#include "common/clock.h"
#include "common/formatter.h"
#include "platform/platform.h"

const char* const manifestName = "ZVZipLog_Manifesto.txt";

namespace {

const char* const header = "tipo\tentrada\ttamanho\tdata\torigem\tdetalhe\terro";

// A record whose entry is only known once the package roots are: the copy's
// path is turned into its archive entry when the manifest is written.
struct Line {
    std::string kind;
    std::string path;  // a path on the machine, or already the entry text
    bool isPath;
    std::string size, date, source, detail, error;
};

std::vector<Line> lines;
std::vector<std::string> roots;
uint32_t omissions = 0;
std::string firstOmission;
uint64_t maskedCards = 0;
uint32_t maskedFiles = 0;

// Keeps the table's shape whatever a name or argument holds.
std::string field(const char* text) {
    std::string out = text ? text : "";
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return out;
}

// A text of the system's own as the manifest's Windows-1252: on Linux the
// archiver's paths and the prefix are UTF-8.
std::string ansiField(const char* native) {
    std::string text(std::strlen(native) + 1, '\0');
    platform::ansiFromNative(native, text.data(), static_cast<uint32_t>(text.size()));
    text.resize(std::strlen(text.c_str()));
    return field(text.c_str());
}

std::string dateText(int64_t seconds) {
    std::tm local = localCalendar(static_cast<std::time_t>(seconds));
    char text[80];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", local.tm_mday,
                  local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec);
    return text;
}

std::string number(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
    return text;
}

void runLine(const char* name, const std::string& value) {
    lines.push_back({"execucao", name, false, "", "", "", field(value.c_str()), ""});
}

const char* reasonText(Omission reason) {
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
        case Omission::copyFailed:
            break;
    }
    return "falha na copia";
}

bool startsWithFolder(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '\\';
}

// The archive entry of a path: below a package folder, that folder's name and
// the rest; anything else goes to the archive's root under its own name. Zip
// entries separate with "/".
std::string entryOf(const std::string& path) {
    std::string entry;
    for (const std::string& root : roots) {
        if (!startsWithFolder(path, root)) continue;
        size_t cut = root.find_last_of('\\');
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
bool replacedByThisRun(const std::string& earlier) {
    if (earlier == manifestName) return true;
    bool folder = !earlier.empty() && earlier.back() == '/';
    for (const Line& line : lines) {
        if (line.kind != "arquivo" && line.kind != "exportacao") continue;
        std::string entry = entryOf(line.path);
        if (entry == earlier || (folder && entry.compare(0, earlier.size(), earlier) == 0))
            return true;
    }
    return false;
}

}  // namespace

Omission omissionFor(uint32_t error) {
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

void manifestReset() {
    lines.clear();
    roots.clear();
    omissions = 0;
    firstOmission.clear();
    maskedCards = 0;
    maskedFiles = 0;
}

void manifestBegin(int argc, char** argv) {
    manifestReset();
    runLine("versao", "ZVZipLog 18/Nov/2016");
    std::string command;
    for (int i = 0; i < argc; ++i) {
        if (i) command += ' ';
        command += ansiField(argv[i]);
    }
    runLine("comando", command);
    runLine("inicio", dateText(currentTime()));
    char name[256];
    uint32_t size = sizeof name;
    if (platform::computerName(name, &size)) runLine("computador", name);
    char prefix[1024];
    if (platform::machinePrefix(prefix, sizeof prefix)) runLine("prefixo Wine", ansiField(prefix));
}

void manifestPeriod(int firstDay, int firstMonth, int firstYear, int lastDay, int lastMonth,
                    int lastYear) {
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d - %02d/%02d/%04d", firstDay, firstMonth,
                  firstYear, lastDay, lastMonth, lastYear);
    runLine("periodo", text);
}

void manifestComponent(const char* kind, const char* dataFolder, const char* packageName) {
    lines.push_back(
        {"componente", field(packageName), false, "", "", field(dataFolder), field(kind), ""});
}

void manifestUnexpandedSetting(const char* setting, const char* value) {
    lines.push_back({"configuracao", field(setting), false, "", "", field(value),
                     "variavel de ambiente nao definida nesta maquina; o valor ficou sem expandir",
                     ""});
}

void manifestPackageRoot(const char* packageFolder) {
    roots.push_back(packageFolder);
}

void manifestTaken(const char* copyPath, uint64_t size, int64_t lastWriteTime, const char* source) {
    lines.push_back({"arquivo", field(copyPath), true, number(size), dateText(lastWriteTime),
                     field(source), "", ""});
}

void manifestMasked(const char* copyPath, const CardMaskCounts& counts) {
    manifestMasked(copyPath, counts, maskWayFor(copyPath));
}

void manifestMasked(const char* copyPath, const CardMaskCounts& counts, MaskWay way) {
    if (counts.numbers == 0 && counts.tracks == 0) return;
    std::string detail = number(counts.numbers) + " numero(s) de cartao e " +
                         number(counts.tracks) + " trilha(s) mascarados modo=" + maskWayName(way);
    lines.push_back({"mascarado", field(copyPath), true, "", "", "", detail, ""});
    maskedCards += counts.numbers + counts.tracks;
    ++maskedFiles;
}

uint64_t manifestMaskedCards(uint32_t* files) {
    *files = maskedFiles;
    return maskedCards;
}

void manifestNotTaken(const char* path, Omission reason, uint32_t error) {
    lines.push_back({"omitido", field(path), false, "", "", "", reasonText(reason), number(error)});
    if (omissions++ == 0) {
        firstOmission = field(path) + " (" + reasonText(reason) + ", erro " + number(error) + ")";
    }
}

void manifestExport(const char* source, const char* exportPath, uint32_t records,
                    const char* ending) {
    lines.push_back({"exportacao", field(exportPath), true, number(records), "", field(source),
                     field(ending), ""});
}

void manifestArchiverRun(const char* const* arguments, int count, int64_t exitCode) {
    std::string command = "7za";
    for (int i = 0; i < count; ++i) {
        command += ' ';
        command += ansiField(arguments[i]);
    }
    lines.push_back({"compactador", command, false, "", dateText(currentTime()), "",
                     exitCode < 0 ? "nao iniciado" : "", exitCode < 0 ? "" : number(exitCode)});
}

void manifestArchiverLimits(const char* text) {
    runLine("limites 7za", text);
}

void manifestArchiverOutput(const char* text) {
    std::string line;
    for (const char* p = text;; ++p) {
        if (*p && *p != '\n' && *p != '\r') {
            line += *p;
            continue;
        }
        if (!line.empty())
            lines.push_back({"relatorio 7za", "", false, "", "", "", field(line.c_str()), ""});
        line.clear();
        if (!*p) break;
    }
}

void manifestEarlierEntry(const char* name, uint64_t size) {
    lines.push_back({"anterior", field(name), false, number(size), "", "", "", ""});
}

bool isKitManifest(const char* path) {
    std::FILE* stream = platform::openStream(path, "rb");
    if (!stream) return false;
    const std::string expected = std::string(header) + "\r\n";
    std::string first(expected.size(), '\0');
    const size_t got = std::fread(first.data(), 1, first.size(), stream);
    std::fclose(stream);
    return got == expected.size() && first == expected;
}

void manifestEarlierSetAside(const char* setAsideName, const char* why) {
    lines.push_back({"anterior_separado", field(setAsideName), false, "", "", "", field(why), ""});
}

uint32_t manifestEarlierEntriesKept() {
    uint32_t kept = 0;
    for (const Line& line : lines)
        if (line.kind == "anterior" && !replacedByThisRun(line.path)) ++kept;
    return kept;
}

uint32_t manifestOmissions(char* first, uint32_t capacity) {
    copyBounded(first, capacity, firstOmission.c_str());
    return omissions;
}

bool writeManifest(const char* path) {
    std::FILE* stream = platform::openStream(path, "wb");
    if (!stream) return false;
    std::string text = header;
    text += "\r\n";
    std::vector<Line> all = lines;
    all.push_back({"execucao", "fim", false, "", "", "", dateText(currentTime()), ""});
    for (Line& line : all)
        if (line.kind == "anterior")
            line.detail = replacedByThisRun(line.path) ? "substituida nesta execucao" : "mantida";
    for (const Line& line : all) {
        text += line.kind + '\t' + (line.isPath ? entryOf(line.path) : line.path) + '\t' +
                line.size + '\t' + line.date + '\t' + line.source + '\t' + line.detail + '\t' +
                line.error + "\r\n";
    }
    bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    return (std::fclose(stream) == 0) && written;
}
