// Texts from a bundle (entry names, manifest rows) as the reader shows them.
// They come from outside: a control character in a name could move a
// terminal's cursor or clear its screen, so each is shown as '?'.
#pragma once

#include <string>

std::string shownText(const std::string& text);

// Writes a line to the console: text, with its control characters shown as
// '?', and a line end.
void writeShownLine(const std::string& text);
