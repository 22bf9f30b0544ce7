/*
 * Answers the catalogue's reads and writes from ClickHouse. A read sends its filter as the one-row
 * external table wanted, beside a constant statement built from the macros below, and collect
 * turns the answer's fields into rows. What counts is settled in those macros: an ingest is live
 * when a bundle row names it, forgotten does not, and no lower live number exists for the same
 * SHA-256. Storing adds rows under new ingest numbers, and forgetting only adds rows to forgotten.
 * The opening function connects, checks the schema and tidies up before it hands out a store.
 */
#include "desk/clickhouse_store.h"

#include <algorithm>
#include <ctime>

#include "desk/clickhouse_rows.h"
#include "desk/clickhouse_schema.h"
#include "desk/tab_separated.h"

namespace {

// What a read asks for goes as the one-row external table "wanted"; the
// statements below are constants that read it.
const char* const wantedStructure =
    "shop String, machine String, sha256 String, first_day Int64, last_day Int64";

// The five values must stand in the order of wantedStructure. An empty text, or zero for both
// days, means no limit to the conditions below that read them.
ExternalTable wantedOf(const CatalogueFilter& filter) {
    ExternalTable wanted{"wanted", wantedStructure, ""};
    const std::string first = std::to_string(filter.firstDay);
    const std::string last = std::to_string(filter.lastDay);
    appendTabSeparatedRow(&wanted.rows, {filter.shop, filter.machine, filter.sha256, first, last});
    return wanted;
}

// Fits the statements that read only wanted.sha256, such as those with WANTED_INGEST; the other
// fields keep their defaults.
CatalogueFilter ofBundle(const std::string& sha256) {
    CatalogueFilter filter;
    filter.sha256 = sha256;
    return filter;
}

// The live ingests: named by a bundle row and not forgotten; of two stores
// of one bundle (two catalogar at once) the lower ingest number counts.
#define LIVE_INGESTS                                                                 \
    "(SELECT ingest FROM bundle WHERE ingest NOT IN (SELECT ingest FROM forgotten) " \
    "ORDER BY sha256, ingest LIMIT 1 BY sha256)"
// The live ingest of wanted.sha256.
#define WANTED_INGEST                                                                   \
    "(SELECT ingest FROM bundle WHERE sha256 = (SELECT sha256 FROM wanted) AND ingest " \
    "NOT IN (SELECT ingest FROM forgotten) ORDER BY ingest LIMIT 1)"
// Starts without an AND, so it has to follow one directly, whereas WANTED_DAYS and WANTED_SHA
// bring their own and can be appended after it.
#define WANTED_SHOP                                                         \
    " ((SELECT shop FROM wanted) = '' OR shop = (SELECT shop FROM wanted))" \
    " AND ((SELECT machine FROM wanted) = '' OR machine = (SELECT machine FROM wanted))"
// Both days zero means every day. Otherwise the range is taken as it stands, both ends included: 0
// and 5 gives the days 0 to 5, while 5 and 0 matches nothing. It needs a column named day in the
// table read.
#define WANTED_DAYS                                                                        \
    " AND (((SELECT first_day FROM wanted) = 0 AND (SELECT last_day FROM wanted) = 0) OR " \
    "day BETWEEN (SELECT first_day FROM wanted) AND (SELECT last_day FROM wanted))"
#define WANTED_SHA " AND ((SELECT sha256 FROM wanted) = '' OR sha256 = (SELECT sha256 FROM wanted))"
// The owner of each (shop, machine, component, day): the live covering
// bundle with the latest start, then the lower SHA-256.
#define OWNERS                                                                         \
    "SELECT ingest, shop, machine, component, day, sha256 FROM coverage WHERE ingest " \
    "IN " LIVE_INGESTS " AND" WANTED_SHOP WANTED_DAYS                                  \
    " ORDER BY shop, machine, component, day, first_day DESC, sha256 "                 \
    "LIMIT 1 BY shop, machine, component, day"

// Reads three neighbouring columns, so a SELECT must list network, network_key and network_scope
// together and in this order, with first as the index of the network column.
CatalogueNetwork networkAt(const std::vector<std::string>& fields, size_t first) {
    return {fields.at(first), fields.at(first + 1),
            static_cast<NetworkScope>(std::stoi(fields.at(first + 2)))};
}

int64_t integer(const std::string& field) {
    return std::stoll(field);
}

// For the UInt64 columns, whose upper half integer() could not hold. Both functions throw on text
// that is not a number.
uint64_t count(const std::string& field) {
    return std::stoull(field);
}

}  // namespace

