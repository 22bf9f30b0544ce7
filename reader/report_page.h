// relatorio's page: the summary as one self-contained HTML file (UTF-8),
// readable offline and printed. Its styles and SVG charts are inline and its
// content-security policy forbids every request, so opening it fetches
// nothing from anywhere.
#pragma once

#include <string>

#include "reader/summary.h"

std::string reportPageHtml(const BundleSummary& summary);
