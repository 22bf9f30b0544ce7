#include "reader/report_page.h"

#include "reader/html_text.h"

std::string reportPageHtml(const BundleSummary& summary) {
    return "<!DOCTYPE html><p id=\"veredito\">" + htmlText(summary.verdict) + "</p>";
}
