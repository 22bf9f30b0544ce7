/*
 * Builds view text in memory: ViewLines grows one string line by line, while the free functions
 * return finished fields, rows and shares.
 */
#include "desk/view_text.h"

void ViewLines::add(int indent, const std::string& line) {
    // Two blanks a level; a negative indent would become a huge count.
    text.append(static_cast<size_t>(indent) * 2, ' ');
    text += line;
    text += '\n';
}

void ViewLines::heading(const std::string& title) {
    text += '\n';
    text += title;
    text += '\n';
}

void ViewLines::list(int indent, const std::vector<std::string>& items, size_t most) {
    if (items.empty()) add(indent, "nenhum");
    for (size_t at = 0; at < items.size() && at < most; ++at) add(indent, items[at]);
    // Twelve items with most 10 give ten lines and "e mais 2"; exactly ten give no extra line.
    if (items.size() > most) add(indent, "e mais " + std::to_string(items.size() - most));
}

std::string tsvField(const std::string& text) {
    std::string field = text;
    for (char& c : field)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return field;
}

std::string joined(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    for (size_t at = 0; at < items.size(); ++at) {
        if (at) text += separator;
        text += items[at];
    }
    return text;
}

std::string tsvRow(const std::vector<std::string>& fields) {
    std::vector<std::string> shown;
    // Cleaned before joining, so the only tabs left are the separators.
    for (const std::string& field : fields) shown.push_back(tsvField(field));
    return joined(shown, "\t") + "\n";
}

std::string percentText(uint64_t part, uint64_t whole) {
    if (whole == 0) return "-";
    // Multiplying first keeps the tenths, and division rounds down: 2 of 3 gives 666, "66,6%". The
    // product wraps if part exceeds UINT64_MAX / 1000.
    const uint64_t tenths = part * 1000 / whole;
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + "%";
}
