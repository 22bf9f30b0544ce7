// redes on the console (Windows-1252) and as TSV, one row per network and day.
#pragma once

#include <string>
#include <vector>

#include "desk/network_view.h"

// "dd/mm/aaaa <rede>: 4 de 12 loja(s) em salto, 31,0% com falha": one line per alert.
std::vector<std::string> networkAlertLines(const std::vector<NetworkDay>& alerts);

std::string networkConsoleText(const NetworkView& view);
std::string networkTsv(const NetworkView& view);
