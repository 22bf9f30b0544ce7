// Windows error numbers in words, for the manifest and the console: every
// number platform.h names has its own; any other is "erro N do sistema".
#pragma once

#include <cstdint>
#include <string>

std::string errorWords(uint32_t error);
