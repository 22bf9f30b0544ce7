// Where a catalogue lies, as typed on the command line: a ClickHouse address
// as it is, or a file's Windows path.
#pragma once

#include <string>

bool isClickHouse(const std::string& location);
// False when the path does not fit.
bool catalogueLocation(const char* argument, std::string* location);
