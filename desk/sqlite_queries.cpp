// SqliteStore's row-returning calls. A filter's empty texts and zero days
// match every row: the conditions are bound, never spliced.
#include "desk/sqlite_rows.h"
#include "desk/sqlite_store.h"

namespace {

// Portuguese for "be read"; every call below passes it to failure() when its query does not run to
// its end.
const char* const reading = "ser lido";

// ?1 shop, ?2 machine, ?3 first day, ?4 last day: what every filtered query ends with.
// Which of a filter's fields a table has.
enum class ByDay { no, yes };
// The same pair of values must go to conditionsOf and bindFilter for one query, or the text and
// the bound values no longer match.
enum class BySha256 { no, yes };

// The conditions of the fields the filter sets, and only those, so that
// SQLite can use an index for them ("?1 = '' OR shop = ?1" reads every row).
// Days are read through no index ("+day"): the views ask for the weeks most
// bundles cover, which one pass over the table in key order reads fastest.
// The texts are this file's own; the values are bound.
std::string conditionsOf(const CatalogueFilter& filter, ByDay day, BySha256 sha256) {
    // The condition that is true for every row keeps the WHERE valid when the filter is empty and
    // lets each further condition start with AND. The leading space separates it from the callers'
    // "WHERE".
    std::string sql = " 1 = 1";
    if (!filter.shop.empty()) sql += " AND shop = ?1";
    if (!filter.machine.empty()) sql += " AND machine = ?2";
    // Both bounds come into play as soon as either is non-zero, so a caller that limits the days
    // sets both; the two ends are included.
    if (day == ByDay::yes && (filter.firstDay != 0 || filter.lastDay != 0))
        sql += " AND +day BETWEEN ?3 AND ?4";
    // The parameter numbers are fixed and may leave gaps: a filter with a shop and a SHA-256 gives
    // " 1 = 1 AND shop = ?1 AND sha256 = ?5", and bindFilter need not count which conditions were
    // added.
    if (sha256 == BySha256::yes && !filter.sha256.empty()) sql += " AND sha256 = ?5";
    return sql;
}

// Repeats the tests of conditionsOf one by one, so a value is bound only where its parameter
// stands in the text. SQLite refuses to bind a number above the highest one in the statement, so a
// condition added or changed there must be changed here too.
void bindFilter(SqliteStatement& query, const CatalogueFilter& filter, ByDay day, BySha256 sha256) {
    if (!filter.shop.empty()) query.bind(1, filter.shop);
    if (!filter.machine.empty()) query.bind(2, filter.machine);
    if (day == ByDay::yes && (filter.firstDay != 0 || filter.lastDay != 0)) {
        query.bind(3, filter.firstDay);
        query.bind(4, filter.lastDay);
    }
    if (sha256 == BySha256::yes && !filter.sha256.empty()) query.bind(5, filter.sha256);
}

// Reads three neighbouring columns, which a query must select as network, network_key,
// network_scope starting at first. The scope's number is cast as stored, so renumbering
// NetworkScope would change the meaning of rows already in a catalogue.
CatalogueNetwork networkAt(const SqliteStatement& row, int first) {
    return {row.text(first), row.text(first + 1),
            static_cast<NetworkScope>(row.integer(first + 2))};
}

}  // namespace

// Each row the query gives, made by rowOf; the answer says whether it ran to its end.
template <class Row, class RowOf>
static bool collect(SqliteStatement& query, std::vector<Row>* rows, RowOf rowOf) {
    // The caller's vector is emptied before the first step, so it can be reused. After a failure
    // it keeps the rows read up to then, which is why the answer has to be checked before the rows
    // are used.
    rows->clear();
    int result = query.step();
    for (; result == SQLITE_ROW; result = query.step()) rows->push_back(rowOf(query));
    // An error ends the loop just as the last row does; only SQLITE_DONE tells that every row was
    // read.
    return result == SQLITE_DONE;
}

