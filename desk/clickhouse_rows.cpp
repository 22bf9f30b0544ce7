/*
 * Turns catalogue records into TabSeparated rows and sends them to the server in batches, and
 * rebuilds a bundle from fields read back. ClickHouseRowBatch::add stamps the writers with the
 * ingest number and time, then spreads one record over them; batches that fill up go out during
 * that call. finish sends the remainder, with the bundle rows held back until the rows that
 * describe them are in. The first failure is kept and stops later sending, so a batch that has
 * failed cannot be used again.
 */
#include "desk/clickhouse_rows.h"

#include <cstdlib>
#include <ctime>

#include "desk/catalogue_bundle_columns.h"
#include "desk/tab_separated.h"
#include "platform/platform.h"
#include "reader/day_numbers.h"

namespace {

// The Date a row's month partition is taken from; days outside what a Date
// holds go to its ends.
std::string dateText(int64_t day) {
    const ReaderDay date = readerDayOf(day < 0 ? 0 : day > 48000 ? 48000 : day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::string number(int64_t value) {
    return std::to_string(value);
}

// The bundle columns' fields, in bundleColumns' order.
struct FieldWriter {
    // Strings take the plain overload and other types go through int64_t, so true is written as 1
    // and an enum as its number.
    std::vector<std::string>& fields;
    void operator()(const std::string& text) { fields.push_back(text); }
    template <class T>
    void operator()(const T& value) {
        fields.push_back(number(static_cast<int64_t>(value)));
    }
};

// The reverse of FieldWriter. Fields are matched by place alone, so both must visit the columns in
// the same order. Too few fields make at() throw std::out_of_range, and text that is not a number
// reads as 0.
struct FieldReader {
    const std::vector<std::string>& fields;
    size_t at = 0;
    void operator()(std::string& text) { text = fields.at(at++); }
    void operator()(bool& value) { value = fields.at(at++) != "0"; }
    template <class T>
    void operator()(T& value) {
        value = static_cast<T>(std::strtoll(fields.at(at++).c_str(), nullptr, 10));
    }
};

// One table's rows through an inserter; each row's fields, then the stamp's.
class TableRows {
  public:
    // The inserter holds a reference to the client, which must outlive this object.
    TableRows(const ClickHouseClient& client, const char* table, size_t batchBytes = 8u << 20)
        : inserter_(client, table, batchBytes) {}
    void stamp(const IngestStamp& stamp) {
        ingest_ = std::to_string(stamp.ingest);
        written_ = number(stamp.written);
    }
    // Wraps the caller's fields as ingest number, fields, written time, date. A failure is kept in
    // status_ and turns later calls into no-ops, which is why nothing is returned here and the
    // status is collected afterwards.
    void add(std::vector<std::string> fields, const std::string& date) {
        if (!status_.ok()) return;
        fields.insert(fields.begin(), ingest_);
        fields.push_back(written_);
        fields.push_back(date);
        // The views point into fields and are valid only until this call returns.
        std::vector<std::string_view> views(fields.begin(), fields.end());
        status_ = inserter_.add(views);
    }
    ClickHouseStatus status() const { return status_; }
    ClickHouseStatus finish() { return status_.ok() ? inserter_.finish() : status_; }

  private:
    ClickHouseInserter inserter_;
    std::string ingest_, written_;
    ClickHouseStatus status_;
};

std::vector<std::string> networkFields(const CatalogueNetwork& network) {
    return {network.name, network.key, number(static_cast<int>(network.scope))};
}

template <class Row, class FieldsOf>
void addList(TableRows& out, const std::vector<Row>& rows, const std::string& date,
             FieldsOf fieldsOf) {
    // The position counts from 0 within one record's list and keeps its order. As out.add puts the
    // ingest number in front, a first flag becomes: ingest, 0, weight, about, text, written, date.
    for (size_t position = 0; position < rows.size(); ++position) {
        std::vector<std::string> fields = fieldsOf(rows[position]);
        fields.insert(fields.begin(), number(static_cast<int64_t>(position)));
        out.add(std::move(fields), date);
    }
}

// These rows have no day of their own, so their date is the day of the stamp.
void addDescriptions(TableRows& flags, TableRows& figures, TableRows& omissions,
                     const CatalogueRecord& record, const std::string& today) {
    addList(flags, record.flags, today, [](const CatalogueFlag& f) {
        return std::vector<std::string>{number(static_cast<int>(f.weight)), f.about, f.text};
    });
    addList(figures, record.figures, today, [](const CatalogueFigure& f) {
        return std::vector<std::string>{f.label, f.value};
    });
    addList(omissions, record.omissions, today, [](const CatalogueOmission& o) {
        return std::vector<std::string>{o.reason, o.path};
    });
}

// Rows of per-day tables: the bundle's SHA-256, shop and machine, then fieldsOf's.
template <class Row, class FieldsOf>
void addDays(TableRows& out, const CatalogueRecord& record, const std::vector<Row>& rows,
             FieldsOf fieldsOf) {
    const CatalogueBundle& b = record.bundle;
    // The day goes out twice: unchanged as a number, and as the closing date, which dateText
    // clamps. Day 50000 keeps 50000 in the number column, but its date is that of day 48000.
    for (const Row& row : rows) {
        std::vector<std::string> fields{b.sha256, b.shop, b.machine, row.component,
                                        number(row.day)};
        for (std::string& field : fieldsOf(row)) fields.push_back(std::move(field));
        out.add(std::move(fields), dateText(row.day));
    }
}

void addCounts(TableRows& counts, TableRows& logs, const CatalogueRecord& record) {
    addDays(counts, record, record.dayCounts, [](const CatalogueDayCount& c) {
        std::vector<std::string> fields = networkFields(c.network);
        fields.push_back(number(c.status));
        fields.push_back(number(c.statusClass));
        fields.push_back(number(static_cast<int64_t>(c.records)));
        return fields;
    });
    addDays(logs, record, record.logDays, [](const CatalogueLogDay& d) {
        return std::vector<std::string>{d.package, number(static_cast<int64_t>(d.files)),
                                        number(static_cast<int64_t>(d.bytes))};
    });
}

// The transaction rows are most of a bundle: written field by field into
// the batch, without a row of strings each.
class TransactionRows {
  public:
    explicit TransactionRows(const ClickHouseClient& client) : client_(client) {}
    // Built once per record, since these parts are the same for all its rows. Ingest 7 gives a
    // prefix of 7 and a tab; the suffix is the written time with a tab on either side.
    void stamp(const IngestStamp& stamp) {
        prefix_ = std::to_string(stamp.ingest);
        prefix_ += '\t';
        suffix_ = '\t';
        suffix_ += number(stamp.written);
        suffix_ += '\t';
    }
    // Appends one row and sends the batch once it is full. field and numberField put a tab before
    // their value, while the prefix ends in one and the suffix has both, so position and date are
    // appended bare. A changed column order here must be matched in the record table.
    ClickHouseStatus add(size_t position, const CatalogueTransaction& t) {
        batch_ += prefix_;
        batch_ += number(static_cast<int64_t>(position));
        field(t.component);
        for (int64_t value : {t.day, int64_t{t.secondOfDay}, int64_t{t.terminal}})
            numberField(value);
        field(t.network.name);
        field(t.network.key);
        for (int64_t value : {int64_t{static_cast<int>(t.network.scope)}, int64_t{t.status},
                              t.amountCents, t.sequence})
            numberField(value);
        batch_ += suffix_;
        // The date text is rebuilt only when the day differs from the previous row's. It depends
        // on nothing but the day, so it may carry over from one record to the next.
        if (t.day != dateDay_) dateDay_ = t.day, date_ = dateText(t.day);
        batch_ += date_;
        batch_ += '\n';
        // The size is tested after the row is in, so a batch can pass 8 MiB (8388608 bytes) by up
        // to one row and a row is not split.
        return batch_.size() < batchBytes ? ClickHouseStatus{} : finish();
    }
    ClickHouseStatus finish() {
        if (batch_.empty()) return {};
        const ClickHouseStatus status = client_.insert("record", batch_);
        // The rows are dropped even when the insert failed; they are not sent again, and the
        // caller has to keep the status.
        batch_.clear();
        return status;
    }

  private:
    static constexpr size_t batchBytes = 8u << 20;
    void field(const std::string& text) {
        batch_ += '\t';
        appendTabSeparatedField(&batch_, text);
    }
    void numberField(int64_t value) {
        batch_ += '\t';
        batch_ += number(value);
    }
    const ClickHouseClient& client_;
    std::string prefix_, suffix_, batch_, date_;
    int64_t dateDay_ = INT64_MIN;
};

// The bundle's own row: its columns, then the stamp's.
std::vector<std::string> bundleFields(const CatalogueBundle& bundle, const IngestStamp& stamp) {
    // The record is const, so a copy takes the stamp's time as its catalogued value.
    CatalogueBundle stamped = bundle;
    stamped.catalogued = stamp.written;
    std::vector<std::string> fields;
    FieldWriter writer{fields};
    bundleColumns(stamped, writer);
    return fields;
}

}  // namespace

// Every table's rows, each table a batch of its own. The bundle rows are
// never sent before finish, which sends them last, in one insert.
struct ClickHouseRowBatch::Tables {
    explicit Tables(const ClickHouseClient& server)
        : flags(server, "bundle_flag"),
          figures(server, "bundle_figure"),
          omissions(server, "bundle_omission"),
          counts(server, "day_count"),
          logs(server, "log_day"),
          coverage(server, "coverage"),
          transactions(server),
          client(server) {}
    // In the order sent: the coverage, which the owner rule reads, last.
    std::vector<TableRows*> ordered() {
        // Stamping, status collection and the final sending all walk this list. A table missing
        // from it would get rows without a stamp, and its last batch would not be sent.
        return {&flags, &figures, &omissions, &counts, &logs, &coverage};
    }
    TableRows flags, figures, omissions, counts, logs, coverage;
    TransactionRows transactions;
    std::string bundleRows;
    const ClickHouseClient& client;
    ClickHouseStatus status;
};

ClickHouseRowBatch::ClickHouseRowBatch(const ClickHouseClient& client)
    : tables_(std::make_unique<Tables>(client)) {}

// Defined here, where Tables is complete, as deleting it requires. Nothing is sent on destruction:
// rows still waiting are lost unless finish was called.
ClickHouseRowBatch::~ClickHouseRowBatch() = default;

// May be called for several records before one finish. An ok status does not mean the rows are
// stored, as most may still be waiting in their batches.
ClickHouseStatus ClickHouseRowBatch::add(const CatalogueRecord& record, const IngestStamp& stamp) {
    Tables& t = *tables_;
    if (!t.status.ok()) return t.status;
    // Integer division gives whole days: 172799 seconds is day 1, 172800 is day 2.
    const std::string today = dateText(stamp.written / 86400);
    // Must come before the first row of the record, because rows copy the stamp when they are
    // added; otherwise they would carry the previous record's ingest number.
    for (TableRows* table : t.ordered()) table->stamp(stamp);
    t.transactions.stamp(stamp);
    addDescriptions(t.flags, t.figures, t.omissions, record, today);
    addCounts(t.counts, t.logs, record);
    for (size_t at = 0; at < record.transactions.size() && t.status.ok(); ++at)
        t.status = t.transactions.add(at, record.transactions[at]);
    const std::string firstDay = number(record.bundle.firstDay);
    addDays(t.coverage, record, record.coverage,
            [&firstDay](const CatalogueCoverage&) { return std::vector<std::string>{firstDay}; });
    // The bundle row differs from the others: its ingest number follows the columns instead of
    // leading them. The written time appears twice, as catalogued among the columns and again near
    // the end.
    std::vector<std::string> own = bundleFields(record.bundle, stamp);
    own.push_back(std::to_string(stamp.ingest));
    own.push_back(number(stamp.written));
    own.push_back(today);
    appendTabSeparatedRow(&t.bundleRows, std::vector<std::string_view>(own.begin(), own.end()));
    // TableRows::add returns nothing, so failures during this record surface here; the first one
    // in sending order is kept.
    for (TableRows* table : t.ordered())
        if (t.status.ok()) t.status = table->status();
    return t.status;
}

// Each step runs only if those before it succeeded. The bundle rows go last, so a failure on the
// way leaves them unsent, though rows of other tables may already be on the server under that
// ingest number.
ClickHouseStatus ClickHouseRowBatch::finish() {
    Tables& t = *tables_;
    if (t.status.ok()) t.status = t.transactions.finish();
    for (TableRows* table : t.ordered())
        if (t.status.ok()) t.status = table->finish();
    if (t.status.ok() && !t.bundleRows.empty()) t.status = t.client.insert("bundle", t.bundleRows);
    // Cleared after a failure too, while the status stays: later calls return the same failure.
    t.bundleRows.clear();
    return t.status;
}

// Fields selected by these names and given to bundleOfFields are matched by place, so the names
// must stay in bundleColumns' order. The ingest number is not among them.
const char* const clickHouseBundleColumns =
    "sha256, size, file_time, kind, card_numbers, catalogued, bundle_name, shop, machine, "
    "shop_source, version, kit_version, system, command, run_start, run_end, period_text, clock, "
    "period_known, first_day, last_day, status, verdict, failures, warnings, files, bytes, "
    "omitted, masked_numbers, masked_tracks, masked_files, kept_numbers, benchmark_found, "
    "grade_crypto, grade_write, grade_read, count_crypto, count_write, count_read, disk_free_mb, "
    "memory_free_mb, records, counted, failed, pending, outside_period, undated, "
    "damaged_history_files";

uint64_t newIngestNumber(const std::string& sha256, uint64_t storedBefore) {
    // FNV-1a over the SHA-256, the clock, the tick count and the count: two
    // stores of one bundle draw different numbers even within one clock tick.
    // (The platform's clocks: the C++ library's would import functions the
    // shipped programs may not.)
    uint64_t hash = 14695981039346656037ull;
    // Folds a value in as eight bytes, lowest first: 258 goes in as 2, 1 and six zeros. The
    // unsigned product wraps at 64 bits, which the hash relies on.
    const auto mix = [&hash](uint64_t value) {
        for (int byte = 0; byte < 8; ++byte, value >>= 8)
            hash = (hash ^ (value & 0xFF)) * 1099511628211ull;
    };
    for (unsigned char c : sha256) hash = (hash ^ c) * 1099511628211ull;
    static uint64_t drawn = 0;
    mix(static_cast<uint64_t>(std::time(nullptr)));
    mix(platform::tickCount());
    mix(++drawn);
    mix(storedBefore);
    // Zero is never returned; a hash of 0 becomes 1.
    return hash ? hash : 1;
}

// Undoes bundleFields. Fields beyond the bundle's columns are ignored, but a short row throws from
// FieldReader.
CatalogueBundle bundleOfFields(const std::vector<std::string>& fields) {
    CatalogueBundle bundle;
    FieldReader reader{fields};
    bundleColumns(bundle, reader);
    return bundle;
}
