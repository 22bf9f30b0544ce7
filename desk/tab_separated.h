// ClickHouse's TabSeparated text: fields parted by tabs, rows ended by a
// line feed, and inside a field a backslash escape for each byte that would
// break that (and for the others ClickHouse escapes on its way out).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Appends value escaped: backslash, tab, line feed, carriage return, NUL,
// backspace and form feed as their backslash escapes; every other byte as it is.
void appendTabSeparatedField(std::string* text, std::string_view value);

// Appends the fields, escaped and parted by tabs, and the row's line feed.
void appendTabSeparatedRow(std::string* text, const std::vector<std::string_view>& fields);

// The fields of one row (its line feed left out), unescaped: \b \f \r \n \t
// \0 \a \v \e \' \" \\ \/ and \xHH as ClickHouse reads them; a backslash
// before any other byte stands for itself and that byte. False when the row
// ends inside an escape.
bool parseTabSeparatedRow(std::string_view row, std::vector<std::string>* fields);
