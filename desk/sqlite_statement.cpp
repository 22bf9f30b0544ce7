/*
 * Wraps one prepared statement from compile to finalize; a text that fails to compile leaves
 * statement_ null, which prepared() reports and step() turns into SQLITE_MISUSE, so run() then
 * returns false.
 */
#include "desk/sqlite_statement.h"

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

void SqliteStatement::bind(int index, int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
}

void SqliteStatement::bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may change or go before the
    // statement runs.
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

int SqliteStatement::step() {
    return statement_ ? sqlite3_step(statement_) : SQLITE_MISUSE;
}

bool SqliteStatement::run() {
    int result = SQLITE_ROW;
    while (result == SQLITE_ROW) result = step();
    // The reset allows new binds but leaves the old values bound.
    reset();
    return result == SQLITE_DONE;
}

void SqliteStatement::reset() {
    sqlite3_reset(statement_);
}

int64_t SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string SqliteStatement::text(int column) const {
    // The text is fetched before its length, since the fetch may convert the value and change its
    // byte count.
    const unsigned char* bytes = sqlite3_column_text(statement_, column);
    const int length = sqlite3_column_bytes(statement_, column);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), length) : std::string();
}

bool runSql(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}
