// Texts as the reader shows them. Those from a bundle (entry names, what its
// files hold) come from outside: a control character in a name could move a
// terminal's cursor or forge a line, so each is shown as '?'.
#pragma once

#include <string>

std::string shownText(const std::string& text);

// A path given on the command line as the user typed it: on Linux the
// system's own, not the prefix's drive.
std::string shownPath(const char* windowsPath);