// The argument doing is a Portuguese verb phrase that completes the sentence, as in "ser lido" or
// "gravar o pacote".
CatalogueAnswer clickHouseFailure(const char* doing, const ClickHouseStatus& status) {
    CatalogueAnswer answer;
    answer.kind = CatalogueAnswer::Kind::failed;
    answer.text = std::string("o cat\xE1logo n\xE3o p\xF4") + "de " + doing + ": " + status.message;
    return answer;
}

// Runs one read and gives either the complete answer or a failure with no rows. The order of the
// columns in query and the indices used in rowOf must agree, as nothing here checks them against
// each other.
template <class Row, class RowOf>
CatalogueAnswer ClickHouseStore::collect(const std::string& query, const CatalogueFilter& filter,
                                         std::vector<Row>* rows, RowOf rowOf) const {
    rows->clear();
    const ExternalTable wanted = wantedOf(filter);
    const ClickHouseStatus status = client_.select(
        query, &wanted,
        [&](const std::vector<std::string>& fields) { rows->push_back(rowOf(fields)); });
    if (status.ok()) return {};
    // The client hands over rows as they arrive, so some may be here already when the answer
    // breaks off; a caller must not take them for the whole.
    rows->clear();
    return clickHouseFailure("ser lido", status);
}

// WANTED_INGEST yields at most one ingest, so the count is 0 or 1. A failed read sets known to
// false, and only the returned answer tells that apart from a bundle that is not there.
CatalogueAnswer ClickHouseStore::knows(const std::string& sha256, bool* known) {
    std::vector<int64_t> rows;
    CatalogueAnswer answer =
        collect("SELECT count() FROM " WANTED_INGEST, ofBundle(sha256), &rows,
                [](const std::vector<std::string>& fields) { return integer(fields.at(0)); });
    *known = answer.ok() && !rows.empty() && rows[0] > 0;
    return answer;
}

// One record through storeAll, which gives exactly one outcome per record when it succeeds. On
// failure outcome is left untouched.
CatalogueAnswer ClickHouseStore::store(const CatalogueRecord& record, StoreOutcome* outcome) {
    std::vector<StoreOutcome> outcomes;
    const CatalogueAnswer answer = storeAll({&record}, &outcomes);
    if (answer.ok()) *outcome = outcomes.at(0);
    return answer;
}

// Asks about the whole batch in one query. Any ingest that is not forgotten makes a bundle known,
// so there is no need to pick the live one; DISTINCT folds a bundle that was stored twice.
CatalogueAnswer ClickHouseStore::knownAmong(const std::vector<const CatalogueRecord*>& records,
                                            std::vector<std::string>* known) const {
    ExternalTable wanted{"wanted", "sha256 String", ""};
    for (const CatalogueRecord* record : records)
        appendTabSeparatedRow(&wanted.rows, {record->bundle.sha256});
    known->clear();
    const ClickHouseStatus status = client_.select(
        "SELECT DISTINCT sha256 FROM bundle WHERE sha256 IN (SELECT sha256 FROM wanted) AND "
        "ingest NOT IN (SELECT ingest FROM forgotten)",
        &wanted,
        [known](const std::vector<std::string>& fields) { known->push_back(fields.at(0)); });
    return status.ok() ? CatalogueAnswer{} : clickHouseFailure("ser lido", status);
}

