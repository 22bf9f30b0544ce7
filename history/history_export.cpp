// The history export: a terminal's lines are put together straight in one
// large buffer (export_line.cpp), which goes to the export in few writes.
#include "history/history_export.h"

#include <vector>

#include "common/bounded.h"
#include "common/formatter.h"
#include "common/paths.h"
#include "common/retry_open.h"
#include "history/export_line.h"
#include "history/history_reader.h"

const char* const historyColumnLabels[historyColumnCount] = {
    "data/hora",       "status simpl.",
    "status",          "term.",
    "indice da rede",  "rede",
    "opera\xE7\xE3o",  "cod. opera\xE7\xE3o",
    "tipo cart\xE3o",  "tipo financ.",
    "parcelas",        "data pr\xE9-datado",
    "nome cart\xE3o",  "moeda",
    "valor",           "num. sequencial",
    "num. sess\xE3o",  "ref. local",
    "ref. host",       "autoriz.",
    "data/hora orig.", "ref. local orig.",
    "ref. host orig.", "n\xFAm. l\xF3gico",
    "c\363d. estab.",  // octal: a hex escape would take the "d" too
    "mensagem",        "doc. fiscal",
    "valor original",  "desconto (-)",
    "troco (+)",       "solu\xE7\xE3o",
    "cod. checkout",   "checkout",
    "conf. checkout",  "dados adic. #1",
    "dados adic. #2",  "dados adic. #3",
    "dados adic. #4",  "n\xFAmero de s\xE9rie do crypto-head",
    "dados do evento", "hash",
};

namespace {

constexpr unsigned terminalCount = 50;
// Lines go to the stream a buffer at a time: 64 of the longest lines, and
// some thousand of the usual ones.
constexpr size_t outputCapacity = 64 * historyLineCapacity;

// The labels are the export's own texts: nothing in them is masked.
bool writeHeaderLine(std::FILE* stream) {
    bool written = true;
    for (const char* label : historyColumnLabels)
        written = std::fputs(label, stream) >= 0 && std::fputc('\t', stream) != EOF && written;
    return std::fputc('\n', stream) != EOF && written;
}

// The walk's context: where the lines go, the names they carry and what was
// masked in them. The export is a copy of the product's records: its scanned
// columns go out masked.
struct LineTarget {
    HistoryReader& reader;
    std::FILE* stream;
    const ApplicationNames* networkNames;
    char* output;  // outputCapacity bytes, used of them put together
    size_t used;
    CardMaskCounts masked;
    bool failed;
};

void writeOutput(LineTarget& target) {
    if (target.used > 0 && std::fwrite(target.output, 1, target.used, target.stream) != target.used)
        target.failed = true;
    target.used = 0;
}

void writeLineAction(void* context, const uint8_t* header, unsigned terminal) {
    LineTarget& target = *static_cast<LineTarget*>(context);
    if (outputCapacity - target.used < historyLineCapacity) writeOutput(target);
    target.used += composeHistoryLine(target.output + target.used, target.reader, header, terminal,
                                      *target.networkNames, target.masked);
}

void formatDayPart(const HistoryDay& day, unsigned* parts) {
    parts[0] = day.year % 100u;
    parts[1] = day.month;
    parts[2] = day.day;
}

// Exports one terminal's history file when it is there, telling the report
// what became of it.
void exportTerminal(const HistoryExportRequest& request, HistoryReader& reader, char* output,
                    unsigned terminal) {
    char historyPath[pathCapacity];
    if (!formatPath(historyPath, "%s\\term_%02u.hst", request.historyFolder, terminal)) return;
    unsigned first[3], last[3];
    formatDayPart(request.windowStart, first);
    formatDayPart(request.today, last);
    char exportPath[pathCapacity];
    if (!formatPath(exportPath, "%s\\term%02d_ZV_%02u%02u%02u_%02u%02u%02u.txt",
                    request.exportFolder, static_cast<int>(terminal), first[0], first[1], first[2],
                    last[0], last[1], last[2]))
        return;
    const HistoryExportReport& report = request.report;
    platform::FileHandle history = createFileWithRetry(
        historyPath, platform::genericRead, platform::shareNone, platform::openExisting,
        platform::fileFlagWriteThrough, request.retrySleep);
    if (history == platform::invalidFile) {
        // Most terminals have no history file; one that is there but
        // cannot be read is reported.
        uint32_t error = platform::lastError();
        if (error != platform::errorFileNotFound && error != platform::errorPathNotFound)
            report.skipped(report.context, historyPath, HistorySkip::historyUnreadable, error);
        return;
    }
    std::FILE* stream = openStreamWithRetry(exportPath, "w", request.retrySleep);
    if (stream == nullptr) {
        // Taken before the close, which may leave an error of its own.
        const uint32_t error = platform::lastError();
        platform::closeFile(history);
        report.skipped(report.context, exportPath, HistorySkip::exportUnwritable, error);
        return;
    }
    LineTarget target = {reader, stream, request.networkNames, output, 0, CardMaskCounts{}, false};
    target.failed = !writeHeaderLine(stream);
    HistoryWalkOutcome walk = walkHistoryFile(reader, history, terminal, writeLineAction, &target);
    writeOutput(target);
    const bool written = std::fclose(stream) == 0 && !target.failed;
    platform::closeFile(history);
    char ending[160];
    if (walk.damaged)
        formatText(ending, sizeof ending, "dano no deslocamento %u: %s", walk.damagedOffset,
                   walk.why);
    else
        copyBounded(ending, sizeof ending, walk.why);
    if (!written) copyBounded(ending, sizeof ending, "falha ao gravar a exporta\xE7\xE3o");
    report.exported(report.context, historyPath, exportPath, walk.records, ending, target.masked);
}

}  // namespace

void writeHistoryLine(std::FILE* stream, HistoryReader& reader, const uint8_t* header,
                      unsigned terminal, const ApplicationNames& networkNames,
                      CardMaskCounts* masked) {
    CardMaskCounts ignored;
    char line[historyLineCapacity];
    const size_t length = composeHistoryLine(line, reader, header, terminal, networkNames,
                                             masked ? *masked : ignored);
    std::fwrite(line, 1, length, stream);
}

void exportHistory(const HistoryExportRequest& request) {
    // One reader and one output buffer for the run: the reader's window is
    // taken once, not per terminal.
    HistoryReader reader(request.indexing);
    std::vector<char> output(outputCapacity);
    for (unsigned terminal = 0; terminal < terminalCount; ++terminal)
        exportTerminal(request, reader, output.data(), terminal);
}
