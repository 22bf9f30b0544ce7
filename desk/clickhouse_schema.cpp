/*
 * Decides whether a ClickHouse database can serve as the catalogue, makes its tables, and sweeps
 * out rows that no reader counts. The check looks for the version table, reads the newest version
 * from it and, when creating is allowed, runs the CREATE statements and writes a missing version
 * row last, so that this row vouches for the tables made before it. The sweep works through the
 * table forgotten: ingests without a bundle row are first added there, then the ingest tables are
 * asked to delete what forgotten names. A step that fails ends the work and its status goes back
 * to the caller.
 */
#include "desk/clickhouse_schema.h"

#include <string>
#include <vector>

#include "desk/tab_separated.h"

namespace {

// Days are reader day numbers (day_numbers.h), texts Windows-1252 as in the
// SQLite catalogue; each table ends with when its row was written and the
// Date its month partition is taken from.
const char* const schemaStatements[] = {
    R"sql(CREATE TABLE IF NOT EXISTS catalogue_version (
  version Int64, written UInt32, made Date)
  ENGINE = MergeTree PARTITION BY toYYYYMM(made) ORDER BY version)sql",
    R"sql(CREATE TABLE IF NOT EXISTS forgotten (
  ingest UInt64, written UInt32, made Date)
  ENGINE = MergeTree PARTITION BY toYYYYMM(made) ORDER BY ingest)sql",
    R"sql(CREATE TABLE IF NOT EXISTS bundle (
  sha256 String, size Int64, file_time Int64, kind Int64, card_numbers Int64, catalogued Int64,
  bundle_name String, shop String, machine String, shop_source Int64, version String,
  kit_version String, system String, command String, run_start String, run_end String,
  period_text String, clock String, period_known Int64, first_day Int64, last_day Int64,
  status Int64, verdict String, failures Int64, warnings Int64, files Int64, bytes Int64,
  omitted Int64, masked_numbers Int64, masked_tracks Int64, masked_files Int64,
  kept_numbers Int64, benchmark_found Int64, grade_crypto Int64, grade_write Int64,
  grade_read Int64, count_crypto Int64, count_write Int64, count_read Int64,
  disk_free_mb Int64, memory_free_mb Int64, records Int64, counted Int64, failed Int64,
  pending Int64, outside_period Int64, undated Int64, damaged_history_files Int64,
  ingest UInt64, written UInt32, made Date)
  ENGINE = MergeTree PARTITION BY toYYYYMM(made) ORDER BY (shop, machine, sha256, ingest))sql",
    R"sql(CREATE TABLE IF NOT EXISTS bundle_flag (
  ingest UInt64, position UInt32, weight Int64, about String, text String,
  written UInt32, made Date)
  ENGINE = MergeTree PARTITION BY toYYYYMM(made) ORDER BY (ingest, position))sql",
    R"sql(CREATE TABLE IF NOT EXISTS bundle_figure (
  ingest UInt64, position UInt32, label String, value String, written UInt32, made Date)
  ENGINE = MergeTree PARTITION BY toYYYYMM(made) ORDER BY (ingest, position))sql",
    R"sql(CREATE TABLE IF NOT EXISTS bundle_omission (
  ingest UInt64, position UInt32, reason String, path String, written UInt32, made Date)
  ENGINE = MergeTree PARTITION BY toYYYYMM(made) ORDER BY (ingest, position))sql",
    R"sql(CREATE TABLE IF NOT EXISTS day_count (
  ingest UInt64, sha256 String, shop String, machine String, component String, day Int64,
  network String, network_key String, network_scope UInt8, status UInt8, status_class Int64,
  records UInt64, written UInt32, made Date)
  ENGINE = MergeTree PARTITION BY toYYYYMM(made) ORDER BY (shop, machine, day, ingest))sql",
    R"sql(CREATE TABLE IF NOT EXISTS log_day (
  ingest UInt64, sha256 String, shop String, machine String, component String, day Int64,
  package String, files UInt64, bytes UInt64, written UInt32, made Date)
  ENGINE = MergeTree PARTITION BY toYYYYMM(made) ORDER BY (shop, machine, day, ingest))sql",
    R"sql(CREATE TABLE IF NOT EXISTS record (
  ingest UInt64, position UInt32, component String, day Int64, second_of_day Int32,
  terminal UInt32, network String, network_key String, network_scope UInt8, status UInt8,
  amount_cents Int64, sequence Int64, written UInt32, made Date)
  ENGINE = MergeTree PARTITION BY toYYYYMM(made) ORDER BY (ingest, position))sql",
    R"sql(CREATE TABLE IF NOT EXISTS coverage (
  ingest UInt64, sha256 String, shop String, machine String, component String, day Int64,
  first_day Int64, written UInt32, made Date)
  ENGINE = MergeTree PARTITION BY toYYYYMM(made) ORDER BY (shop, machine, component, day))sql",
};