// Newest start first, with the SHA-256 deciding between equal starts, so the order is the same on
// each call; shopView relies on it to find the newest period. SELECT * hands the columns to
// bundleOfRow in the table's own order, so the two must change together. Bundles are not filtered
// by day: the filter's days are ignored here.
CatalogueAnswer SqliteStore::bundles(const CatalogueFilter& filter,
                                     std::vector<CatalogueBundle>* rows) {
    SqliteStatement query(
        db_, ("SELECT * FROM bundle WHERE" + conditionsOf(filter, ByDay::no, BySha256::yes) +
              " ORDER BY first_day DESC, sha256")
                 .c_str());
    bindFilter(query, filter, ByDay::no, BySha256::yes);
    return collect(query, rows, bundleOfRow) ? CatalogueAnswer{} : failure(reading);
}

// Takes a SHA-256 alone, not a filter, and returns that bundle's flags by their stored position. A
// hash with no flags gives an empty list and a good answer, not a failure. The weight is cast to
// FlagWeight as stored.
CatalogueAnswer SqliteStore::flags(const std::string& sha256, std::vector<CatalogueFlag>* rows) {
    SqliteStatement query(
        db_, "SELECT weight, about, text FROM bundle_flag WHERE sha256 = ?1 ORDER BY position");
    query.bind(1, sha256);
    return collect(query, rows,
                   [](const SqliteStatement& row) {
                       return CatalogueFlag{static_cast<FlagWeight>(row.integer(0)), row.text(1),
                                            row.text(2)};
                   })
               ? CatalogueAnswer{}
               : failure(reading);
}

// Label and value are both texts, so the order of the selected columns is all that keeps them
// apart.
CatalogueAnswer SqliteStore::figures(const std::string& sha256,
                                     std::vector<CatalogueFigure>* rows) {
    SqliteStatement query(
        db_, "SELECT label, value FROM bundle_figure WHERE sha256 = ?1 ORDER BY position");
    query.bind(1, sha256);
    return collect(query, rows,
                   [](const SqliteStatement& row) {
                       return CatalogueFigure{row.text(0), row.text(1)};
                   })
               ? CatalogueAnswer{}
               : failure(reading);
}

// The reason comes before the path, as in CatalogueOmission; swapping the two columns would still
// compile.
CatalogueAnswer SqliteStore::omissions(const std::string& sha256,
                                       std::vector<CatalogueOmission>* rows) {
    SqliteStatement query(
        db_, "SELECT reason, path FROM bundle_omission WHERE sha256 = ?1 ORDER BY position");
    query.bind(1, sha256);
    return collect(query, rows,
                   [](const SqliteStatement& row) {
                       return CatalogueOmission{row.text(0), row.text(1)};
                   })
               ? CatalogueAnswer{}
               : failure(reading);
}

// Limits by shop, machine and days; the filter's sha256 has no effect here, although each row
// returns the owner's. The sort decides the order in which shopView lists the owners of a day: by
// machine, then by component.
CatalogueAnswer SqliteStore::dayOwners(const CatalogueFilter& filter,
                                       std::vector<DayOwnerRow>* rows) {
    SqliteStatement query(db_, (std::string("SELECT shop, machine, component, day, sha256 FROM "
                                            "day_owner WHERE") +
                                conditionsOf(filter, ByDay::yes, BySha256::no) +
                                " ORDER BY shop, machine, component, day")
                                   .c_str());
    bindFilter(query, filter, ByDay::yes, BySha256::no);
    return collect(query, rows,
                   [](const SqliteStatement& row) {
                       return DayOwnerRow{row.text(0), row.text(1), row.text(2), row.integer(3),
                                          row.text(4)};
                   })
               ? CatalogueAnswer{}
               : failure(reading);
}

// Like dayOwners, this ignores the filter's sha256. The network takes columns 3 to 5, so status,
// class and records follow at 6, 7 and 8; a column added before them shifts every index after it.
CatalogueAnswer SqliteStore::ownedCounts(const CatalogueFilter& filter,
                                         std::vector<OwnedCountRow>* rows) {
    SqliteStatement query(
        db_, (std::string("SELECT shop, machine, day, network, network_key, network_scope, "
                          "status, status_class, records FROM owned_count WHERE") +
              conditionsOf(filter, ByDay::yes, BySha256::no) +
              " ORDER BY shop, machine, day, network_key, network_scope, status")
                 .c_str());
    bindFilter(query, filter, ByDay::yes, BySha256::no);
    return collect(query, rows,
                   [](const SqliteStatement& row) {
                       return OwnedCountRow{row.text(0),
                                            row.text(1),
                                            row.integer(2),
                                            networkAt(row, 3),
                                            static_cast<uint8_t>(row.integer(6)),
                                            static_cast<int>(row.integer(7)),
                                            static_cast<uint64_t>(row.integer(8))};
                   })
               ? CatalogueAnswer{}
               : failure(reading);
}

