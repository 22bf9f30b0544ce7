// comparar on the console (Windows-1252).
#pragma once

#include <string>

#include "desk/bundle_comparison.h"

std::string comparisonConsoleText(const BundleComparison& comparison);
