/*
 * Renders a BundleSummary as one HTML page. reportPageHtml owns a Page, hands it with the summary
 * to one function per section, in reading order, and returns the string they have built. The
 * sections only append, so each has to close the tags it opens. Two encodings meet here: the
 * summary's texts are Windows-1252 and are converted by htmlText on their way in, while markup
 * added raw must already be UTF-8.
 */
#include "reader/report_page.h"

#include "reader/html_text.h"
#include "reader/page_head.h"
#include "reader/report_charts.h"
#include "reader/summary_manifest.h"
#include "reader/summary_text.h"

namespace {

using std::to_string;

// Collects the page. A text that comes from the bundle must go through text, element or
// identified, which escape it; through raw its markup would become part of the page. Tags and ids
// are added unescaped, so they have to be constants of the code.
struct Page {
    std::string html;
    void raw(const std::string& text) { html += text; }
    void text(const std::string& ansi) { html += htmlText(ansi); }
    void element(const char* tag, const std::string& ansi) {
        html += std::string("<") + tag + ">" + htmlText(ansi) + "</" + tag + ">";
    }
    // A text the test of the page reads back by its id.
    void identified(const char* id, const std::string& ansi) {
        html += std::string("<span id=\"") + id + "\">" + htmlText(ansi) + "</span>";
    }
    void count(const char* id, uint64_t value) { identified(id, to_string(value)); }
};

std::string orUnknown(const std::string& text) {
    return text.empty() ? "desconhecido" : text;
}

void head(const BundleSummary& summary, Page& page) {
    // The name is passed unescaped because pageHead escapes the title; doing it here too would
    // show the entities to the reader.
    page.raw(pageHead("ZVLeitor: " + summary.bundleName));
}

// "Computador VM, servidor 12, cliente 777": the shop as the desk names it,
// the server first, as the bundle's own name does.
std::string shopName(const BundleSummary& summary) {
    if (!summary.hasManifest) return "Loja desconhecida: pacote sem manifesto";
    std::string name = "Computador " + orUnknown(summary.run.computer);
    // The kinds are the outer loop, so servers come before clients whatever order the manifest
    // has. Other kinds, such as Tubrix, stay out of the name.
    for (const char* kind : {"servidor", "cliente"})
        for (const SummaryComponent& component : summary.run.components)
            if (component.kind == kind)
                name += ", " + component.kind + " " + orUnknown(component.number);
    return name;
}

std::string componentsText(const RunFacts& run) {
    std::string text;
    // Gives, for example, "servidor 12 (C:\Zelvo\Servidor); Tubrix (C:\Welmar\Tubrix)": a Tubrix
    // shows no number even when it has one, and the separator is left out while the text is still
    // empty.
    for (const SummaryComponent& component : run.components)
        text +=
            (text.empty() ? "" : "; ") + component.kind +
            (component.kind == "Tubrix" || component.number.empty() ? "" : " " + component.number) +
            " (" + component.folder + ")";
    return text.empty() ? "nenhum no manifesto" : text;
}

// Adds one label and value to the definition list of the header. The value carries the id, which
// must be unique on the page for a lookup by id to work.
void fact(Page& page, const std::string& label, const char* id, const std::string& value) {
    page.raw("<dt>");
    page.text(label);
    page.raw("</dt><dd>");
    page.identified(id, value);
    page.raw("</dd>");
}

void shop(const BundleSummary& summary, Page& page) {
    const RunFacts& run = summary.run;
    page.raw("<header id=\"loja\"><h1 id=\"nome-loja\">");
    page.text(shopName(summary));
    page.raw("</h1><dl>");
    // Without a manifest the list holds just the bundle's name; the heading above already says
    // that the manifest is missing.
    if (summary.hasManifest) {
        std::string period = orUnknown(run.period);
        // The number of days is added only when the period could be understood: "14/11/2016 -
        // 16/11/2016" then ends in "(3 dia(s))".
        if (summary.period.known) period += " (" + to_string(summary.period.days()) + " dia(s))";
        fact(page, "Per\xEDodo", "periodo", period);
        fact(page, "Empacotado em", "empacotado", orUnknown(run.end));
        fact(page, "Componentes", "componentes", componentsText(run));
        fact(page, "Kit", "kit",
             orUnknown(run.kitVersion) + (run.version.empty() ? "" : " (" + run.version + ")"));
        fact(page, "Sistema", "sistema", run.system);
    }
    fact(page, "Pacote", "pacote", summary.bundleName);
    page.raw("</dl></header>\n");
}

// The colour of the verdict: the worst flag's (they come worst first),
// green without any.
const char* verdictClass(const BundleSummary& summary) {
    // The test for an empty list has to come first, since front() of an empty vector is undefined.
    return summary.flags.empty() ? "inteiro" : flagClass(summary.flags.front().weight);
}

void verdict(const BundleSummary& summary, Page& page) {
    // One of the fixed class names, so it can go into an attribute unescaped.
    const char* worst = verdictClass(summary);
    page.raw(std::string("<section id=\"resultado\"><p id=\"caixa-veredito\" class=\"") + worst +
             "\">");
    page.identified("veredito", summary.verdict);
    // The middle dot is a Windows-1252 byte, \xB7, so this piece goes through text and not through
    // raw.
    if (!summary.flags.empty())
        page.text(" \xB7 " + to_string(summary.flags.size()) +
                  " alerta(s), o mais grave: " + flagLabel(summary.flags.front().weight));
    page.raw("</p>\n<h2>Alertas (");
    page.count("alertas", summary.flags.size());
    page.raw(")</h2>\n<table class=\"alertas\">");
    if (summary.flags.empty()) page.raw("<tr><td>nenhum</td></tr>");
    for (const SummaryFlag& flag : summary.flags) {
        // The class and the label are added raw and so must stay ASCII without markup; the flag's
        // own two texts follow through text.
        page.raw(std::string("<tr class=\"") + flagClass(flag.weight) + "\"><td class=\"peso\">" +
                 flagLabel(flag.weight) + "</td><td>");
        page.text(flag.about);
        page.raw("</td><td>");
        page.text(flag.text);
        page.raw("</td></tr>");
    }
    page.raw("</table></section>\n");
}

void chartWithValues(Page& page, const BarChart& chart) {
    // Both calls return finished markup, which must not be escaped again. They receive the chart's
    // Windows-1252 titles and names, so the escaping and conversion have to happen inside them.
    page.raw(barChartSvg(chart) + barChartTable(chart));
}

void charts(const BundleSummary& summary, Page& page) {
    // raw converts nothing, so the accents are spelled in UTF-8: \xC3\xA7 here is the \xE7 of the
    // texts that pass through text. The literal is split so that the last escape does not take in
    // the e of "es".
    page.raw(
        "<section><h2>Transa\xC3\xA7\xC3\xB5"
        "es por dia</h2>");
    if (summary.period.known)
        chartWithValues(page, transactionsPerDayChart(summary));
    else
        page.raw(
            "<p class=\"nota\">Per\xC3\xAD"
            "odo desconhecido.</p>");
    page.raw(
        "</section>\n<section><h2>Transa\xC3\xA7\xC3\xB5"
        "es por hora do dia</h2>");
    // Counts by hour need no period, so this chart is drawn even when the period is unknown.
    chartWithValues(page, transactionsPerHourChart(summary));
    page.raw("</section>\n<section><h2>Logs: tamanho por dia e componente</h2>");
    // The chart needs both: the period gives its days and the components give its series.
    if (summary.period.known && !summary.logs.empty()) {
        chartWithValues(page, logBytesPerDayChart(summary));
        page.raw(
            "<p class=\"nota\">Cada log conta no dia que o seu nome traz; sem data no nome, no "
            "dia da sua \xC3\xBAltima grava\xC3\xA7\xC3\xA3o.</p>");
    } else
        page.raw(
            "<p class=\"nota\">Sem per\xC3\xAD"
            "odo ou sem componentes.</p>");
    page.raw("</section>\n<section><h2>BenchMark</h2>");
    // Grades are charted only when the result was read; a missing result and an unreadable one get
    // a sentence each, the latter with its reason. element converts from Windows-1252, hence \xED
    // in that sentence and not \xC3\xAD.
    if (summary.benchmark.found == BenchmarkFound::read)
        chartWithValues(page, benchmarkGradesChart(summary));
    else
        page.element("p", summary.benchmark.found == BenchmarkFound::missing
                              ? "Sem resultado no pacote."
                              : "Resultado ileg\xEDvel: " + summary.benchmark.why);
    page.raw("</section>\n");
}

// Escapes the label as well as the value, because some labels contain names taken from the bundle,
// such as a component's kind.
void tableRow(Page& page, const std::string& label, const std::string& value) {
    page.raw("<tr><th>");
    page.text(label);
    page.raw("</th><td>");
    page.text(value);
    page.raw("</td></tr>");
}

// Differs from tableRow in its value cell: the number is aligned right by the class n and carries
// an id by which it can be found.
void countRow(Page& page, const std::string& label, const char* id, uint64_t value) {
    page.raw("<tr><th>");
    page.text(label);
    page.raw("</th><td class=\"n\">");
    page.count(id, value);
    page.raw("</td></tr>");
}

void leftOut(const BundleSummary& summary, Page& page) {
    const BundleContents& contents = summary.contents;
    page.raw("<section><h2>Deixados de fora: ");
    page.count("deixados", contents.omitted);
    page.raw("</h2><table><tr><th>Motivo</th><th>Quantos</th><th>Os primeiros</th></tr>");
    for (const OmissionGroup& group : contents.omissions) {
        page.raw("<tr><td>");
        page.text(group.reason);
        // The count is the group's own figure and not the length of first, which holds just the
        // names to be listed.
        page.raw("</td><td class=\"n\">" + to_string(group.count) + "</td><td>");
        for (const std::string& name : group.first) {
            // Each name is escaped by itself and the line break added raw, since a break passed
            // through text would be shown as characters.
            page.text(name);
            page.raw("<br>");
        }
        page.raw("</td></tr>");
    }
    page.raw("</table></section>\n");
}

void runFacts(const BundleSummary& summary, Page& page) {
    const RunFacts& run = summary.run;
    page.raw("<section><h2>Execu\xC3\xA7\xC3\xA3o</h2><table>");
    tableRow(page, "Computador", run.computer);
    for (const SummaryComponent& component : run.components)
        tableRow(page, "Componente " + component.kind,
                 component.number + " (" + component.package + ", " + component.folder + ")");
    // Only the kit's version gets a word when it is empty; the plain fields around it then leave
    // their cell blank.
    tableRow(page, "Vers\xE3o do kit", run.kitVersion.empty() ? "desconhecida" : run.kitVersion);
    tableRow(page, "Vers\xE3o", run.version);
    tableRow(page, "Linha de comando", run.command);
    tableRow(page, "Per\xEDodo", run.period);
    tableRow(page,
             "In\xED"
             "cio",
             run.start);
    tableRow(page, "Fim", run.end);
    tableRow(page, "Sistema", run.system);
    page.raw("</table></section>\n");
}

void contentsTable(const BundleSummary& summary, Page& page) {
    const BundleContents& contents = summary.contents;
    page.raw(
        "<section><h2>Conte\xC3\xBA"
        "do</h2><table>");
    countRow(page, "Arquivos coletados", "arquivos", contents.files);
    tableRow(page, "Tamanho coletado", sizeText(contents.bytes));
    countRow(page, "Avisos do compactador", "compactador", contents.archiverProblems.size());
    countRow(page, "Entradas mantidas de um arquivo anterior", "anteriores", contents.earlierKept);
    for (const std::string& aside : contents.earlierSetAside)
        tableRow(page, "Arquivo anterior separado", aside);
    // Masked numbers and masked tracks are reported as one figure.
    countRow(page, "N\xFAmeros de cart\xE3o mascarados", "mascarados",
             contents.maskedNumbers + contents.maskedTracks);
    // The total and its breakdown appear only when some exception is listed. With 2 kept by one
    // exception and 1 by another, the total row says 3 and a row for each follows.
    if (!contents.kept.empty())
        countRow(page,
                 "N\xFAmeros mantidos inteiros pelas exce\xE7\xF5"
                 "es",
                 "mantidos", keptNumbers(contents));
    for (const NamedCount& kept : contents.kept)
        tableRow(page, "Mantidos: " + kept.name, to_string(kept.count));
    countRow(page,
             "Exporta\xE7\xF5"
             "es do hist\xF3rico",
             "exportacoes", contents.exports);
    page.raw("</table></section>\n");
}

// Shows the counts in the order given, without sorting them; an empty list gets a single row
// saying so, in place of an empty table.
void countsTable(Page& page, const char* title, const std::vector<NamedCount>& counts) {
    page.raw("<h3>");
    page.text(title);
    page.raw("</h3><table>");
    if (counts.empty()) page.raw("<tr><td>nenhum</td></tr>");
    for (const NamedCount& count : counts) {
        page.raw("<tr><td>");
        page.text(count.name);
        page.raw("</td><td class=\"n\">" + to_string(count.count) + "</td></tr>");
    }
    page.raw("</table>");
}

void transactions(const BundleSummary& summary, Page& page) {
    const TransactionCounts& counts = summary.transactions;
    page.raw(
        "<section><h2>Transa\xC3\xA7\xC3\xB5"
        "es</h2><table>");
    countRow(page, "Arquivos de hist\xF3rico lidos", "historicos", counts.files);
    countRow(page, "Com dano", "danificados", counts.damagedFiles);
    countRow(page, "Registros lidos", "registros", counts.records);
    countRow(page, "No per\xEDodo", "no-periodo", counts.inPeriod);
    countRow(page, "Fora do per\xEDodo", "fora-periodo", counts.outsidePeriod);
    countRow(page, "Sem data", "sem-data", counts.undated);
    countRow(page, "Status diferentes de ok", "nao-ok", summary.notOk);
    countRow(page, "Dias do per\xEDodo sem registro", "dias-sem-registro",
             summary.daysWithoutRecords);
    page.raw("</table>");
    // The counts by class are indexed by kind, so they are paired with their names to fit
    // countsTable. Classes with a count of zero keep their row.
    std::vector<NamedCount> classes;
    for (int kind = 0; kind < transactionClassCount; ++kind)
        classes.push_back({transactionClassName(kind), counts.perClass[kind]});
    countsTable(page, "Por rede", summary.networks);
    countsTable(page, "Por status simplificado", classes);
    // The list is printed as the summary holds it; the ten of the title is not enforced here.
    countsTable(page, "Os dez status mais frequentes diferentes de ok", summary.topNotOk);
    countsTable(page, "Por status", summary.statuses);
    page.raw("</section>\n");
}

void logs(const BundleSummary& summary, Page& page) {
    page.raw(
        "<section><h2>Logs</h2><table><tr><th>Componente</th><th>Arquivos</th>"
        "<th>Tamanho</th><th>Fora do per\xC3\xAD"
        "odo</th><th>Dias sem log</th></tr>");
    for (const ComponentLogs& component : summary.logs) {
        page.raw("<tr><td>");
        // Names go through text, whereas the counts in this row are digits from to_string and can
        // be added raw.
        page.text(component.kind + " (" + component.package + ")");
        page.raw("</td><td class=\"n\">" + to_string(component.total.files) + "</td><td>");
        page.text(sizeText(component.total.bytes));
        page.raw("</td><td class=\"n\">" + to_string(component.outside.files) +
                 "</td><td class=\"n\">" + to_string(component.silentDays) + "</td></tr>");
    }
    page.raw("</table></section>\n");
}

void machine(const BundleSummary& summary, Page& page) {
    const BenchmarkReading& benchmark = summary.benchmark;
    page.raw("<section><h2>M\xC3\xA1quina</h2><table>");
    // Without a result that was read, the table holds only the desk's limits; the BenchMark
    // section of charts has already said why.
    if (benchmark.found == BenchmarkFound::read) {
        tableRow(page, "Resultado", benchmark.entry + " (" + benchmark.header + ")");
        for (int kind = 0; kind < 3; ++kind)
            tableRow(page, std::string("Nota de ") + gradeName(kind),
                     to_string(benchmark.grades[kind]) + " (m\xEDnimo " +
                         limitText(summary.limits.grades[kind]) + ")");
        // A negative count is treated as not given and its row skipped, while a count of zero is
        // shown.
        for (int kind = 0; kind < 3; ++kind)
            if (benchmark.counts[kind] >= 0)
                tableRow(page,
                         std::string("Opera\xE7\xF5"
                                     "es de ") +
                             gradeName(kind),
                         to_string(benchmark.counts[kind]));
        for (const BenchmarkFigure& figure : benchmark.figures)
            tableRow(page, figure.label, figure.value);
    }
    tableRow(page, "Limites da mesa", limitsFileText(summary.limits));
    page.raw("</table></section>\n");
}

void checks(const BundleSummary& summary, Page& page) {
    page.raw("<section><h2>Verifica\xC3\xA7\xC3\xA3o</h2><ul>");
    for (const CheckLine& line : summary.checks) {
        // The label goes in raw and must stay plain ASCII; the line's text may quote the bundle,
        // so it is escaped.
        page.raw(std::string("<li><b>") + checkResultLabel(line.result) + "</b> ");
        page.text(line.text);
        page.raw("</li>");
    }
    page.raw("</ul></section>\n");
}

}  // namespace

std::string reportPageHtml(const BundleSummary& summary) {
    Page page;
    // Has to come first: it opens the html and body elements that the last raw call closes.
    head(summary, page);
    shop(summary, page);
    verdict(summary, page);
    charts(summary, page);
    leftOut(summary, page);
    // These tables are filled from the manifest's facts and would be blank or zero without one.
    // The omissions, transactions, machine and checks are shown in either case.
    if (summary.hasManifest) {
        runFacts(summary, page);
        contentsTable(summary, page);
    }
    transactions(summary, page);
    if (summary.hasManifest) logs(summary, page);
    machine(summary, page);
    checks(summary, page);
    page.raw("</body></html>\n");
    return page.html;
}
