/*
 * Turns a catalogue record into rows of the SQLite tables, and a bundle row back into its struct.
 * The bundle's own columns go through bundleColumns, which hands the fields to a Binder when
 * writing and to a ColumnReader when reading, so one field order serves both ways. The record's
 * lists are inserted row by row with a prepared statement per table. A false result stops the work
 * at once and leaves the rows already written, so the caller must hold a transaction and roll it
 * back.
 */
#include "desk/sqlite_rows.h"

#include <type_traits>

#include "desk/catalogue_bundle_columns.h"

namespace {

// Binds the fields in the order they arrive. SQLite parameters count from 1, so at is raised
// before use and the first field gets parameter 1. Enums, flags and numbers go through the
// template as int64_t.
struct Binder {
    SqliteStatement& statement;
    int at = 0;
    void operator()(const std::string& text) { statement.bind(++at, text); }
    template <class T>
    void operator()(const T& value) {
        statement.bind(++at, static_cast<int64_t>(value));
    }
};

// The mirror of Binder: columns count from 0, so at is raised after use, and the fields must
// arrive in the order of the selected columns. The bool overload takes a nonzero integer as true.
struct ColumnReader {
    const SqliteStatement& statement;
    int at = 0;
    void operator()(std::string& text) { text = statement.text(at++); }
    void operator()(bool& value) { value = statement.integer(at++) != 0; }
    template <class T>
    void operator()(T& value) {
        value = static_cast<T>(statement.integer(at++));
    }
};

bool writeBundleRow(sqlite3* db, const CatalogueBundle& bundle, int64_t catalogued) {
    // The time is set on a copy because the bundle is const and bundleColumns has to meet the
    // value among the other fields.
    CatalogueBundle stamped = bundle;
    stamped.catalogued = catalogued;
    SqliteStatement insert(db,
                           "INSERT INTO bundle VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                           "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    Binder binder{insert};
    bundleColumns(stamped, binder);
    return insert.run();
}

// Rows of a list, each bound by bindRow after the SHA-256 (?1) and its position (?2).
template <class Row, class BindRow>
bool writeList(sqlite3* db, const char* sql, const std::string& sha256,
               const std::vector<Row>& rows, BindRow bindRow) {
    // The position is part of these tables' keys, so the list's order is kept and two equal
    // entries can both be stored.
    SqliteStatement insert(db, sql);
    for (size_t position = 0; position < rows.size(); ++position) {
        insert.bind(1, sha256);
        insert.bind(2, static_cast<int64_t>(position));
        bindRow(insert, rows[position]);
        if (!insert.run()) return false;
    }
    // With no rows the loop runs nothing, so a statement that failed to prepare, say for a missing
    // table, shows up only here.
    return insert.prepared();
}

// Fills three parameters in a row: first = 6 takes 6, 7 and 8, so the caller's next parameter is
// 9.
void bindNetwork(SqliteStatement& insert, int first, const CatalogueNetwork& network) {
    insert.bind(first, network.name);
    insert.bind(first + 1, network.key);
    insert.bind(first + 2, static_cast<int64_t>(network.scope));
}

bool writeDescriptions(sqlite3* db, const CatalogueRecord& record) {
    const std::string& sha = record.bundle.sha256;
    return writeList(db, "INSERT INTO bundle_flag VALUES (?1, ?2, ?3, ?4, ?5)", sha, record.flags,
                     [](SqliteStatement& s, const CatalogueFlag& flag) {
                         s.bind(3, static_cast<int64_t>(flag.weight));
                         s.bind(4, flag.about);
                         s.bind(5, flag.text);
                     }) &&
           writeList(db, "INSERT INTO bundle_figure VALUES (?1, ?2, ?3, ?4)", sha, record.figures,
                     [](SqliteStatement& s, const CatalogueFigure& figure) {
                         s.bind(3, figure.label);
                         s.bind(4, figure.value);
                     }) &&
           writeList(db, "INSERT INTO bundle_omission VALUES (?1, ?2, ?3, ?4)", sha,
                     record.omissions, [](SqliteStatement& s, const CatalogueOmission& omission) {
                         s.bind(3, omission.reason);
                         s.bind(4, omission.path);
                     });
}

bool writeCounts(sqlite3* db, const CatalogueRecord& record) {
    const CatalogueBundle& b = record.bundle;
    SqliteStatement insert(db,
                           "INSERT INTO day_count VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
                           "?11)");
    for (const CatalogueDayCount& count : record.dayCounts) {
        // These rows carry no position: two counts with the same component, day, network key,
        // network scope and status break the primary key, and the insert fails.
        insert.bind(1, b.sha256);
        insert.bind(2, b.shop);
        insert.bind(3, b.machine);
        insert.bind(4, count.component);
        insert.bind(5, count.day);
        bindNetwork(insert, 6, count.network);
        insert.bind(9, static_cast<int64_t>(count.status));
        insert.bind(10, static_cast<int64_t>(count.statusClass));
        insert.bind(11, static_cast<int64_t>(count.records));
        if (!insert.run()) return false;
    }
    return insert.prepared();
}

bool writeLogDays(sqlite3* db, const CatalogueRecord& record) {
    SqliteStatement insert(db, "INSERT INTO log_day VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    for (const CatalogueLogDay& day : record.logDays) {
        insert.bind(1, record.bundle.sha256);
        insert.bind(2, day.component);
        insert.bind(3, day.package);
        insert.bind(4, day.day);
        insert.bind(5, static_cast<int64_t>(day.files));
        insert.bind(6, static_cast<int64_t>(day.bytes));
        if (!insert.run()) return false;
    }
    return insert.prepared();
}

bool writeTransactions(sqlite3* db, const CatalogueRecord& record) {
    return writeList(
        db, "INSERT INTO record VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
        record.bundle.sha256, record.transactions,
        [](SqliteStatement& s, const CatalogueTransaction& t) {
            s.bind(3, t.component);
            s.bind(4, t.day);
            s.bind(5, static_cast<int64_t>(t.secondOfDay));
            s.bind(6, static_cast<int64_t>(t.terminal));
            bindNetwork(s, 7, t.network);
            s.bind(10, static_cast<int64_t>(t.status));
            s.bind(11, t.amountCents);
            s.bind(12, t.sequence);
        });
}

bool writeCoverage(sqlite3* db, const CatalogueRecord& record) {
    const CatalogueBundle& b = record.bundle;
    SqliteStatement insert(db, "INSERT INTO coverage VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    for (const CatalogueCoverage& covered : record.coverage) {
        // shop, machine and firstDay are copied from the bundle so that a day's owner can be
        // chosen from coverage alone.
        insert.bind(1, b.shop);
        insert.bind(2, b.machine);
        insert.bind(3, covered.component);
        insert.bind(4, covered.day);
        insert.bind(5, b.firstDay);
        insert.bind(6, b.sha256);
        if (!insert.run()) return false;
    }
    return insert.prepared();
}

}  // namespace

bool writeRecordRows(sqlite3* db, const CatalogueRecord& record, int64_t catalogued) {
    return writeBundleRow(db, record.bundle, catalogued) && writeDescriptions(db, record) &&
           writeCounts(db, record) && writeLogDays(db, record) && writeTransactions(db, record) &&
           writeCoverage(db, record);
}

bool deleteBundleRows(sqlite3* db, const std::string& sha256) {
    // day_owner and owned_count are not cleared here: they are worked out from these tables, and
    // forgetWork settles them afterwards.
    for (const char* table : {"bundle", "bundle_flag", "bundle_figure", "bundle_omission",
                              "day_count", "log_day", "record", "coverage"}) {
        // SQLite takes no parameter for a table name, so the name is joined from the fixed list
        // above while the hash is bound.
        SqliteStatement remove(
            db, (std::string("DELETE FROM ") + table + " WHERE sha256 = ?1").c_str());
        remove.bind(1, sha256);
        if (!remove.run()) return false;
    }
    return true;
}

CatalogueBundle bundleOfRow(const SqliteStatement& row) {
    CatalogueBundle bundle;
    ColumnReader reader{row};
    bundleColumns(bundle, reader);
    return bundle;
}
