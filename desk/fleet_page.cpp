#include "desk/fleet_page.h"

#include "desk/catalogue_location.h"
#include "desk/network_text.h"
#include "platform/platform.h"
#include "reader/day_numbers.h"
#include "reader/html_text.h"
#include "reader/page_file.h"
#include "reader/page_head.h"
#include "reader/reader_status.h"
#include "reader/shown_text.h"
#include "reader/summary_text.h"
#include "reader/svg_chart.h"

namespace {

using std::to_string;

struct Page {
    std::string html;
    void raw(const std::string& text) { html += text; }
    void element(const char* tag, const std::string& ansi) {
        html += std::string("<") + tag + ">" + htmlText(ansi) + "</" + tag + ">\n";
    }
    // A figure the page's test reads back by its id.
    void figure(const char* label, const char* id, uint64_t value) {
        html +=
            "<dt>" + htmlText(label) + "</dt><dd id=\"" + id + "\">" + to_string(value) + "</dd>";
    }
};

void headline(const FleetView& view, Page& page) {
    page.element("h1", "Frota em " + readerDayText(view.today) + ", \xFAltimos " +
                           to_string(view.days) + " dia(s)");
    page.raw("<dl id=\"resumo\">");
    page.figure("Lojas", "lojas", view.shops);
    page.figure("M\xE1quinas", "maquinas", view.machines);
    page.figure("Pacotes", "pacotes", view.bundles);
    page.figure("Enviaram", "enviaram", view.sent);
    page.figure("Em sil\xEAncio", "silenciosas", view.silent);
    page.figure("Com falhas ou alertas", "com-problemas", view.troubled);
    page.figure("Pacotes com n\xFAmero de cart\xE3o em claro", "com-cartao", view.cardBearing);
    page.raw("</dl>\n");
}

void listSection(Page& page, const char* id, const std::string& title,
                 const std::vector<std::string>& items) {
    page.raw(std::string("<section id=\"") + id + "\">");
    page.element("h2", title + " (" + to_string(items.size()) + ")");
    if (items.empty()) page.element("p", "nenhum");
    page.raw("<ul>");
    for (const std::string& item : items) page.element("li", item);
    page.raw("</ul></section>\n");
}

void worstShops(const FleetView& view, Page& page) {
    page.raw("<section id=\"piores\">");
    page.element("h2", "Lojas, as piores primeiro (" + to_string(view.worst.size()) + ")");
    page.raw(
        "<table class=\"alertas\"><tr><th>Loja</th><th>Falhas</th><th>Avisos</th>"
        "<th>Alertas</th><th>Motivos</th></tr>\n");
    for (const ShopTrouble& shop : view.worst) {
        page.raw("<tr class=\"loja\"><td class=\"nome\">" +
                 htmlText(labelledShop(view.labels, shop.shop)) + "</td><td class=\"n\">" +
                 to_string(shop.failures) + "</td><td class=\"n\">" + to_string(shop.warnings) +
                 "</td><td class=\"n\">" + to_string(shop.flags) + "</td><td><ul>");
        for (const ShopReason& reason : shop.reasons)
            page.raw(std::string("<li class=\"") + flagClass(reason.weight) + "\">" +
                     htmlText(reason.text) + "</li>");
        page.raw("</ul></td></tr>\n");
    }
    page.raw("</table></section>\n");
}

std::vector<std::string> countTexts(const std::vector<NamedCount>& counts) {
    std::vector<std::string> texts;
    for (const NamedCount& count : counts)
        texts.push_back(count.name + ": " + to_string(count.count) + " m\xE1quina(s)");
    return texts;
}

// One chart per grade: how many machines' newest bundles gave each grade.
void gradeCharts(const FleetView& view, Page& page) {
    page.raw("<section id=\"notas\">");
    page.element("h2", "Notas do BenchMark");
    static const char* const colors[3] = {"#4a7ab5", "#d08a2e", "#5a9e5a"};
    for (int kind = 0; kind < 3; ++kind) {
        BarChart chart;
        chart.title = std::string("Nota de ") + gradeName(kind) + ": m\xE1quinas por nota";
        chart.xTitle = std::string("nota de ") + gradeName(kind);
        chart.yTitle = "m\xE1quinas";
        ChartSeries series{gradeName(kind), colors[kind], {}, SeriesLook::plain};
        for (int grade = 1; grade <= 10; ++grade) {
            chart.labels.push_back(to_string(grade));
            series.values.push_back(view.grades[kind][grade]);
        }
        chart.series.push_back(series);
        page.raw(barChartSvg(chart) + barChartTable(chart));
    }
    page.raw("</section>\n");
}

std::vector<std::string> clockTexts(const FleetView& view) {
    std::vector<std::string> texts;
    for (const WrongClock& clock : view.clocks)
        texts.push_back("Loja " + labelledShop(view.labels, clock.shop) + ", " + clock.machine +
                        ": " + clock.clock);
    return texts;
}

void sayError(const std::string& text) {
    platform::consoleWriteError(("ZVLeitor: " + text + "\n").c_str());
}

// SQLite keeps a catalogue in its file and the two beside it.
bool pageIsTheCatalogue(const char* page, const char* catalogue) {
    std::string location;
    if (!catalogueLocation(catalogue, &location) || isClickHouse(location)) return false;
    for (const char* end : {"", "-wal", "-shm", "-journal"})
        if (outputIsTheBundle(page, (location + end).c_str())) return true;
    return false;
}

void sayExists(const char* page) {
    sayError(shownPath(page) + " j\xE1 existe; use --substituir para grav\xE1-la por cima.");
}

}  // namespace

