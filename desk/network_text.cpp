/*
 * Writes a NetworkView as console text or as tab-separated rows, and supplies the alert lines that
 * the fleet's console text prints too. The console gives the rule, the alerts, each network's days
 * and then the jumps, with rates as percentages. The TSV gives raw counts instead, so rates can be
 * worked out again from them. Sorting and judging are already done in the view.
 */
#include "desk/network_text.h"

#include "desk/view_text.h"
#include "reader/day_numbers.h"

namespace {

using std::to_string;

// The first half counts records and the second half counts shops, so the two "com falha" figures
// differ: a share of the records, then a number of shops.
std::string dayLine(const NetworkDay& day) {
    return readerDayText(day.day) + " " + day.network + ": " + to_string(day.tally.records) +
           " registro(s), " + percentText(day.tally.failed, day.tally.records) + " com falha, " +
           to_string(day.tally.pending) + " pendente(s); " + to_string(day.shops) + " loja(s), " +
           to_string(day.failingShops) + " com falha, " + to_string(day.jumpingShops) +
           " em salto" + (day.alerted ? "  ALERTA" : "");
}

// Takes its numbers from the rule stored in the view, so the thresholds printed are those the
// jumps and alerts below were judged by.
std::string ruleLine(const JumpRule& rule) {
    return "Salto: pelo menos " + to_string(rule.leastRecords) + " registros no dia, " +
           to_string(rule.leastPoints) + " pontos acima e " + to_string(rule.leastTimes) +
           " vezes a base dos " + to_string(rule.baselineDays) + " dias anteriores (base de " +
           to_string(rule.baselineLeastRecords) +
           " registros ou mais); alerta: " + to_string(rule.leastShops) + " lojas ou mais, e " +
           to_string(rule.leastSharePercent) + "% das lojas ativas";
}

}  // namespace

// fleetConsoleText prints these lines as well, so a change of wording shows in both reports.
std::vector<std::string> networkAlertLines(const std::vector<NetworkDay>& alerts) {
    std::vector<std::string> lines;
    for (const NetworkDay& day : alerts)
        lines.push_back(readerDayText(day.day) + " " + day.network + ": " +
                        to_string(day.jumpingShops) + " de " + to_string(day.shops) +
                        " loja(s) em salto, " + percentText(day.tally.failed, day.tally.records) +
                        " com falha");
    return lines;
}

std::string networkConsoleText(const NetworkView& view) {
    ViewLines out;
    out.add(0, "Redes de " + readerDayText(view.firstDay) + " a " + readerDayText(view.lastDay));
    out.add(1, ruleLine(view.rule));
    out.heading("Alertas de rede (" + to_string(view.alerts.size()) + "):");
    out.list(1, networkAlertLines(view.alerts), viewListMost);
    out.heading("Por rede e dia (" + to_string(view.days.size()) + "):");
    std::vector<std::string> lines;
    for (const NetworkDay& day : view.days) lines.push_back(dayLine(day));
    // Every day is shown: redes is the view asked for them.
    out.list(1, lines, lines.size());
    // Each line sets the shop's rate on the day against its baseline rate, with the record count
    // behind each, since a rate from few records weighs less.
    std::vector<std::string> jumps;
    for (const ShopJump& jump : view.jumps)
        jumps.push_back(readerDayText(jump.day) + " " + jump.network + ", loja " + jump.shop +
                        ": " + percentText(jump.tally.failed, jump.tally.records) + " de " +
                        to_string(jump.tally.records) + "; base " +
                        percentText(jump.baseline.failed, jump.baseline.records) + " de " +
                        to_string(jump.baseline.records));
    out.heading("Saltos (" + to_string(jumps.size()) + "):");
    out.list(1, jumps, viewListMost);
    return out.text;
}

// The header and the row below are matched by position alone, so a new column has to go in the
// same place in both.
std::string networkTsv(const NetworkView& view) {
    std::string text = tsvRow({"rede", "dia", "registros", "com_falha", "pendentes", "lojas",
                               "lojas_com_falha", "lojas_em_salto", "alerta"});
    // Networks kept apart by shop can share a name, so two rows may have the same rede and dia.
    // They are separate networks, and their counts are not to be merged by those two columns.
    for (const NetworkDay& day : view.days)
        text += tsvRow({day.network, readerDayText(day.day), to_string(day.tally.records),
                        to_string(day.tally.failed), to_string(day.tally.pending),
                        to_string(day.shops), to_string(day.failingShops),
                        to_string(day.jumpingShops), day.alerted ? "sim" : "nao"});
    return text;
}
