// Texts as the reader shows them. Every text that comes from a bundle (entry
// names, comments, manifest cells, what its files hold, the bundle's own
// name) passes shownText before it reaches the console or the page: a card
// number in it is masked as the packer masks one, and a control character,
// which could move a terminal's cursor or forge a line, is shown as '?'.
#pragma once

#include <string>

std::string shownText(const std::string& text);

// Whether the masker would change anything of the text: a card number in clear.
bool holdsCardNumber(const std::string& text);

// A path given on the command line as the user typed it (on Linux the
// system's own, not the prefix's drive), through shownText.
std::string shownPath(const char* windowsPath);
