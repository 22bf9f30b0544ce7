/*
 * Forms and reads back the texts of the manifest: the names of its record kinds, the CRC and
 * masking details, numbers, dates and the whole file. readManifestText checks the header, cuts the
 * text into rows and hands each well-ended one to readRow, which adds either one record or one
 * problem to the reading. Records keep their columns as text; the manifest...Of functions turn
 * such texts into values and write their result only when the whole text is valid. Writers and
 * readers share the prefixes and the kind table, so a change there also changes which existing
 * manifests can be read.
 */
#include "common/manifest_records.h"

#include <cstdio>

// The header doubles as the format's signature: readManifestText accepts a text only if it begins
// with exactly these bytes and CR LF, so a changed column name shuts out manifests written before.
const char* const manifestName = "ZVZipLog_Manifesto.txt";
const char* const manifestHeader = "tipo\tentrada\ttamanho\tdata\torigem\tdetalhe\terro";

namespace {

struct KindName {
    ManifestKind kind;
    const char* name;
};

// Serves both directions, kind to name and name to kind. The names stand in written files: after a
// rename, rows with the old one are reported as of unknown kind.
const KindName kindNames[] = {
    {ManifestKind::run, "execucao"},         {ManifestKind::component, "componente"},
    {ManifestKind::setting, "configuracao"}, {ManifestKind::network, "rede"},
    {ManifestKind::file, "arquivo"},         {ManifestKind::masked, "mascarado"},
    {ManifestKind::omitted, "omitido"},      {ManifestKind::historyExport, "exportacao"},
    {ManifestKind::archiver, "compactador"}, {ManifestKind::archiverReport, "relatorio 7za"},
    {ManifestKind::earlier, "anterior"},     {ManifestKind::earlierSetAside, "anterior_separado"},
};

// An array and not a pointer, because sizeof gives its length below: 6 characters and the
// terminator.
const char crcPrefix[] = "crc32=";

// The words of a "mascarado" detail around its two counts and its way.
const char* const maskedWords[] = {"numero(s)", "de", "cartao", "e", "", "trilha(s)", "mascarados"};
const char wayPrefix[] = "modo=";
const char keptWord[] = "mantidos";

// The words between blanks. By hand: string streams bring the C++ locales,
// whose imports Windows XP lacks.
std::vector<std::string> wordsOf(const std::string& text) {
    // Runs of blanks give no empty words, and blanks at either end are ignored; a text of blanks
    // alone gives an empty list.
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// "<name>=<count>".
bool keptOf(const std::string& word, ManifestKept* kept) {
    const size_t equals = word.find('=');
    // The name may not be empty. An empty count, as in "x=", is refused by manifestNumberOf.
    if (equals == 0 || equals == std::string::npos) return false;
    kept->name = word.substr(0, equals);
    return manifestNumberOf(word.substr(equals + 1), &kept->count);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Two decimal digits at text[at], or -1.
int twoDigits(const std::string& text, size_t at) {
    // The length is tested first, so a text that ends too early gives -1 and is not read past its
    // end.
    if (at + 2 > text.size() || !isDigit(text[at]) || !isDigit(text[at + 1])) return -1;
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// The month must be 1 to 12, since it indexes the table; manifestDateOf checks that before it
// calls. February has 29 days in 2000 and 2024 but 28 in 1900.
int daysInMonth(int month, int year) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Bytes Windows-1252 has no character for, and control characters a row
// never holds (TAB separates its columns).
bool isForeignByte(unsigned char c) {
    return (c < 0x20 && c != '\t') || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F ||
           c == 0x90 || c == 0x9D;
}

// Stops at the first fault, so a row adds one record or one problem, never both.
void readRow(const std::string& row, uint32_t line, ManifestReading* reading) {
    // Starts with one column, so n TABs make n + 1 columns and empty ones count. A blank row has
    // one column and is reported as a wrong number of them.
    std::vector<std::string> columns(1);
    for (char c : row) {
        if (isForeignByte(static_cast<unsigned char>(c))) {
            reading->problems.push_back({line, "caractere fora do Windows-1252"});
            return;
        }
        if (c == '\t')
            columns.emplace_back();
        else
            columns.back() += c;
    }
    if (columns.size() != static_cast<size_t>(manifestColumns)) {
        reading->problems.push_back({line, "numero de colunas diferente de 7"});
        return;
    }
    ManifestRecord record;
    if (!manifestKindOf(columns[0], &record.kind)) {
        reading->problems.push_back({line, "tipo de registro desconhecido"});
        return;
    }
    // Size, date and detail are taken as they stand; a malformed one is no problem at this stage.
    record.entry = columns[1];
    record.size = columns[2];
    record.date = columns[3];
    record.source = columns[4];
    record.detail = columns[5];
    record.error = columns[6];
    record.line = line;
    reading->records.push_back(std::move(record));
}

}  // namespace

const char* manifestKindName(ManifestKind kind) {
    for (const KindName& each : kindNames)
        if (each.kind == kind) return each.name;
    // Reached only for a kind with no row in the table.
    return "";
}

bool manifestKindOf(const std::string& name, ManifestKind* kind) {
    for (const KindName& each : kindNames) {
        if (name != each.name) continue;
        *kind = each.kind;
        return true;
    }
    return false;
}

std::string manifestCrcDetail(uint32_t crc) {
    // Room for the 6 characters of the prefix, 8 digits and the terminator, which sizeof crcPrefix
    // already counts.
    char text[sizeof crcPrefix + 8];
    // Zero-filled to 8 digits, the exact length manifestCrcOf demands: 0x1A2B becomes
    // "crc32=00001A2B".
    std::snprintf(text, sizeof text, "%s%08X", crcPrefix, static_cast<unsigned>(crc));
    return text;
}

bool manifestCrcOf(const std::string& detail, uint32_t* crc) {
    const size_t prefix = sizeof crcPrefix - 1;
    // With the length fixed at 8 digits, the shifts below fill the 32 bits exactly and lose none.
    // Lower-case digits are read too.
    if (detail.size() != prefix + 8 || detail.compare(0, prefix, crcPrefix) != 0) return false;
    uint32_t value = 0;
    for (size_t at = prefix; at < detail.size(); ++at) {
        const int digit = hexValue(detail[at]);
        if (digit < 0) return false;
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    *crc = value;
    return true;
}

bool manifestNumberOf(const std::string& text, uint64_t* number) {
    // The largest 64-bit number has 20 digits. Leading zeros count towards that length.
    if (text.empty() || text.size() > 20) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (!isDigit(c)) return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, as the product could wrap around. After 1844674407370955161 a
        // last digit 5 passes and gives UINT64_MAX, while a 6 lowers the limit to
        // 1844674407370955160 and is refused.
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    *number = value;
    return true;
}

bool manifestDateOf(const std::string& text, ManifestDate* date) {
    // Either "dd/mm/yyyy" or "dd/mm/yyyy hh:mm:ss". The fixed lengths make the indexing below
    // valid.
    if (text.size() != 10 && text.size() != 19) return false;
    if (text[2] != '/' || text[5] != '/') return false;
    const int day = twoDigits(text, 0), month = twoDigits(text, 3);
    const int century = twoDigits(text, 6), yearInCentury = twoDigits(text, 8);
    if (day < 1 || month < 1 || month > 12 || century < 0 || yearInCentury < 0) return false;
    const int year = century * 100 + yearInCentury;
    if (year < 1 || day > daysInMonth(month, year)) return false;
    // Stays -1 when the text has no time, which keeps such a date apart from midnight, 0.
    int32_t second = -1;
    if (text.size() == 19) {
        if (text[10] != ' ' || text[13] != ':' || text[16] != ':') return false;
        const int h = twoDigits(text, 11), m = twoDigits(text, 14), s = twoDigits(text, 17);
        if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
        // Seconds since midnight: 14:05:09 gives 50400 + 300 + 9 = 50709.
        second = h * 3600 + m * 60 + s;
    }
    *date = ManifestDate{day, month, year, second};
    return true;
}

// False means only that the header does not match, and then both lists are empty. Faulty rows
// still give true, so the caller must look at problems as well.
bool readManifestText(const char* text, size_t size, ManifestReading* reading) {
    reading->records.clear();
    reading->problems.clear();
    const std::string header = std::string(manifestHeader) + "\r\n";
    if (size < header.size() || header.compare(0, header.size(), text, header.size()) != 0)
        return false;
    uint32_t line = 1;
    size_t start = header.size();
    while (start < size) {
        ++line;
        size_t end = start;
        while (end < size && text[end] != '\r' && text[end] != '\n') ++end;
        // The first test also keeps text[end + 1] inside the text. A row with a bad ending is
        // reported and not parsed, even if its columns are sound.
        if (end + 1 >= size || text[end] != '\r' || text[end + 1] != '\n') {
            reading->problems.push_back({line, end >= size ? "ultima linha sem fim de linha"
                                                           : "fim de linha que nao e CR LF"});
            // A lone CR or LF ends the row all the same, so that the rest reads.
            start = end + 1;
            continue;
        }
        readRow(std::string(text + start, end - start), line, reading);
        start = end + 2;
    }
    return true;
}

std::string manifestMaskedDetail(const CardMaskCounts& counts, const char* wayName) {
    // Two numbers, one track and a way "x" give "2 numero(s) de cartao e 1 trilha(s) mascarados
    // modo=x". The fixed words must agree with maskedWords, or manifestMaskedOf refuses the text;
    // so would a way name with a blank in it.
    std::string detail = std::to_string(counts.numbers) + " numero(s) de cartao e " +
                         std::to_string(counts.tracks) + " trilha(s) mascarados " + wayPrefix +
                         wayName;
    // Each pair brings its own leading blank, so the list can follow "mantidos" directly. Kinds
    // with a count of zero are left out, and with none left the word is left out too.
    std::string kept;
    for (size_t kind = 0; kind < cardKeptKinds; ++kind)
        if (counts.kept[kind] > 0)
            kept += std::string(" ") + cardKeptName(static_cast<CardKept>(kind)) + "=" +
                    std::to_string(counts.kept[kind]);
    return kept.empty() ? detail : detail + " " + keptWord + kept;
}

bool manifestMaskedOf(const std::string& detail, ManifestMasked* masked) {
    const std::vector<std::string> words = wordsOf(detail);
    constexpr size_t fixed = sizeof maskedWords / sizeof maskedWords[0];
    // The least a detail can have is 9 words: the first count, the 7 places of maskedWords and the
    // way.
    if (words.size() < fixed + 2) return false;
    // Filled on the side, so that a fault found late leaves the caller's record as it was.
    ManifestMasked read;
    if (!manifestNumberOf(words[0], &read.numbers) || !manifestNumberOf(words[5], &read.tracks))
        return false;
    // Word at + 1 is compared with place at. Place 4 is the second count, words[5], already read
    // as a number above.
    for (size_t at = 0; at < fixed; ++at)
        if (at != 4 && words[at + 1] != maskedWords[at]) return false;
    const std::string& way = words[fixed + 1];
    if (way.compare(0, sizeof wayPrefix - 1, wayPrefix) != 0) return false;
    read.way = way.substr(sizeof wayPrefix - 1);
    // After the way comes either nothing or "mantidos" with at least one pair; the word alone is
    // refused.
    if (words.size() > fixed + 2 && (words[fixed + 2] != keptWord || words.size() == fixed + 3))
        return false;
    for (size_t at = fixed + 3; at < words.size(); ++at) {
        ManifestKept kept;
        if (!keptOf(words[at], &kept)) return false;
        read.kept.push_back(kept);
    }
    *masked = read;
    return true;
}