// Stores the records not yet known and reports one outcome for each, in the order given. With B
// already in the catalogue, the records A, B, A give stored, alreadyKnown, alreadyKnown. On
// failure outcomes stays empty, even though some rows may have been sent: without their bundle
// rows they do not count. Two programs may both find a bundle unknown and store it; the
// live-ingest rule then picks one of the two.
CatalogueAnswer ClickHouseStore::storeAll(const std::vector<const CatalogueRecord*>& records,
                                          std::vector<StoreOutcome>* outcomes) {
    outcomes->clear();
    std::vector<std::string> known;
    const CatalogueAnswer answer = knownAmong(records, &known);
    if (!answer.ok()) return answer;
    ClickHouseRowBatch batch(client_);
    // One time for the whole call, so all its rows carry the same written value, from which the
    // grace for left rows is reckoned.
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    ClickHouseStatus status;
    // Collected apart from the caller's list, because an outcome of stored only holds once
    // finish() has succeeded.
    std::vector<StoreOutcome> given;
    for (const CatalogueRecord* record : records) {
        const std::string& sha256 = record->bundle.sha256;
        // A SHA-256 twice in one call is stored once, as it would be in two.
        const bool seen = std::find(known.begin(), known.end(), sha256) != known.end();
        given.push_back(seen ? StoreOutcome::alreadyKnown : StoreOutcome::stored);
        // After a failed add the loop sends nothing more; the outcomes it still gathers are
        // dropped with the failure below.
        if (seen || !status.ok()) continue;
        // Entered before it is stored, so that a later record with the same SHA-256 in this call
        // is found as seen.
        known.push_back(sha256);
        // The counter rises with each bundle, so two numbers drawn by this store never start from
        // the same pair of SHA-256 and count.
        status = batch.add(*record, {newIngestNumber(sha256, stored_++), now});
    }
    if (status.ok()) status = batch.finish();
    if (!status.ok()) return clickHouseFailure("gravar o pacote", status);
    *outcomes = std::move(given);
    return {};
}

// The bundle's ingests join the forgotten ones: from then on no read counts
// them, and the next catalogar removes their rows.
CatalogueAnswer ClickHouseStore::forget(const std::string& sha256, bool* removed) {
    // Takes all ingests of the bundle that are not forgotten, not just the live one. If it had
    // been stored twice and only the lower number were forgotten, the higher one would become live
    // and the bundle would reappear.
    std::vector<std::string> ingests;
    CatalogueAnswer answer = collect(
        "SELECT ingest FROM bundle WHERE sha256 = (SELECT sha256 FROM wanted) AND ingest NOT IN "
        "(SELECT ingest FROM forgotten)",
        ofBundle(sha256), &ingests,
        [](const std::vector<std::string>& fields) { return fields.at(0); });
    *removed = answer.ok() && !ingests.empty();
    // Two cases end here: a failed read, whose failure is returned, and a bundle that is not in
    // the catalogue, which is an ok answer with removed false.
    if (!*removed) return answer;
    std::string rows;
    const std::string written = std::to_string(std::time(nullptr));
    for (const std::string& ingest : ingests)
        appendTabSeparatedRow(&rows, {ingest, written, "1970-01-01"});
    const ClickHouseStatus status = client_.insert("forgotten", rows);
    if (!status.ok()) *removed = false;
    return status.ok() ? CatalogueAnswer{} : clickHouseFailure("esquecer o pacote", status);
}

// The filter's days have no effect here: the bundle table has no column day, so WANTED_DAYS is
// left out. The columns come from clickHouseBundleColumns and are read by bundleOfFields, so those
// two must change together.
CatalogueAnswer ClickHouseStore::bundles(const CatalogueFilter& filter,
                                         std::vector<CatalogueBundle>* rows) {
    return collect(std::string("SELECT ") + clickHouseBundleColumns +
                       " FROM bundle WHERE ingest IN " LIVE_INGESTS " AND" WANTED_SHOP WANTED_SHA
                       " ORDER BY first_day DESC, sha256",
                   filter, rows, bundleOfFields);
}