// Stops at the first statement that fails. catalogue_version heads the list, so a run cut short
// can leave that table without a version row, a state storedVersion reports as -1.
ClickHouseStatus createSchema(const ClickHouseClient& client) {
    for (const char* statement : schemaStatements) {
        ClickHouseStatus status = client.run(statement);
        if (!status.ok()) return status;
    }
    return {};
}

// The newest schema version the database names; -1 when it names none.
ClickHouseStatus storedVersion(const ClickHouseClient& client, int64_t* version) {
    *version = -1;
    // max() over an empty table still answers one row, with 0 as the maximum, so count() is asked
    // too: it tells a table without rows from one that names version 0.
    return client.select("SELECT max(version), count() FROM catalogue_version", nullptr,
                         [version](const std::vector<std::string>& fields) {
                             if (fields.size() == 2 && fields[1] != "0")
                                 *version = std::stoll(fields[0]);
                         });
}

// The values follow the columns version, written, made. The fixed date puts each such row in the
// one partition 197001.
ClickHouseStatus writeVersion(const ClickHouseClient& client) {
    std::string row;
    appendTabSeparatedRow(&row, {std::to_string(clickHouseSchemaVersion), "0", "1970-01-01"});
    return client.insert("catalogue_version", row);
}

// Whether the database has our version table: a database without it is no catalogue.
ClickHouseStatus hasVersionTable(const ClickHouseClient& client, bool* has) {
    *has = false;
    // Only the connection's own database is searched, so a catalogue in another database of the
    // same server does not count.
    return client.select(
        "SELECT count() FROM system.tables WHERE database = currentDatabase() AND "
        "name = 'catalogue_version'",
        nullptr, [has](const std::vector<std::string>& fields) { *has = fields.at(0) != "0"; });
}

// The literal is split after \xF4 because a hex escape takes in all the hex digits that follow it:
// joined to "de" it would be read as \xF4de.
std::string unusable(const std::string& shown, const ClickHouseStatus& status) {
    return "o cat\xE1logo " + shown + " n\xE3o p\xF4" + "de ser aberto: " + status.message;
}

}  // namespace

// The bundle table stands last, as its row is what makes an ingest count. These names are pasted
// into SQL text by the removal below, so they must stay plain constants.
const char* const clickHouseIngestTables[8] = {"bundle_flag", "bundle_figure", "bundle_omission",
                                               "day_count",   "log_day",       "record",
                                               "coverage",    "bundle"};

