/*
 * Reads the desk's thresholds and jump rule from an INI file, by default the one beside the
 * program. DeskLimits marks each threshold as known or not, while JumpRule keeps its built-in
 * value for a key that gives no number. The two program functions find the path and pass it to the
 * readers that take one; when no path can be made, they return the defaults.
 */
#include "reader/desk_limits.h"

#include "common/paths.h"
#include "platform/platform.h"

const char* const deskLimitsFileName = "ZVLeitor.ini";

namespace {

// A whole number from 0 to 10^12, blanks around it already trimmed by the
// profile read; anything else is no threshold.
bool wholeNumber(const char* text, int64_t* value) {
    // At most twelve digits, leading zeros included, so number stays far below what int64_t holds.
    // A sign, a decimal point or an inner blank refuses the whole value, and value is then left
    // untouched.
    int64_t number = 0;
    int digits = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9' || ++digits > 12) return false;
        number = number * 10 + (*c - '0');
    }
    if (digits == 0) return false;
    *value = number;
    return true;
}

// A missing key reads as the empty default, which has no digit and so is not known. A value too
// long for the buffer is refused even when cut, as 31 characters are more than twelve digits.
DeskLimit readLimit(const char* path, const char* section, const char* key) {
    char text[32];
    platform::readProfileString(section, key, "", text, sizeof text, path);
    DeskLimit limit;
    limit.known = wholeNumber(text, &limit.value);
    return limit;
}

// Writes only when the key holds a number, so the caller's value is the default. A key holding 0
// does replace it.
void readRuleValue(const char* path, const char* key, int64_t* value) {
    const DeskLimit limit = readLimit(path, "Redes", key);
    if (limit.known) *value = limit.value;
}

// The Windows path of the settings file beside the program; false when none fits.
bool programSettingsPath(char* path, uint32_t capacity) {
    char folder[pathCapacity];
    const uint32_t length = platform::programFolder(folder, sizeof folder);
    // A length that fills the buffer is taken as a cut path. formatPath is given no size, so
    // capacity is checked before it writes.
    return length > 0 && length < sizeof folder && capacity >= pathCapacity &&
           formatPath(path, "%s\\%s", folder, deskLimitsFileName);
}

}  // namespace

DeskLimits readDeskLimits(const char* path) {
    DeskLimits limits;
    limits.file = path;
    // A folder of that name does not count as the file. limits.file is already set, so the path
    // looked for is known even when nothing is there.
    const uint32_t attributes = platform::fileAttributes(path);
    limits.fileFound = attributes != platform::invalidFileAttributes &&
                       !(attributes & platform::fileAttributeDirectory);
    if (!limits.fileFound) return limits;
    // The indexes follow BenchmarkReading's grades: crypto, write, read.
    limits.grades[0] = readLimit(path, "BenchMark", "NotaMinimaCriptografia");
    limits.grades[1] = readLimit(path, "BenchMark", "NotaMinimaEscrita");
    limits.grades[2] = readLimit(path, "BenchMark", "NotaMinimaLeitura");
    limits.diskFreeMegabytes = readLimit(path, "BenchMark", "EspacoLivreMinimoMB");
    limits.memoryFreeMegabytes = readLimit(path, "BenchMark", "MemoriaLivreMinimaMB");
    // The key keeps its first name: the desks' files already carry it.
    limits.failedPercent = readLimit(path, "Transacoes", "PercentualMaximoNaoOk");
    return limits;
}

DeskLimits readProgramDeskLimits() {
    char path[pathCapacity];
    if (!programSettingsPath(path, sizeof path)) return DeskLimits{};
    return readDeskLimits(path);
}

// Does not check that the file exists; without it each field keeps its default.
JumpRule readJumpRule(const char* path) {
    JumpRule rule;
    readRuleValue(path, "MinimoRegistros", &rule.leastRecords);
    readRuleValue(path, "MinimoPontosAcima", &rule.leastPoints);
    readRuleValue(path, "MinimoVezesBase", &rule.leastTimes);
    readRuleValue(path, "DiasBase", &rule.baselineDays);
    readRuleValue(path, "MinimoRegistrosBase", &rule.baselineLeastRecords);
    readRuleValue(path, "MinimoLojas", &rule.leastShops);
    readRuleValue(path, "MinimoPercentualLojas", &rule.leastSharePercent);
    return rule;
}

// Both halves come from the same path, worked out once.
DeskSettings readProgramDeskSettings() {
    char path[pathCapacity];
    if (!programSettingsPath(path, sizeof path)) return DeskSettings{};
    return {readDeskLimits(path), readJumpRule(path)};
}