// ClickHouse promises no order without ORDER BY, so position brings the rows back in sequence,
// here and in the other reads of one bundle. A bundle that is unknown or forgotten gives an ok
// answer without rows.
CatalogueAnswer ClickHouseStore::flags(const std::string& sha256,
                                       std::vector<CatalogueFlag>* rows) {
    return collect(
        "SELECT weight, about, text FROM bundle_flag WHERE ingest IN " WANTED_INGEST
        " ORDER BY position",
        ofBundle(sha256), rows, [](const std::vector<std::string>& f) {
            return CatalogueFlag{static_cast<FlagWeight>(integer(f.at(0))), f.at(1), f.at(2)};
        });
}

CatalogueAnswer ClickHouseStore::figures(const std::string& sha256,
                                         std::vector<CatalogueFigure>* rows) {
    return collect("SELECT label, value FROM bundle_figure WHERE ingest IN " WANTED_INGEST
                   " ORDER BY position",
                   ofBundle(sha256), rows, [](const std::vector<std::string>& f) {
                       return CatalogueFigure{f.at(0), f.at(1)};
                   });
}

CatalogueAnswer ClickHouseStore::omissions(const std::string& sha256,
                                           std::vector<CatalogueOmission>* rows) {
    return collect("SELECT reason, path FROM bundle_omission WHERE ingest IN " WANTED_INGEST
                   " ORDER BY position",
                   ofBundle(sha256), rows, [](const std::vector<std::string>& f) {
                       return CatalogueOmission{f.at(0), f.at(1)};
                   });
}

// When two live bundles of one machine cover day 100 of a component, one starting on day 90 and
// the other on 95, the one from 95 owns it. The limits on shop and days can be applied before that
// choice because it is made separately for each machine and day. The filter's sha256 is not read.
CatalogueAnswer ClickHouseStore::dayOwners(const CatalogueFilter& filter,
                                           std::vector<DayOwnerRow>* rows) {
    return collect("SELECT shop, machine, component, day, sha256 FROM (" OWNERS ")", filter, rows,
                   [](const std::vector<std::string>& f) {
                       return DayOwnerRow{f.at(0), f.at(1), f.at(2), integer(f.at(3)), f.at(4)};
                   });
}

// The owners' records of each day, summed across their components.
CatalogueAnswer ClickHouseStore::ownedCounts(const CatalogueFilter& filter,
                                             std::vector<OwnedCountRow>* rows) {
    // Ownership is matched on ingest, component and day together, since a bundle may own a day for
    // one component and not for another. Components are not grouped by, so 40 records in one and 2
    // in another become 42. network is not grouped by either: spellings that share a key and scope
    // fall into one row, and min() picks the one to show.
    return collect(
        "SELECT shop, machine, day, min(network), network_key, network_scope, status, "
        "min(status_class), sum(records) FROM day_count WHERE (ingest, component, day) IN "
        "(SELECT ingest, component, day FROM (" OWNERS ")) AND" WANTED_SHOP WANTED_DAYS
        " GROUP BY shop, machine, day, network_key, network_scope, status"
        " ORDER BY shop, machine, day, network_key, network_scope, status",
        filter, rows, [](const std::vector<std::string>& f) {
            return OwnedCountRow{f.at(0),
                                 f.at(1),
                                 integer(f.at(2)),
                                 networkAt(f, 3),
                                 static_cast<uint8_t>(integer(f.at(6))),
                                 static_cast<int>(integer(f.at(7))),
                                 count(f.at(8))};
        });
}