// Counts as each bundle holds them, whether or not it owns the day. The rows are sorted by SHA-256
// but do not carry it, so a caller that must know which bundle a count belongs to asks for one
// SHA-256 at a time. The network starts at column 2 here, not 3 as in ownedCounts.
CatalogueAnswer SqliteStore::dayCounts(const CatalogueFilter& filter,
                                       std::vector<CatalogueDayCount>* rows) {
    SqliteStatement query(
        db_, (std::string("SELECT component, day, network, network_key, network_scope, status, "
                          "status_class, records FROM day_count WHERE") +
              conditionsOf(filter, ByDay::yes, BySha256::yes) +
              " ORDER BY sha256, component, day, network_key, network_scope, status")
                 .c_str());
    bindFilter(query, filter, ByDay::yes, BySha256::yes);
    return collect(query, rows,
                   [](const SqliteStatement& row) {
                       return CatalogueDayCount{row.text(0),
                                                row.integer(1),
                                                networkAt(row, 2),
                                                static_cast<uint8_t>(row.integer(5)),
                                                static_cast<int>(row.integer(6)),
                                                static_cast<uint64_t>(row.integer(7))};
                   })
               ? CatalogueAnswer{}
               : failure(reading);
}

// The join renames the bundle's sha256 to owner, so the plain sha256 in the conditions and the
// sort can only mean log_day's, while shop and machine come from the bundle. The rows do not say
// which bundle they came from: readShopRows therefore asks for one SHA-256 at a time and files the
// result under it.
CatalogueAnswer SqliteStore::logDays(const CatalogueFilter& filter,
                                     std::vector<CatalogueLogDay>* rows) {
    // log_day has no shop of its own: the bundle's.
    SqliteStatement query(db_,
                          (std::string("SELECT component, package, day, files, bytes FROM log_day "
                                       "JOIN (SELECT sha256 AS owner, shop, machine FROM bundle) "
                                       "ON owner = sha256 WHERE") +
                           conditionsOf(filter, ByDay::yes, BySha256::yes) +
                           " ORDER BY sha256, component, package, day")
                              .c_str());
    bindFilter(query, filter, ByDay::yes, BySha256::yes);
    return collect(query, rows,
                   [](const SqliteStatement& row) {
                       return CatalogueLogDay{row.text(0), row.text(1), row.integer(2),
                                              static_cast<uint64_t>(row.integer(3)),
                                              static_cast<uint64_t>(row.integer(4))};
                   })
               ? CatalogueAnswer{}
               : failure(reading);
}

// Returns one bundle's records by stored position, with no filter by day or network, so the whole
// list is held in memory at once. The network fills columns 4 to 6, leaving status, amount and
// sequence at 7, 8 and 9.
CatalogueAnswer SqliteStore::transactions(const std::string& sha256,
                                          std::vector<CatalogueTransaction>* rows) {
    SqliteStatement query(db_,
                          "SELECT component, day, second_of_day, terminal, network, network_key, "
                          "network_scope, status, amount_cents, sequence FROM record "
                          "WHERE sha256 = ?1 ORDER BY position");
    query.bind(1, sha256);
    return collect(query, rows,
                   [](const SqliteStatement& row) {
                       return CatalogueTransaction{row.text(0),
                                                   row.integer(1),
                                                   static_cast<int32_t>(row.integer(2)),
                                                   static_cast<unsigned>(row.integer(3)),
                                                   networkAt(row, 4),
                                                   static_cast<uint8_t>(row.integer(7)),
                                                   row.integer(8),
                                                   row.integer(9)};
                   })
               ? CatalogueAnswer{}
               : failure(reading);
}
