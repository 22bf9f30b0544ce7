#include "desk/comparison_text.h"

#include "desk/view_text.h"
#include "reader/day_numbers.h"
#include "reader/summary_text.h"

namespace {

using std::to_string;

std::string bundleText(const CatalogueBundle& bundle) {
    return (bundle.bundleName.empty() ? bundle.sha256 : bundle.bundleName) + " (" +
           (bundle.periodKnown
                ? readerDayText(bundle.firstDay) + " a " + readerDayText(bundle.lastDay)
                : std::string("per\xEDodo desconhecido")) +
           ")";
}

void listed(ViewLines& out, const std::string& title, const std::vector<std::string>& items) {
    out.heading(title + " (" + to_string(items.size()) + "):");
    out.list(1, items, viewListMost);
}

std::string dayLine(const ComparedDay& day) {
    return readerDayText(day.day) + ": com falha " +
           percentText(day.older.failed, day.older.records) + " de " +
           to_string(day.older.records) + " -> " +
           percentText(day.newer.failed, day.newer.records) + " de " +
           to_string(day.newer.records) + "; logs " + sizeText(day.olderLogBytes) + " -> " +
           sizeText(day.newerLogBytes);
}

}  // namespace

std::string comparisonConsoleText(const BundleComparison& c) {
    ViewLines out;
    if (!c.sameShop)
        out.add(0, "Os pacotes s\xE3o de lojas diferentes: " + c.older.shop + " e " + c.newer.shop +
                       ".");
    out.add(0, "Mais antigo: " + bundleText(c.older));
    out.add(0, "Mais novo: " + bundleText(c.newer));
    std::vector<std::string> changes;
    for (const ComparedChange& change : c.changes)
        changes.push_back(change.what + ": " + (change.older.empty() ? "-" : change.older) +
                          " -> " + (change.newer.empty() ? "-" : change.newer));
    listed(out, "O que mudou", changes);
    listed(out, "Alertas que apareceram", c.flagsAppeared);
    listed(out, "Alertas que sumiram", c.flagsGone);
    listed(out, "Deixados de fora s\xF3 no mais novo", c.newlyOmitted);
    listed(out, "Deixados de fora s\xF3 no mais antigo", c.noLongerOmitted);
    listed(out, "Redes que apareceram", c.networksAppeared);
    listed(out, "Redes que sumiram", c.networksGone);
    std::vector<std::string> days;
    for (const ComparedDay& day : c.days) days.push_back(dayLine(day));
    out.heading("Dias em comum (" + to_string(days.size()) + "), do mais antigo para o mais novo:");
    out.list(1, days, days.size());
    return out.text;
}
