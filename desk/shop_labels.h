// The desk's own names for its shops: an optional file beside ZVLeitor,
// ZVLeitor-lojas.txt, of tab-separated lines "<identifier> <name> <city>"
// (a first line "identificador ..." is a heading). A shop without a line is
// shown by its identifier alone.
#pragma once

#include <map>
#include <string>

struct ShopLabel {
    std::string name, city;
};
using ShopLabels = std::map<std::string, ShopLabel>;

extern const char* const shopLabelsFileName;

// The labels of the file at path (a Windows path); none when it is missing
// or unreadable, as the file is optional.
ShopLabels readShopLabels(const char* path);
// The labels of the file beside the running program.
ShopLabels readProgramShopLabels();

// "<shop> (<name>, <city>)", or the shop alone when it has no label.
std::string labelledShop(const ShopLabels& labels, const std::string& shop);
