/*
 * Stores, looks up and forgets whole bundles in the SQLite catalogue. A change runs in one
 * transaction: the bundle's rows are written or deleted, the days it covers are listed in
 * touched_day, and settleOwnersSql picks those days' owners and sums their counts again. A lookup
 * of the SHA-256 comes first, so storing a known bundle or forgetting an unknown one succeeds
 * without a transaction. Errors come back as a CatalogueAnswer whose text ends with SQLite's own
 * message.
 */
#include "desk/sqlite_store.h"

#include <ctime>

#include "desk/sqlite_rows.h"
#include "desk/sqlite_schema.h"
#include "desk/sqlite_statement.h"
#include "platform/platform.h"
#include "reader/shown_text.h"

namespace {

// The owner rule, again for every (shop, machine, component, day) in
// touched_day: the owner chosen among the candidates left, then the owned
// counts of those shops' machines' days summed anew from the owners' counts.
// Recomputed rather than adjusted, so that the rows depend on the set of
// bundles stored, never on their order.
const char* const settleOwnersSql = R"sql(
DELETE FROM day_owner WHERE (shop, machine, component, day) IN
  (SELECT shop, machine, component, day FROM touched_day);
INSERT INTO day_owner (shop, machine, component, day, sha256)
  SELECT shop, machine, component, day, owner FROM
    (SELECT t.shop, t.machine, t.component, t.day,
       (SELECT c.sha256 FROM coverage c
         WHERE c.shop = t.shop AND c.machine = t.machine AND c.component = t.component
           AND c.day = t.day
         ORDER BY c.first_day DESC, c.sha256 LIMIT 1) AS owner
     FROM touched_day t)
  WHERE owner IS NOT NULL;
DELETE FROM owned_count WHERE (shop, machine, day) IN
  (SELECT shop, machine, day FROM touched_day);
INSERT INTO owned_count (shop, machine, day, network, network_key, network_scope, status,
                         status_class, records)
  SELECT d.shop, d.machine, d.day, MIN(d.network), d.network_key, d.network_scope, d.status,
         MIN(d.status_class), SUM(d.records)
  FROM day_count d JOIN day_owner o
    ON o.shop = d.shop AND o.machine = d.machine AND o.component = d.component
       AND o.day = d.day AND o.sha256 = d.sha256
  WHERE (d.shop, d.machine, d.day) IN (SELECT shop, machine, day FROM touched_day)
  GROUP BY d.shop, d.machine, d.day, d.network_key, d.network_scope, d.status;
DELETE FROM touched_day;
)sql";

// Lists the days from the bundle's coverage rows, so those rows must exist when it runs: after the
// insert in storeWork, before the delete in forgetWork.
bool touchBundleDays(sqlite3* db, const std::string& sha256) {
    if (!runSql(db, "DELETE FROM touched_day")) return false;
    SqliteStatement touch(db,
                          "INSERT OR IGNORE INTO touched_day (shop, machine, component, day) "
                          "SELECT shop, machine, component, day FROM coverage WHERE sha256 = ?1");
    touch.bind(1, sha256);
    return touch.run();
}

bool bundleKnown(sqlite3* db, const std::string& sha256, bool* known) {
    SqliteStatement query(db, "SELECT 1 FROM bundle WHERE sha256 = ?1");
    query.bind(1, sha256);
    const int result = query.step();
    *known = result == SQLITE_ROW;
    // No row is a plain answer, not an error; other results, such as that of a statement that did
    // not prepare, are failures and leave known false.
    return result == SQLITE_ROW || result == SQLITE_DONE;
}

struct Storing {
    const CatalogueRecord& record;
    int64_t catalogued;
};

bool storeWork(sqlite3* db, const void* argument) {
    const Storing& storing = *static_cast<const Storing*>(argument);
    return writeRecordRows(db, storing.record, storing.catalogued) &&
           touchBundleDays(db, storing.record.bundle.sha256) && runSql(db, settleOwnersSql);
}

bool forgetWork(sqlite3* db, const void* argument) {
    const std::string& sha256 = *static_cast<const std::string*>(argument);
    return touchBundleDays(db, sha256) && deleteBundleRows(db, sha256) &&
           runSql(db, settleOwnersSql);
}

}  // namespace

SqliteStore::SqliteStore(std::unique_ptr<CatalogueVfs> vfs, sqlite3* db)
    : vfs_(std::move(vfs)), db_(db) {}

SqliteStore::~SqliteStore() {
    // Closed in the body because vfs_ is destroyed after it, and the connection needs its VFS
    // until it is closed.
    sqlite3_close(db_);
}

CatalogueAnswer SqliteStore::failure(const char* doing) {
    CatalogueAnswer answer;
    answer.kind = CatalogueAnswer::Kind::failed;
    // The literal is split because a hex escape takes in as many hex digits as follow it: \xF4
    // joined to "de" would read as one number.
    answer.text =
        std::string("o cat\xE1logo n\xE3o p\xF4") + "de " + doing + ": " + sqlite3_errmsg(db_);
    return answer;
}

// work runs between BEGIN IMMEDIATE and COMMIT; on any failure nothing of it stays.
CatalogueAnswer SqliteStore::inTransaction(const char* doing, bool (*work)(sqlite3*, const void*),
                                           const void* argument) {
    // IMMEDIATE takes the write lock at the start, so a busy database is reported before a row is
    // written.
    if (!runSql(db_, "BEGIN IMMEDIATE")) return failure(doing);
    if (work(db_, argument) && runSql(db_, "COMMIT")) return {};
    // The message is read before ROLLBACK, which would replace it with its own result.
    CatalogueAnswer answer = failure(doing);
    runSql(db_, "ROLLBACK");
    return answer;
}

// outcome is set before the rows are written, so it counts only when the answer is ok.
CatalogueAnswer SqliteStore::store(const CatalogueRecord& record, StoreOutcome* outcome) {
    bool known = false;
    if (!bundleKnown(db_, record.bundle.sha256, &known)) return failure("ser lido");
    *outcome = known ? StoreOutcome::alreadyKnown : StoreOutcome::stored;
    if (known) return {};
    const Storing storing{record, static_cast<int64_t>(std::time(nullptr))};
    return inTransaction("gravar o pacote", storeWork, &storing);
}

CatalogueAnswer SqliteStore::knows(const std::string& sha256, bool* known) {
    return bundleKnown(db_, sha256, known) ? CatalogueAnswer{} : failure("ser lido");
}

CatalogueAnswer SqliteStore::forget(const std::string& sha256, bool* removed) {
    CatalogueAnswer answer = knows(sha256, removed);
    // removed is already true when the transaction starts, so it too counts only with an ok
    // answer.
    if (!answer.ok() || !*removed) return answer;
    return inTransaction("esquecer o pacote", forgetWork, &sha256);
}
