/*
 * Renders a ShopView as Portuguese text, either as a console report or as a TSV table. Small
 * helpers each word one bundle, day or span, and shopConsoleText lays their lines out under
 * headings. The view's days run forward: the console walks them backwards to show the newest
 * first, while the TSV keeps their order.
 */
#include "desk/shop_text.h"

#include "desk/view_text.h"
#include "reader/day_numbers.h"
#include "reader/summary_text.h"

namespace {

using std::to_string;

std::string periodOf(const CatalogueBundle& bundle) {
    if (!bundle.periodKnown) return "per\xEDodo desconhecido";
    return readerDayText(bundle.firstDay) + " a " + readerDayText(bundle.lastDay);
}

std::string gradesOf(const CatalogueBundle& bundle) {
    // Grades are printed only when the benchmark was read, so a bundle without one is not shown
    // with figures that look like results.
    if (bundle.benchmarkFound != BenchmarkFound::read) return "sem notas";
    return "notas " + to_string(bundle.grades[0]) + "/" + to_string(bundle.grades[1]) + "/" +
           to_string(bundle.grades[2]);
}

std::string bundleLine(const ShopBundle& line) {
    const CatalogueBundle& b = line.bundle;
    // The SHA-256 is cut to 12 characters, as in ShopDay's owners, so that a day's owner can be
    // matched to its bundle by eye.
    return periodOf(b) + " " + b.machine + " " + b.sha256.substr(0, 12) + ": " + b.verdict + "; " +
           gradesOf(b) + "; kit " + b.kitVersion + "; " + to_string(line.failures) + " falha(s), " +
           to_string(line.warnings) + " aviso(s), " + to_string(line.flags) + " alerta(s)";
}

std::string dayLine(const ShopDay& day) {
    std::string line = readerDayText(day.day) + ":";
    // The four classes are the slots of byClass, and every class but the first is preceded by a
    // comma.
    for (int statusClass = 0; statusClass < 4; ++statusClass)
        line += std::string(statusClass ? "," : "") + " " + transactionClassName(statusClass) +
                " " + to_string(day.byClass[statusClass]);
    return line + "; logs " + to_string(day.logFiles) + " arquivo(s), " + sizeText(day.logBytes) +
           "; de " + joined(day.owners, ", ");
}

std::string spanLine(const char* what, const SpanFigures& span) {
    const std::string head = std::string(what) + " (" + readerDayText(span.firstDay) + " a " +
                             readerDayText(span.lastDay) + "): ";
    // Returning here keeps the averages below from dividing by zero. They are whole-number
    // divisions by owned days, not by the span's length: 85 records over 7 owned days show as 12 a
    // day.
    if (span.ownedDays == 0) return head + "nenhum dia no cat\xE1logo";
    return head + to_string(span.ownedDays) + " dia(s) no cat\xE1logo, " +
           to_string(span.records / span.ownedDays) + " registro(s) por dia, " +
           percentText(span.failed, span.records) + " com falha, " + to_string(span.pending) +
           " pendente(s), " + sizeText(span.logBytes / span.ownedDays) + " de log por dia";
}

}  // namespace

std::string shopConsoleText(const ShopView& view) {
    ViewLines out;
    // shopView leaves label empty, so the identifier is shown unless the caller has set a label on
    // the view.
    out.add(0, "Loja " + (view.label.empty() ? view.shop : view.label) +
                   (view.machine.empty() ? "" : ", m\xE1quina " + view.machine) + ": " +
                   to_string(view.bundles.size()) + " pacote(s), " + to_string(view.days.size()) +
                   " dia(s) com dono");
    if (view.compared) {
        out.add(1, spanLine("Per\xEDodo mais recente", view.recent));
        out.add(1, spanLine("Os 30 dias antes", view.previous));
    }
    out.heading("Pacotes, do mais antigo ao mais novo:");
    std::vector<std::string> bundles;
    for (const ShopBundle& line : view.bundles) bundles.push_back(bundleLine(line));
    out.list(1, bundles, bundles.size());
    out.heading("Dias, do mais recente (registros por classe, logs e de que pacote):");
    std::vector<std::string> days;
    for (auto it = view.days.rbegin(); it != view.days.rend(); ++it) days.push_back(dayLine(*it));
    out.list(1, days, static_cast<size_t>(shopPreviousDays) + 1);
    return out.text;
}

std::string shopTsv(const ShopView& view) {
    // The four class columns name byClass[0] to byClass[3] in that order, so headings and cells
    // must be changed together. The heading row is written even when there are no days.
    std::string text = tsvRow({"dia", "pendentes", "confirmadas", "desfeitas_ou_falha", "em_curso",
                               "arquivos_de_log", "bytes_de_log", "donos"});
    for (const ShopDay& day : view.days) {
        text +=
            tsvRow({readerDayText(day.day), to_string(day.byClass[0]), to_string(day.byClass[1]),
                    to_string(day.byClass[2]), to_string(day.byClass[3]), to_string(day.logFiles),
                    to_string(day.logBytes), joined(day.owners, ", ")});
    }
    return text;
}
