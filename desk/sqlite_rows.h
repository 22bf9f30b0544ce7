// A bundle's rows in the SQLite catalogue: written in one go, read back into
// the record's structs, removed in one go. Column order is the schema's.
#pragma once

#include <string>

#include "desk/catalogue_record.h"
#include "desk/sqlite_statement.h"

// Every row of the record (in the caller's transaction); catalogued: the time stored.
bool writeRecordRows(sqlite3* db, const CatalogueRecord& record, int64_t catalogued);
// Every row that names the bundle.
bool deleteBundleRows(sqlite3* db, const std::string& sha256);

// The bundle table's row at the statement's current result ("SELECT * FROM bundle").
CatalogueBundle bundleOfRow(const SqliteStatement& row);
