// The catalogue's tables in a ClickHouse database. ClickHouse has neither
// transactions nor unique keys, so a bundle's rows are tied together by an
// ingest number: every row of one store carries it, and the bundle's own row,
// written last, names it. Readers take only the rows of ingests that a bundle
// row names and that no row of `forgotten` names; rows of an ingest that
// failed midway are never counted, and are removed later (removeLeftRows).
#pragma once

#include <cstdint>
#include <string>

#include "desk/catalogue_store.h"
#include "desk/clickhouse_client.h"

// The schema this program writes and reads; a newer one is refused.
constexpr int64_t clickHouseSchemaVersion = 1;

// Rows of an ingest without its bundle row are left alone this long, as
// another catalogar may still be writing them.
constexpr uint32_t leftRowsGraceSeconds = 600;

// The tables in which each row names its ingest, the bundle's last.
extern const char* const clickHouseIngestTables[8];

// Empty when the database holds a catalogue this program reads (its schema
// made now when it has none and opening allows); why not, otherwise.
std::string checkClickHouseCatalogue(const ClickHouseClient& client, CatalogueOpening opening,
                                     const std::string& shown);

// Removes the rows of forgotten ingests and of ingests that never wrote
// their bundle row (older than graceSeconds). ClickHouse runs the removal
// in the background; readers never count those rows meanwhile.
ClickHouseStatus removeLeftRows(const ClickHouseClient& client, uint32_t graceSeconds);
