// loja on the console (Windows-1252) and as TSV, one row per day.
#pragma once

#include <string>

#include "desk/shop_view.h"

std::string shopConsoleText(const ShopView& view);
std::string shopTsv(const ShopView& view);
