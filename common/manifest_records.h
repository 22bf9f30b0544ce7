// The collection manifest's table as both of its users see it: the packer,
// which writes one into every bundle, and the desk's reader, which reads it
// back. ZVZipLog_Manifesto.txt is Windows-1252 text, CR LF line ends, a header
// line and then one row per record, each of seven TAB-separated columns:
//
//   tipo  entrada  tamanho  data  origem  detalhe  erro
//
// The kind of a row (its first column) says what the other columns hold; the
// run's own facts are "execucao" rows, named in their second column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/card_mask.h"

extern const char* const manifestName;
// The first line, without its line end.
extern const char* const manifestHeader;
constexpr int manifestColumns = 7;

enum class ManifestKind {
    run,              // "execucao": entrada names the fact, detalhe holds it
    component,        // "componente": package name, data folder (origem), kind (detalhe)
    setting,          // "configuracao": a setting left unexpanded
    network,          // "rede": a history record's network index and its name (detalhe)
    file,             // "arquivo": entry, size, time of last write, source, "crc32=..."
    masked,           // "mascarado": entry and what the masker replaced in it
    omitted,          // "omitido": path left out, reason (detalhe), error number
    historyExport,    // "exportacao": entry, record count, history file, how the walk ended
    archiver,         // "compactador": arguments, time, exit code (or why none)
    archiverReport,   // "relatorio 7za": a line of the archiver's report
    earlier,          // "anterior": an entry an older archive already held, its size
    earlierSetAside,  // "anterior_separado": an older archive set aside, and why
};

// The kind's name in the table's first column.
const char* manifestKindName(ManifestKind kind);
// The kind of a name; false when the name is no kind of the table.
bool manifestKindOf(const std::string& name, ManifestKind* kind);

// The names of the "execucao" rows.
namespace manifestRun {
inline constexpr char version[] = "versao";            // the program's version text
inline constexpr char kitVersion[] = "versao do kit";  // the kit's version, as it is built
inline constexpr char command[] = "comando";
inline constexpr char start[] = "inicio";
inline constexpr char end[] = "fim";
inline constexpr char computer[] = "computador";
inline constexpr char winePrefix[] = "prefixo Wine";
inline constexpr char system[] = "sistema";  // the Windows version, or Wine and its prefix
inline constexpr char period[] = "periodo";  // "DD/MM/YYYY - DD/MM/YYYY"
inline constexpr char archiverLimits[] = "limites 7za";
// A clock that looks wrong: the machine's date and the later one of the product's files.
inline constexpr char clock[] = "relogio";
}  // namespace manifestRun

// The "arquivo" row's detail for a copy's CRC-32 as written: "crc32=" and
// eight uppercase hexadecimal digits.
std::string manifestCrcDetail(uint32_t crc);
// The CRC-32 a detail gives; false when it gives none.
bool manifestCrcOf(const std::string& detail, uint32_t* crc);

// The "mascarado" row's detail: what the masker replaced in a copy and which
// way it was masked, then, when the masker kept numbers whole by an
// exception, " mantidos" and " <name>=<count>" for each exception that kept
// any (cardKeptName), such as
// "3 numero(s) de cartao e 1 trilha(s) mascarados modo=texto mantidos chave_de_acesso=2".
std::string manifestMaskedDetail(const CardMaskCounts& counts, const char* wayName);

struct ManifestKept {
    std::string name;
    uint64_t count = 0;
};

struct ManifestMasked {
    uint64_t numbers = 0, tracks = 0;
    std::string way;
    std::vector<ManifestKept> kept;  // in the row's order; none in an older kit's rows
};
// The counts a detail gives; false when it is no such detail.
bool manifestMaskedOf(const std::string& detail, ManifestMasked* masked);

// A size or count column: decimal digits only, up to 2^64 - 1.
bool manifestNumberOf(const std::string& text, uint64_t* number);

// A "DD/MM/YYYY" date or the "DD/MM/YYYY hh:mm:ss" the manifest writes,
// checked for a real calendar day; seconds since the day began, or -1 for a
// date alone.
struct ManifestDate {
    int day = 0, month = 0, year = 0;
    int32_t secondOfDay = -1;
};
bool manifestDateOf(const std::string& text, ManifestDate* date);

// One row read back: its kind and the six columns after it, and the line it
// stood on (the header is line 1).
struct ManifestRecord {
    ManifestKind kind = ManifestKind::run;
    std::string entry, size, date, source, detail, error;
    uint32_t line = 0;
};

// A row that could not be read as a record, and why (Windows-1252 text).
struct ManifestProblem {
    uint32_t line = 0;
    std::string why;
};

struct ManifestReading {
    std::vector<ManifestRecord> records;
    std::vector<ManifestProblem> problems;
};

// Reads a manifest's bytes. False when they are no manifest of the kit (the
// header line is not there); otherwise each row is a record or a problem: a
// row of another column count, an unknown kind, a byte that Windows-1252
// leaves undefined or a control character other than TAB, a lone CR or LF, a
// last line without its end. A size, count or date that does not read is the
// reader's business: the row keeps its text.
bool readManifestText(const char* text, size_t size, ManifestReading* reading);
