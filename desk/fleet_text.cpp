/*
 * Turns a finished FleetView into text in two forms: console lines gathered in a ViewLines, and
 * tab-separated rows. The figures arrive ready and are printed in the order the view holds them,
 * so the ranking of shops and reasons is settled before this code runs. Console lists are cut at
 * viewListMost, while the TSV walks the whole of view.worst. Accented letters are written as
 * Windows-1252 escapes, and new wording has to follow suit.
 */
#include "desk/fleet_text.h"

#include "desk/network_text.h"
#include "desk/view_text.h"
#include "reader/day_numbers.h"
#include "reader/summary_text.h"

namespace {

using std::to_string;

std::vector<std::string> countLines(const std::vector<NamedCount>& counts) {
    std::vector<std::string> lines;
    for (const NamedCount& count : counts)
        lines.push_back(count.name + ": " + to_string(count.count) + " m\xE1quina(s)");
    return lines;
}

std::vector<std::string> reasonTexts(const ShopTrouble& shop) {
    std::vector<std::string> texts;
    for (const ShopReason& reason : shop.reasons) texts.push_back(reason.text);
    return texts;
}

// Cuts the shops by hand instead of through out.list, because each shop is a line followed by its
// own nested list of reasons, and that inner list has its own limit.
void writeWorst(const FleetView& view, ViewLines& out) {
    out.heading("Lojas, as piores primeiro (" + to_string(view.worst.size()) + "):");
    if (view.worst.empty()) out.add(1, "nenhuma");
    for (size_t at = 0; at < view.worst.size() && at < viewListMost; ++at) {
        const ShopTrouble& shop = view.worst[at];
        out.add(1, "Loja " + labelledShop(view.labels, shop.shop) + ": " +
                       to_string(shop.failures) + " falha(s), " + to_string(shop.warnings) +
                       " aviso(s), " + to_string(shop.flags) + " alerta(s)");
        out.list(2, reasonTexts(shop), viewListMost);
    }
    // The remainder is what the loop above did not reach: 14 shops with a limit of 10 end in "e
    // mais 4".
    if (view.worst.size() > viewListMost)
        out.add(1, "e mais " + to_string(view.worst.size() - viewListMost));
}

void writeGrades(const FleetView& view, ViewLines& out) {
    out.heading("Notas do BenchMark (m\xE1quinas por nota, da 1 \xE0 10; sem nota):");
    for (int kind = 0; kind < 3; ++kind) {
        std::vector<std::string> counts;
        // Slot 0 holds the machines without a usable grade, so the loop starts at 1 and that slot
        // is printed after the semicolon.
        for (int grade = 1; grade <= 10; ++grade)
            counts.push_back(to_string(view.grades[kind][grade]));
        out.add(1, std::string(gradeName(kind)) + ": " + joined(counts, " ") + "; " +
                       to_string(view.grades[kind][0]));
    }
}

std::vector<std::string> clockLines(const FleetView& view) {
    std::vector<std::string> lines;
    for (const WrongClock& clock : view.clocks)
        lines.push_back("Loja " + labelledShop(view.labels, clock.shop) + ", " + clock.machine +
                        ": " + clock.clock);
    return lines;
}

}  // namespace

// fleetView leaves view.labels as it is by default, so a caller that wants shop names here has to
// fill it in between the two calls.
std::string fleetConsoleText(const FleetView& view) {
    ViewLines out;
    out.add(0, "Frota em " + readerDayText(view.today) + ", \xFAltimos " + to_string(view.days) +
                   " dia(s): " + to_string(view.shops) + " loja(s), " + to_string(view.machines) +
                   " m\xE1quina(s), " + to_string(view.bundles) + " pacote(s)");
    out.add(1, "Enviaram: " + to_string(view.sent) + "; em sil\xEAncio: " + to_string(view.silent) +
                   "; com falhas ou alertas: " + to_string(view.troubled));
    out.add(1, "Pacotes com n\xFAmero de cart\xE3o em claro: " + to_string(view.cardBearing));
    out.heading("Alertas de rede (" + to_string(view.alerts.size()) + "):");
    out.list(1, networkAlertLines(view.alerts), viewListMost);
    writeWorst(view, out);
    if (!view.unowned.empty()) {
        out.heading("Pacotes com falha sem loja (" + to_string(view.unowned.size()) + "):");
        out.list(1, view.unowned, viewListMost);
    }
    // The literal is split because a hex escape swallows every hex digit after it: "\xF5es" would
    // read the e as part of the number.
    out.heading(
        "Vers\xF5"
        "es do kit:");
    out.list(1, countLines(view.kitVersions), viewListMost);
    out.heading("Sistemas:");
    out.list(1, countLines(view.systems), viewListMost);
    writeGrades(view, out);
    out.heading("Rel\xF3gios que parecem errados (" + to_string(view.clocks.size()) + "):");
    out.list(1, clockLines(view), viewListMost);
    return out.text;
}

std::string fleetTsv(const FleetView& view) {
    std::string text = tsvRow(
        {"loja", "fim_mais_recente", "em_silencio", "falhas", "avisos", "alertas", "motivos"});
    for (const ShopTrouble& shop : view.worst) {
        // A newestEnd of -1 means no known period and becomes an empty cell, which keeps the
        // columns aligned. The reasons share one cell, joined in their sorted order.
        text +=
            tsvRow({shop.shop, shop.newestEnd < 0 ? "" : readerDayText(shop.newestEnd),
                    shop.silent ? "sim" : "nao", to_string(shop.failures), to_string(shop.warnings),
                    to_string(shop.flags), joined(reasonTexts(shop), "; ")});
    }
    return text;
}