// With opening existing, nothing is written: a missing version table or one without rows gives
// notOne, version 1 gives the empty text, and version 2 is refused as newer. With createIfMissing,
// the first two cases lead to the schema being made instead, while a newer version is refused all
// the same, before any table is touched.
std::string checkClickHouseCatalogue(const ClickHouseClient& client, CatalogueOpening opening,
                                     const std::string& shown) {
    const std::string notOne = shown + " n\xE3o \xE9 um cat\xE1logo do ZVLeitor.";
    bool has = false;
    ClickHouseStatus status = hasVersionTable(client, &has);
    if (!status.ok()) return unusable(shown, status);
    if (!has && opening == CatalogueOpening::existing) return notOne;
    // Stays -1 when there is no version table; selecting from a table that does not exist would
    // fail and be reported as a database that cannot be opened.
    int64_t version = -1;
    if (has && !(status = storedVersion(client, &version)).ok()) return unusable(shown, status);
    if (version > clickHouseSchemaVersion)
        return "o cat\xE1logo " + shown + " \xE9 de uma vers\xE3o mais nova do ZVLeitor (esquema " +
               std::to_string(version) + "; este programa l\xEA at\xE9 o esquema " +
               std::to_string(clickHouseSchemaVersion) + ").";
    if (version < 0 && opening == CatalogueOpening::existing) return notOne;
    if (opening == CatalogueOpening::existing) return "";
    // IF NOT EXISTS throughout: a schema left half made by an earlier run is completed.
    if (!(status = createSchema(client)).ok() ||
        (version < 0 && !(status = writeVersion(client)).ok()))
        return "o cat\xE1logo " + shown + " n\xE3o p\xF4" + "de ser criado: " + status.message;
    return "";
}

namespace {

// The ingests whose rows in table have no bundle row and were written more
// than the grace (wanted.grace seconds) ago.
ClickHouseStatus leftIngests(const ClickHouseClient& client, const std::string& table,
                             const ExternalTable& grace, std::string* rows) {
    // With a grace of 600, rows written at 1000 are left from 1600 on. The server's clock is
    // compared with the time the writer stamped on the rows. Ingests already forgotten are passed
    // over, so they are not added to that table again while their rows await removal.
    return client.select("SELECT DISTINCT ingest FROM " + table +
                             " WHERE ingest NOT IN (SELECT ingest FROM bundle) AND ingest NOT IN "
                             "(SELECT ingest FROM forgotten) AND written + "
                             "(SELECT grace FROM wanted) <= toUInt32(now())",
                         &grace, [rows](const std::vector<std::string>& fields) {
                             // An ingest with rows in several tables is appended once for each of
                             // them. The repeats do no harm, as forgotten is only read through IN
                             // and NOT IN.
                             appendTabSeparatedRow(rows, {fields.at(0), "0", "1970-01-01"});
                         });
}

// A removal is a mutation that rewrites the table's parts: asked for only
// where there is something to remove.
ClickHouseStatus removeForgotten(const ClickHouseClient& client, const std::string& table) {
    bool any = false;
    ClickHouseStatus status = client.select(
        "SELECT count() FROM " + table + " WHERE ingest IN (SELECT ingest FROM forgotten)", nullptr,
        [&any](const std::vector<std::string>& fields) { any = fields.at(0) != "0"; });
    // With nothing to remove this hands back the ok status of the count, so the caller goes on to
    // the next table.
    if (!status.ok() || !any) return status;
    return client.run("ALTER TABLE " + table +
                      " DELETE WHERE ingest IN (SELECT ingest FROM forgotten)");
}

}  // namespace

// Left ingests join the forgotten ones, so that one removal serves both.
ClickHouseStatus removeLeftRows(const ClickHouseClient& client, uint32_t graceSeconds) {
    // The one-row table that leftIngests reads as wanted.grace; the line feed ends its row.
    ExternalTable grace{"wanted", "grace UInt32", std::to_string(graceSeconds) + "\n"};
    std::string left;
    for (const char* table : clickHouseIngestTables) {
        if (std::string(table) == "bundle") continue;  // a bundle row is never left
        ClickHouseStatus status = leftIngests(client, table, grace, &left);
        if (!status.ok()) return status;
    }
    // This insert has to come before the removals, which find their rows by reading forgotten.
    if (!left.empty()) {
        ClickHouseStatus status = client.insert("forgotten", left);
        if (!status.ok()) return status;
    }
    // The bundle table is included here, since forgetting a stored bundle leaves its bundle row
    // behind as well. The rows of forgotten itself stay: the deletions run in the background, and
    // until they are done those rows are what keeps readers from counting the ingest.
    for (const char* table : clickHouseIngestTables) {
        ClickHouseStatus status = removeForgotten(client, table);
        if (!status.ok()) return status;
    }
    return {};
}
