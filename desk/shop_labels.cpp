/*
 * Turns an optional tab-separated text file into a map from shop identifier to name and city, and
 * sets that label beside an identifier for display. readProgramShopLabels builds the path beside
 * the running program and passes it to readShopLabels, which cuts the text into lines and the
 * lines into trimmed fields. A file that cannot be opened gives an empty map, with which
 * labelledShop returns the identifier as it is.
 */
#include "desk/shop_labels.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/paths.h"
#include "platform/platform.h"

const char* const shopLabelsFileName = "ZVLeitor-lojas.txt";

namespace {

// More than a desk's fleet needs: a larger file is read no further.
constexpr uint32_t mostLabelBytes = 4u << 20;

std::string trimmed(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\r')) ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\r')) --last;
    return text.substr(first, last - first);
}

// A line with n tabs gives n + 1 fields, so even an empty line yields one empty field and
// readShopLabels may read fields[0] unchecked.
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
        fields.push_back(trimmed(line.substr(from, tab - from)));
    fields.push_back(trimmed(line.substr(from)));
    return fields;
}

std::string fileText(const char* path) {
    platform::UniqueFile file(platform::createFile(path, platform::genericRead,
                                                   platform::shareRead | platform::shareWrite,
                                                   platform::openExisting, 0));
    std::string text;
    if (!file.valid()) return text;
    char buffer[16384];
    uint32_t done = 0;
    // The size is tested before each read, so the text can pass the limit by less than one buffer.
    while (text.size() < mostLabelBytes &&
           platform::readFile(file.get(), buffer, sizeof buffer, &done) && done > 0)
        text.append(buffer, done);
    return text;
}

}  // namespace

ShopLabels readShopLabels(const char* path) {
    ShopLabels labels;
    const std::string text = fileText(path);
    size_t from = 0;
    for (size_t line = 0; from < text.size(); ++line) {
        size_t end = text.find('\n', from);
        // The last line may lack a newline; from then lands past the end and stops the loop.
        if (end == std::string::npos) end = text.size();
        const std::vector<std::string> fields = fieldsOf(text.substr(from, end - from));
        from = end + 1;
        if (fields[0].empty() || (line == 0 && fields[0] == "identificador")) continue;
        // A repeated identifier finds the same entry, and both fields are assigned again, so its
        // last line wins whole.
        ShopLabel& label = labels[fields[0]];
        label.name = fields.size() > 1 ? fields[1] : "";
        label.city = fields.size() > 2 ? fields[2] : "";
    }
    return labels;
}

ShopLabels readProgramShopLabels() {
    char folder[pathCapacity];
    char path[pathCapacity];
    const uint32_t length = platform::programFolder(folder, sizeof folder);
    if (length == 0 || length >= sizeof folder ||
        !formatPath(path, "%s\\%s", folder, shopLabelsFileName))
        return {};
    return readShopLabels(path);
}

std::string labelledShop(const ShopLabels& labels, const std::string& shop) {
    const auto found = labels.find(shop);
    if (found == labels.end()) return shop;
    const ShopLabel& label = found->second;
    std::string text = label.name;
    // The comma needs a name before it: a label with only the city Canoas reads "1022 (Canoas)".
    if (!label.city.empty()) text += (text.empty() ? "" : ", ") + label.city;
    return text.empty() ? shop : shop + " (" + text + ")";
}
