// A bundle's rows as the ClickHouse tables take them (TabSeparated, in the
// columns' order), and the bundle row read back.
#pragma once

#include <cstdint>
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

// Every row of the record, the bundle's own row last; a failure leaves the
// rows sent so far, which no reader counts without the bundle row.
ClickHouseStatus writeClickHouseRows(const ClickHouseClient& client, const CatalogueRecord& record,
                                     const IngestStamp& stamp);

// The bundle row of an answer to SELECT with clickHouseBundleColumns.
CatalogueBundle bundleOfFields(const std::vector<std::string>& fields);
extern const char* const clickHouseBundleColumns;
