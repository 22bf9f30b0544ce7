// Texts for the page: Windows-1252 (the program's and the bundle's) as UTF-8,
// with every character that HTML reads as markup written as a reference, so
// that a name such as "<script>" stays text.
#pragma once

#include <string>

// Escaped for an element's content and for an attribute's value in quotes,
// after passing the display every text of the reader passes (shownText):
// the page shows what the console would.
std::string htmlText(const std::string& ansi);
