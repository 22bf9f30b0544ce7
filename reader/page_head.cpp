/*
 * Builds the opening of an HTML page as one string, up to the opened body, and maps a flag's
 * weight to the CSS class that colours it. The classes flagClass returns are selectors in the
 * style sheet, so a name changed in one must change in the other. The caller adds the content and
 * closes body and html.
 */
#include "reader/page_head.h"

#include "reader/html_text.h"

namespace {

// Goes into the page unescaped and unconverted, so it has to stay ASCII. Alert rows carry the same
// classes as the verdict box; the table's own rules undo the background and colour just the weight
// cell.
const char pageStyle[] =
    "body{font-family:sans-serif;margin:1.5em auto;max-width:60em;color:#222;line-height:1.35;"
    "-webkit-print-color-adjust:exact;print-color-adjust:exact}"
    "h1{font-size:1.45em;margin:0 0 .3em}h2{font-size:1.15em;border-bottom:1px solid #bbb;"
    "margin-top:1.6em}"
    "#loja dl{margin:.2em 0 .6em}"
    "#caixa-veredito{font-size:1.25em;font-weight:bold;padding:.4em .6em;border-radius:4px;"
    "border:2px solid}"
    ".inteiro{background:#dff0d8;color:#1d5e20}.falha{background:#f8d7d4;color:#8a1f17}"
    ".aviso{background:#fcebc9;color:#7a4d00}.alerta{background:#ece2f5;color:#4b2a70}"
    "table.alertas td.peso{font-weight:bold}"
    "table.alertas tr.falha td.peso{color:#a01b12}table.alertas tr.aviso td.peso{color:#9a6200}"
    "table.alertas tr.alerta td.peso{color:#6b3d9a}table.alertas tr{background:none}"
    "table{border-collapse:collapse;margin:.4em 0}td,th{border:1px solid #ccc;padding:.15em .5em;"
    "text-align:left;vertical-align:top}td.n{text-align:right}"
    "table.valores{font-size:.85em;margin-bottom:1em}table.valores "
    "th{font-weight:normal;background:#f3f3f3}caption{text-align:left;font-style:italic;color:#555}"
    "svg.grafico{width:100%;height:auto;max-width:720px;font-size:11px;display:block}"
    "dl{display:grid;grid-template-columns:max-content auto;gap:.1em 1em}dt{font-weight:bold}"
    "dd{margin:0;word-break:break-all}.nota{color:#555}"
    "@media print{body{margin:0;max-width:none;font-size:10pt}"
    "h2{break-after:avoid}svg.grafico{break-inside:avoid}}";

}  // namespace

// The flag case falls to the last return, which also serves a value outside the enum.
const char* flagClass(FlagWeight weight) {
    switch (weight) {
        case FlagWeight::fail:
            return "falha";
        case FlagWeight::warn:
            return "aviso";
        case FlagWeight::flag:
            break;
    }
    return "alerta";
}

std::string pageHead(const std::string& title) {
    // The title alone passes through htmlText; under default-src 'none' the inline style element
    // works only because style-src allows it.
    return std::string(
               "<!DOCTYPE html>\n<html lang=\"pt-BR\"><head><meta charset=\"utf-8\">\n"
               "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
               "style-src 'unsafe-inline'; img-src data:\">\n<title>") +
           htmlText(title) + "</title>\n<style>" + pageStyle + "</style></head>\n<body>\n";
}
