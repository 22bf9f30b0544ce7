// Opening the SQLite catalogue: the file, then whether it is one, then its mode.
#include <string>

#include "desk/sqlite_schema.h"
#include "desk/sqlite_statement.h"
#include "desk/sqlite_store.h"
#include "platform/platform.h"
#include "reader/shown_text.h"

namespace {

OpenedCatalogue refused(const std::string& text) {
    OpenedCatalogue opened;
    opened.error = text;
    return opened;
}

// error: the platform's, when the file itself could not be opened.
std::string openErrorText(const std::string& shown, uint32_t error, sqlite3* db) {
    if (error == platform::errorSharingViolation)
        return "o cat\xE1logo " + shown +
               " est\xE1 em uso por outro programa; tente de novo quando ele terminar.";
    const std::string why = error ? "erro " + std::to_string(error) : sqlite3_errmsg(db);
    return "o cat\xE1logo " + shown + " n\xE3o p\xF4" + "de ser aberto (" + why + ").";
}

// A pragma's number, or -1 when it cannot be read (a file that is not a database).
int64_t pragmaNumber(sqlite3* db, const char* sql) {
    SqliteStatement query(db, sql);
    return query.step() == SQLITE_ROW ? query.integer(0) : -1;
}

bool createSchema(sqlite3* db) {
    const std::string pragmas =
        "PRAGMA application_id = " + std::to_string(catalogueApplicationId) +
        "; PRAGMA user_version = " + std::to_string(catalogueSchemaVersion);
    if (!runSql(db, "BEGIN IMMEDIATE")) return false;
    if (runSql(db, pragmas.c_str()) && runSql(db, catalogueSchemaSql) && runSql(db, "COMMIT"))
        return true;
    runSql(db, "ROLLBACK");
    return false;
}

// Empty when the file is a catalogue this program reads (made now if it is
// new and may be); why not, otherwise.
std::string checkCatalogue(sqlite3* db, CatalogueOpening opening, const std::string& shown) {
    const std::string notOne = shown + " n\xE3o \xE9 um cat\xE1logo do ZVLeitor.";
    const int64_t application = pragmaNumber(db, "PRAGMA application_id");
    const int64_t version = pragmaNumber(db, "PRAGMA user_version");
    const int64_t tables = pragmaNumber(db, "SELECT count(*) FROM sqlite_master");
    if (application < 0 || version < 0 || tables < 0) return notOne;
    if (application == 0 && version == 0 && tables == 0) {
        if (opening == CatalogueOpening::existing) return notOne;
        if (createSchema(db)) return "";
        return "o cat\xE1logo " + shown + " n\xE3o p\xF4" + "de ser criado: " + sqlite3_errmsg(db);
    }
    if (application != catalogueApplicationId || version < 1) return notOne;
    if (version > catalogueSchemaVersion)
        return "o cat\xE1logo " + shown + " \xE9 de uma vers\xE3o mais nova do ZVLeitor (esquema " +
               std::to_string(version) + "; este programa l\xEA at\xE9 o esquema " +
               std::to_string(catalogueSchemaVersion) + ").";
    return "";
}

// The WAL's index stays in memory, as the file is this program's alone.
bool setModes(sqlite3* db) {
    SqliteStatement wal(db, "PRAGMA journal_mode = WAL");
    return wal.step() == SQLITE_ROW && wal.text(0) == "wal" &&
           runSql(db, "PRAGMA synchronous = FULL");
}

}  // namespace

OpenedCatalogue openSqliteCatalogue(const std::string& path, CatalogueOpening opening,
                                    const std::string& workFolder, uint32_t busyMilliseconds) {
    const std::string shown = shownPath(path.c_str());
    const uint32_t attributes = platform::fileAttributes(path.c_str());
    if (attributes == platform::invalidFileAttributes && opening == CatalogueOpening::existing)
        return refused("o cat\xE1logo " + shown + " n\xE3o existe (catalogar cria um).");
    if (attributes != platform::invalidFileAttributes &&
        (attributes & platform::fileAttributeDirectory))
        return refused(shown + " \xE9 uma pasta, n\xE3o um cat\xE1logo.");
    auto vfs = std::make_unique<CatalogueVfs>(workFolder, busyMilliseconds);
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE |
                      (opening == CatalogueOpening::createIfMissing ? SQLITE_OPEN_CREATE : 0);
    // Exclusive before the first read: no shared memory is ever asked for.
    if (sqlite3_open_v2(path.c_str(), &db, flags, vfs->name()) != SQLITE_OK ||
        !runSql(db, "PRAGMA locking_mode = EXCLUSIVE")) {
        const std::string why = openErrorText(shown, vfs->lastOpenError(), db);
        sqlite3_close(db);
        return refused(why);
    }
    std::string why = checkCatalogue(db, opening, shown);
    if (why.empty() && !setModes(db))
        why = "o cat\xE1logo " + shown + " n\xE3o p\xF4" + "de ser aberto: " + sqlite3_errmsg(db);
    if (!why.empty()) {
        sqlite3_close(db);
        return refused(why);
    }
    OpenedCatalogue opened;
    opened.store = std::make_unique<SqliteStore>(std::move(vfs), db);
    return opened;
}
