// Words the console and the page share, so that both say the same.
#pragma once

#include <cstdint>
#include <string>

#include "reader/summary.h"

// The status classes of the export's second column: pendente, confirmada...
const char* transactionClassName(int statusClass);
const char* gradeName(int kind);  // "criptografia", "escrita", "leitura"
// "FALHA", "AVISO", "ALERTA".
const char* flagLabel(FlagWeight weight);
// "<limit>" or "desconhecido".
std::string limitText(const DeskLimit& limit);
// "12 KB", "3,4 MB"...
std::string sizeText(uint64_t bytes);
// What the desk's limits file is: its path, and whether it was found.
std::string limitsFileText(const DeskLimits& limits);
