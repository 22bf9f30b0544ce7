// resumo's text: the summary as the console shows it, red flags first.
#pragma once

#include <string>

#include "reader/summary.h"

// Windows-1252 lines ending in "\n".
std::string summaryConsoleText(const BundleSummary& summary);
