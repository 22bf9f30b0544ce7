// A bundle's rows as the ClickHouse tables take them (TabSeparated, in the
// columns' order), and the bundle row read back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desk/catalogue_record.h"
#include "desk/clickhouse_client.h"

// Who wrote the rows: the ingest number and when (seconds since 1970, UTC).
struct IngestStamp {
    uint64_t ingest = 0;
    int64_t written = 0;
};

// A number for one store of sha256 that no other store is likely to draw.
uint64_t newIngestNumber(const std::string& sha256, uint64_t storedBefore);

// The rows of one or more bundles, sent in batches per table, the bundles'
// own rows last and in one insert: ClickHouse takes one insert's rows all or
// none, so the bundles of a batch are stored together or not at all. A
// failure leaves the rows sent so far, which no reader counts without their
// bundle rows.
class ClickHouseRowBatch {
  public:
    explicit ClickHouseRowBatch(const ClickHouseClient& client);
    ~ClickHouseRowBatch();
    // Rows of full batches may be sent here already.
    ClickHouseStatus add(const CatalogueRecord& record, const IngestStamp& stamp);
    ClickHouseStatus finish();

  private:
    struct Tables;
    std::unique_ptr<Tables> tables_;
};

// The bundle row of an answer to SELECT with clickHouseBundleColumns.
CatalogueBundle bundleOfFields(const std::vector<std::string>& fields);
extern const char* const clickHouseBundleColumns;