// Unlike ownedCounts this reads all live bundles, not just the owners: two bundles that cover the
// same day each give their rows, and adding those up would count the day twice. The rows are
// sorted by SHA-256 but do not carry it, so filter by sha256 to know whose they are.
CatalogueAnswer ClickHouseStore::dayCounts(const CatalogueFilter& filter,
                                           std::vector<CatalogueDayCount>* rows) {
    return collect(
        "SELECT component, day, network, network_key, network_scope, status, status_class, "
        "records FROM day_count WHERE ingest IN " LIVE_INGESTS
        " AND" WANTED_SHOP WANTED_DAYS WANTED_SHA
        " ORDER BY sha256, component, day, network_key, network_scope, status",
        filter, rows, [](const std::vector<std::string>& f) {
            return CatalogueDayCount{f.at(0),
                                     integer(f.at(1)),
                                     networkAt(f, 2),
                                     static_cast<uint8_t>(integer(f.at(5))),
                                     static_cast<int>(integer(f.at(6))),
                                     count(f.at(7))};
        });
}

// Live bundles are taken whether or not they own the day, as in dayCounts, so overlapping bundles
// each report their files and bytes.
CatalogueAnswer ClickHouseStore::logDays(const CatalogueFilter& filter,
                                         std::vector<CatalogueLogDay>* rows) {
    return collect(
        "SELECT component, package, day, files, bytes FROM log_day WHERE ingest IN " LIVE_INGESTS
        " AND" WANTED_SHOP WANTED_DAYS WANTED_SHA " ORDER BY sha256, component, package, day",
        filter, rows, [](const std::vector<std::string>& f) {
            return CatalogueLogDay{f.at(0), f.at(1), integer(f.at(2)), count(f.at(3)),
                                   count(f.at(4))};
        });
}

CatalogueAnswer ClickHouseStore::transactions(const std::string& sha256,
                                              std::vector<CatalogueTransaction>* rows) {
    return collect(
        "SELECT component, day, second_of_day, terminal, network, network_key, network_scope, "
        "status, amount_cents, sequence FROM record WHERE ingest IN " WANTED_INGEST
        " ORDER BY position",
        ofBundle(sha256), rows, [](const std::vector<std::string>& f) {
            // terminal is a UInt32 and second_of_day an Int32 in the table, so both pass through
            // the 64-bit integer() without loss. The network takes fields 4 to 6, which is why
            // status is field 7.
            return CatalogueTransaction{f.at(0),
                                        integer(f.at(1)),
                                        static_cast<int32_t>(integer(f.at(2))),
                                        static_cast<unsigned>(integer(f.at(3))),
                                        networkAt(f, 4),
                                        static_cast<uint8_t>(integer(f.at(7))),
                                        integer(f.at(8)),
                                        integer(f.at(9))};
        });
}

// Gives either a store or an error text, never both. Each step runs only if the one before it
// succeeded, since the check needs a connection and the tidying needs the tables.
OpenedCatalogue openClickHouseCatalogue(const std::string& location, CatalogueOpening opening,
                                        const CredentialSources& sources,
                                        uint32_t timeoutMilliseconds) {
    OpenedCatalogue opened;
    std::optional<ClickHouseClient> client;
    const ClickHouseStatus connected =
        connectClickHouse(location, sources, timeoutMilliseconds, &client);
    if (!connected.ok()) {
        opened.error = connected.message;
        return opened;
    }
    opened.error = checkClickHouseCatalogue(*client, opening, location);
    // Tidying writes to the database, so it is left to callers who may also create the catalogue;
    // opening an existing one changes nothing. If it fails, the catalogue is not opened.
    if (opened.error.empty() && opening == CatalogueOpening::createIfMissing) {
        const ClickHouseStatus tidied = removeLeftRows(*client, leftRowsGraceSeconds);
        if (!tidied.ok()) opened.error = clickHouseFailure("ser arrumado", tidied).text;
    }
    // The client moves into the store, so this has to be its last use here.
    if (opened.error.empty()) opened.store = std::make_unique<ClickHouseStore>(std::move(*client));
    return opened;
}
