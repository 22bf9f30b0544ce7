/*
 * Lays a finished summary out as one indented text for the console and prints nothing itself.
 * summaryConsoleText passes a single Lines buffer through the write functions, so the order of its
 * calls is the order of the sections. Texts are taken as they stand, since summarizeBundle puts
 * the bundle's texts through shownText; one shown here for the first time must be covered there
 * too. Per-day lists carry no dates: entry 0 is the period's first day, and each label is worked
 * out from the index.
 */
#include "reader/summary_console.h"

#include "reader/summary_manifest.h"
#include "reader/summary_text.h"

namespace {

using std::to_string;

// The text grows by whole lines, each ended here, so callers pass no line break. One indent level
// is two spaces: add(2, "x") writes four spaces, x and a line break.
struct Lines {
    std::string text;
    void add(int indent, const std::string& line) {
        text.append(static_cast<size_t>(indent) * 2, ' ');
        text += line;
        text += '\n';
    }
    // The line break in front leaves a blank line between sections.
    void heading(const std::string& title) {
        text += '\n';
        text += title;
        text += '\n';
    }
};

std::string orUnknown(const std::string& text) {
    return text.empty() ? "desconhecido" : text;
}

// The list keeps the order of summary.flags, and an empty one still gets its heading with 0 and a
// "nenhum", so silence is not mistaken for a section left out.
void writeFlags(const BundleSummary& summary, Lines& out) {
    out.heading("Alertas (" + to_string(summary.flags.size()) + "):");
    if (summary.flags.empty()) out.add(1, "nenhum");
    for (const SummaryFlag& flag : summary.flags)
        out.add(1, std::string(flagLabel(flag.weight)) + " " + flag.about + ": " + flag.text);
}

void writeRun(const BundleSummary& summary, Lines& out) {
    const RunFacts& run = summary.run;
    out.heading("Execu\xE7\xE3o:");
    out.add(1, "Computador: " + orUnknown(run.computer));
    // number may be empty, and then its leading space goes too: "kind (package, folder)" against
    // "kind 12 (package, folder)".
    for (const SummaryComponent& component : run.components)
        out.add(1, "Componente: " + component.kind +
                       (component.number.empty() ? "" : " " + component.number) + " (" +
                       component.package + ", " + component.folder + ")");
    out.add(1, "Vers\xE3o do kit: " + orUnknown(run.kitVersion));
    out.add(1, "Vers\xE3o: " + orUnknown(run.version));
    out.add(1, "Linha de comando: " + orUnknown(run.command));
    out.add(1, "Per\xEDodo: " + orUnknown(run.period));
    out.add(1,
            "In\xED"
            "cio: " +
                orUnknown(run.start) + "; fim: " + orUnknown(run.end));
    out.add(1, "Sistema: " + run.system);
}

void writeContents(const BundleSummary& summary, Lines& out) {
    const BundleContents& contents = summary.contents;
    out.heading(
        "Conte\xFA"
        "do:");
    out.add(1, "Arquivos coletados: " + to_string(contents.files) + " (" +
                   sizeText(contents.bytes) + ")");
    out.add(1, "Deixados de fora: " + to_string(contents.omitted));
    // The count covers the whole group while first holds a few paths, so fewer names than the
    // count are normal.
    for (const OmissionGroup& group : contents.omissions) {
        out.add(2, group.reason + ": " + to_string(group.count));
        for (const std::string& name : group.first) out.add(3, name);
    }
    out.add(1, "Avisos do compactador: " + to_string(contents.archiverProblems.size()));
    for (const ArchiverRun& run : contents.archiverProblems)
        out.add(2,
                "c\xF3"
                "digo " +
                    run.exitCode + ": " + run.arguments);
    out.add(1, "Entradas mantidas de um arquivo anterior: " + to_string(contents.earlierKept) +
                   " (substitu\xED"
                   "das: " +
                   to_string(contents.earlierReplaced) + ")");
    for (const std::string& aside : contents.earlierSetAside)
        out.add(2, "arquivo anterior separado: " + aside);
    // Tracks are added to the numbers and then named apart: 5 numbers and 2 tracks read 7, with 2
    // trilha(s).
    out.add(1, "N\xFAmeros de cart\xE3o mascarados: " +
                   to_string(contents.maskedNumbers + contents.maskedTracks) + " (" +
                   to_string(contents.maskedTracks) + " trilha(s), em " +
                   to_string(contents.maskedFiles) + " arquivo(s))");
    // An older kit's manifest tells nothing of them: no line rather than a 0.
    if (!contents.kept.empty())
        out.add(1,
                "N\xFAmeros mantidos inteiros pelas exce\xE7\xF5"
                "es: " +
                    to_string(keptNumbers(contents)));
    for (const NamedCount& kept : contents.kept)
        out.add(2, kept.name + ": " + to_string(kept.count));
    out.add(1,
            "Exporta\xE7\xF5"
            "es do hist\xF3rico: " +
                to_string(contents.exports) + " (" + to_string(contents.exportedRecords) +
                " registro(s))");
}

// One of three outcomes is written, and the limits follow in each case, so the analyst sees what a
// machine is held to even without a result.
void writeBenchmark(const BundleSummary& summary, Lines& out) {
    const BenchmarkReading& benchmark = summary.benchmark;
    out.heading("M\xE1quina (BenchMark):");
    if (benchmark.found == BenchmarkFound::missing) out.add(1, "Resultado: ausente");
    if (benchmark.found == BenchmarkFound::unreadable)
        out.add(1, "Resultado: ileg\xEDvel (" + benchmark.entry + ": " + benchmark.why + ")");
    if (benchmark.found == BenchmarkFound::read) {
        out.add(1, "Resultado: " + benchmark.entry + " (" + benchmark.header + ")");
        // The index ties grade, minimum and name together, so grades, limits.grades and gradeName
        // must keep the same order of kinds.
        for (int kind = 0; kind < 3; ++kind)
            out.add(1, std::string("Nota de ") + gradeName(kind) + ": " +
                           to_string(benchmark.grades[kind]) + " (m\xEDnimo " +
                           limitText(summary.limits.grades[kind]) + ")");
        // A negative count means there is none to show; 0 is a real count and is written.
        for (int kind = 0; kind < 3; ++kind)
            if (benchmark.counts[kind] >= 0)
                out.add(1, std::string("Opera\xE7\xF5"
                                       "es de ") +
                               gradeName(kind) + ": " + to_string(benchmark.counts[kind]));
        for (const BenchmarkFigure& figure : benchmark.figures)
            out.add(1, figure.label + ": " + figure.value);
    }
    const DeskLimits& limits = summary.limits;
    out.add(1, "Limites: " + limitsFileText(limits));
    out.add(2, "espa\xE7o livre m\xEDnimo: " + limitText(limits.diskFreeMegabytes) +
                   " MB; mem\xF3ria livre m\xEDnima: " + limitText(limits.memoryFreeMegabytes) +
                   " MB; com falha ou desfeitas: no m\xE1ximo " + limitText(limits.failedPercent) +
                   "%");
}

// Writes the list in the order given, without sorting; lists meant as most first arrive that way
// from summarizeBundle.
void writeCounts(const char* title, const std::vector<NamedCount>& counts, Lines& out) {
    out.add(1, title);
    if (counts.empty()) out.add(2, "nenhum");
    for (const NamedCount& count : counts) out.add(2, count.name + ": " + to_string(count.count));
}

// Called only with a known period, since the day labels start from summary.period.first.
void writeTransactionDays(const BundleSummary& summary, Lines& out) {
    const TransactionCounts& counts = summary.transactions;
    out.add(1, "Por dia:");
    std::string silent;
    for (size_t at = 0; at < counts.perDay.size(); ++at) {
        // The index is the distance from the first day: with a period starting on the 10th, at 2
        // is the 12th.
        const std::string day = readerDayText(summary.period.first + static_cast<int64_t>(at));
        uint64_t records = 0;
        std::string classes;
        // The day's total is the sum over its classes, the same rule by which
        // summarizeTransactions counts empty days, so the days named in silent agree with
        // daysWithoutRecords.
        for (int kind = 0; kind < transactionClassCount; ++kind) {
            records += counts.perDay[at][static_cast<size_t>(kind)];
            classes += std::string(kind ? ", " : "") + transactionClassName(kind) + " " +
                       to_string(counts.perDay[at][static_cast<size_t>(kind)]);
        }
        out.add(2, day + ": " + to_string(records) + " (" + classes + ")");
        if (records == 0) silent += (silent.empty() ? "" : ", ") + day;
    }
    out.add(1, "Dias do per\xEDodo sem registro: " + to_string(summary.daysWithoutRecords) +
                   (silent.empty() ? "" : " (" + silent + ")"));
}

void writeTransactions(const BundleSummary& summary, Lines& out) {
    const TransactionCounts& counts = summary.transactions;
    out.heading(
        "Transa\xE7\xF5"
        "es:");
    out.add(1, "Arquivos de hist\xF3rico lidos: " + to_string(counts.files) + " (" +
                   to_string(counts.damagedFiles) + " com dano)");
    out.add(1, "Registros lidos: " + to_string(counts.records));
    // Without a period nothing can be inside or outside it, so the line gives way to one that says
    // all records were counted.
    if (summary.period.known)
        out.add(1, "No per\xEDodo: " + to_string(counts.inPeriod) +
                       "; fora do per\xEDodo: " + to_string(counts.outsidePeriod) +
                       "; sem data: " + to_string(counts.undated));
    else
        out.add(1, "Per\xEDodo desconhecido: contados todos os registros (sem data: " +
                       to_string(counts.undated) + ")");
    if (summary.period.known) writeTransactionDays(summary, out);
    out.add(1, "Por hora:");
    // Hours without records are skipped, unlike days, and a single digit gets a leading 0: 7
    // becomes "07h".
    for (int hour = 0; hour < 24; ++hour)
        if (counts.perHour[hour])
            out.add(2, std::string(hour < 10 ? "0" : "") + to_string(hour) +
                           "h: " + to_string(counts.perHour[hour]));
    std::vector<NamedCount> classes;
    // Built in class order with zeros kept, so the simplified statuses list each class at a fixed
    // place.
    for (int kind = 0; kind < transactionClassCount; ++kind)
        classes.push_back({transactionClassName(kind), counts.perClass[kind]});
    writeCounts("Por rede:", summary.networks, out);
    writeCounts("Por status simplificado:", classes, out);
    writeCounts("Por status:", summary.statuses, out);
    out.add(1, "Com falha ou desfeitas: " + to_string(summary.failed) +
                   "; pendentes: " + to_string(summary.pending));
    writeCounts("Status contados como falha ou desfeita:", summary.failedStatuses, out);
    out.add(1, "Status diferentes de ok: " + to_string(summary.notOk));
    writeCounts("Os dez status mais frequentes diferentes de ok:", summary.topNotOk, out);
}

// Writes per component the totals, one line per day, the files that fall on no day of the period,
// then the silent days.
void writeLogs(const BundleSummary& summary, Lines& out) {
    out.heading("Logs:");
    if (summary.logs.empty()) out.add(1, "nenhum componente");
    for (const ComponentLogs& component : summary.logs) {
        out.add(1, component.kind + " (" + component.package +
                       "): " + to_string(component.total.files) + " arquivo(s), " +
                       sizeText(component.total.bytes));
        std::string silent;
        // A day with no file is still written with its 0, and is also noted in silent for the
        // closing line.
        for (size_t at = 0; at < component.perDay.size(); ++at) {
            const std::string day = readerDayText(summary.period.first + static_cast<int64_t>(at));
            const LogDay& logs = component.perDay[at];
            out.add(2, day + ": " + to_string(logs.files) + " arquivo(s), " + sizeText(logs.bytes));
            if (logs.files == 0) silent += (silent.empty() ? "" : ", ") + day;
        }
        out.add(2, "fora do per\xEDodo ou sem dia: " + to_string(component.outside.files) +
                       " arquivo(s), " + sizeText(component.outside.bytes));
        // A component with no files at all would name every day here, so the line is left out; its
        // total of 0 already says it.
        if (component.total.files && summary.period.known)
            out.add(2, "Dias sem log: " + to_string(component.silentDays) +
                           (silent.empty() ? "" : " (" + silent + ")"));
    }
}

}  // namespace

std::string summaryConsoleText(const BundleSummary& summary) {
    Lines out;
    out.add(0, "Pacote: " + summary.bundleName);
    out.add(0, "Veredito: " + summary.verdict);
    writeFlags(summary, out);
    if (!summary.hasManifest)
        out.heading(
            "Sem manifesto: execu\xE7\xE3o, conte\xFA"
            "do e logs desconhecidos.");
    else {
        writeRun(summary, out);
        writeContents(summary, out);
    }
    // These two sections are written with or without a manifest, while run facts, contents and
    // logs are drawn from the manifest's records.
    writeBenchmark(summary, out);
    writeTransactions(summary, out);
    if (summary.hasManifest) writeLogs(summary, out);
    return out.text;
}
