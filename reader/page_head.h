// What every page of the reader begins with: its content-security policy,
// which forbids every request, its inline styles and its title, so that the
// pages read alike and none of them fetches anything.
#pragma once

#include <string>

#include "reader/summary.h"

// Up to <body>; title is Windows-1252.
std::string pageHead(const std::string& title);
// The class of a flag's row: "falha", "aviso", "alerta".
const char* flagClass(FlagWeight weight);
