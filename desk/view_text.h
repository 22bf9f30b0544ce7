// What the views' writers share: lines with their indent, long lists cut
// with "e mais N", and TSV fields that a tab or a line end cannot split.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ViewLines {
    std::string text;
    void add(int indent, const std::string& line);
    void heading(const std::string& title);
    // Each item on a line of its own, the first most of them, then "e mais N".
    void list(int indent, const std::vector<std::string>& items, size_t most);
};

// The most items of a long list a console view shows.
constexpr size_t viewListMost = 10;

// The items with separator between them.
std::string joined(const std::vector<std::string>& items, const char* separator);

// A TSV field: tabs and line ends become blanks.
std::string tsvField(const std::string& text);
// Fields joined by tabs, ending in "\n".
std::string tsvRow(const std::vector<std::string>& fields);

// "12,5%": a share in tenths of a percent; "-" without a whole.
std::string percentText(uint64_t part, uint64_t whole);