std::string fleetPageHtml(const FleetView& view) {
    Page page;
    page.raw(pageHead("ZVLeitor: frota em " + readerDayText(view.today)));
    headline(view, page);
    listSection(page, "alertas-rede", "Alertas de rede", networkAlertLines(view.alerts));
    worstShops(view, page);
    if (!view.unowned.empty())
        listSection(page, "sem-loja", "Pacotes com falha sem loja", view.unowned);
    listSection(page, "versoes",
                "Vers\xF5"
                "es do kit",
                countTexts(view.kitVersions));
    listSection(page, "sistemas", "Sistemas", countTexts(view.systems));
    gradeCharts(view, page);
    listSection(page, "relogios", "Rel\xF3gios que parecem errados", clockTexts(view));
    page.raw("</body></html>\n");
    return page.html;
}

bool fleetPageMayBeWritten(const char* page, const char* catalogue, ReplaceExisting replace) {
    if (pageIsTheCatalogue(page, catalogue)) {
        sayError(shownPath(page) +
                 " \xE9 o pr\xF3prio cat\xE1logo; a p\xE1gina precisa de outro nome.");
        return false;
    }
    if (replace == ReplaceExisting::no &&
        platform::fileAttributes(page) != platform::invalidFileAttributes) {
        sayExists(page);
        return false;
    }
    return true;
}

int writeFleetPage(const char* page, const char* catalogue, const FleetView& view,
                   ReplaceExisting replace) {
    // Asked again just before writing: the path may have become the catalogue meanwhile.
    if (pageIsTheCatalogue(page, catalogue)) {
        fleetPageMayBeWritten(page, catalogue, replace);
        return readerStatusFailed;
    }
    switch (writePageFile(page, fleetPageHtml(view), replace)) {
        case PageWriting::written:
            break;
        case PageWriting::exists:
            sayExists(page);
            return readerStatusFailed;
        case PageWriting::failed:
            sayError("a p\xE1gina " + shownPath(page) +
                     " n\xE3o p\xF4"
                     "de ser gravada (erro " +
                     to_string(platform::lastError()) + ").");
            return readerStatusFailed;
    }
    platform::consoleWrite(("P\xE1gina gravada: " + shownPath(page) + "\n").c_str());
    return readerStatusWhole;
}
