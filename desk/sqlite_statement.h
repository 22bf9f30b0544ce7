// A prepared SQLite statement that finalizes itself. Every value reaches SQL
// as a bound parameter, never as text spliced into a statement.
#pragma once

#include <cstdint>
#include <string>

#include "sqlite3.h"

class SqliteStatement {
  public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool prepared() const { return statement_ != nullptr; }
    // Parameters count from 1.
    void bind(int index, int64_t value);
    void bind(int index, const std::string& text);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Runs it to its end; then it may be bound and run again.
    bool run();
    void reset();
    int64_t integer(int column) const;
    std::string text(int column) const;

  private:
    sqlite3_stmt* statement_ = nullptr;
};

// Runs statements that take no parameter (several, separated by ';').
bool runSql(sqlite3* db, const char* sql);
