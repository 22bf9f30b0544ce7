// The catalogue in a ClickHouse database (clickhouse_schema.h's tables). A
// bundle is stored as one ingest: its rows first, its own row last; every
// read counts only the rows of live ingests (named by a bundle row, not
// forgotten), so that a reader never sees half a bundle. The owner rule is
// drawn when read, from the coverage of the live bundles, which gives the
// same owners in any order of ingest and after any forgetting.
#pragma once

#include <cstdint>
#include <string>

#include "desk/catalogue_store.h"
#include "desk/clickhouse_client.h"

// How long one exchange with the server may take.
constexpr uint32_t clickHouseTimeoutMilliseconds = 60000;

// location: clickhouse://host:port/database or clickhouse+https://...; the
// credentials come from the environment. A database without the catalogue's
// schema, or with a newer one, is refused; createIfMissing makes the schema
// and removes what earlier failed ingests left.
OpenedCatalogue openClickHouseCatalogue(const std::string& location, CatalogueOpening opening,
                                        const CredentialSources& sources,
                                        uint32_t timeoutMilliseconds);

class ClickHouseStore : public CatalogueStore {
  public:
    explicit ClickHouseStore(ClickHouseClient client) : client_(std::move(client)) {}

    CatalogueAnswer store(const CatalogueRecord& record, StoreOutcome* outcome) override;
    // The bundles not yet known in one batch: their rows per table, then all
    // their own rows in one insert, so that they are stored together or not at all.
    CatalogueAnswer storeAll(const std::vector<const CatalogueRecord*>& records,
                             std::vector<StoreOutcome>* outcomes) override;
    // Each exchange makes a part on the server: bundles together reach the
    // engine's speed (one by one, a typical shop's bundle goes at a third of it).
    size_t bundlesPerExchange() const override { return 50; }
    CatalogueAnswer knows(const std::string& sha256, bool* known) override;
    CatalogueAnswer forget(const std::string& sha256, bool* removed) override;
    CatalogueAnswer bundles(const CatalogueFilter& filter,
                            std::vector<CatalogueBundle>* rows) override;
    CatalogueAnswer flags(const std::string& sha256, std::vector<CatalogueFlag>* rows) override;
    CatalogueAnswer figures(const std::string& sha256, std::vector<CatalogueFigure>* rows) override;
    CatalogueAnswer omissions(const std::string& sha256,
                              std::vector<CatalogueOmission>* rows) override;
    CatalogueAnswer dayOwners(const CatalogueFilter& filter,
                              std::vector<DayOwnerRow>* rows) override;
    CatalogueAnswer ownedCounts(const CatalogueFilter& filter,
                                std::vector<OwnedCountRow>* rows) override;
    CatalogueAnswer dayCounts(const CatalogueFilter& filter,
                              std::vector<CatalogueDayCount>* rows) override;
    CatalogueAnswer logDays(const CatalogueFilter& filter,
                            std::vector<CatalogueLogDay>* rows) override;
    CatalogueAnswer transactions(const std::string& sha256,
                                 std::vector<CatalogueTransaction>* rows) override;

  private:
    // The SHA-256 among those of records that the catalogue holds.
    CatalogueAnswer knownAmong(const std::vector<const CatalogueRecord*>& records,
                               std::vector<std::string>* known) const;
    // Each row of the query's answer, made by rowOf from its fields.
    template <class Row, class RowOf>
    CatalogueAnswer collect(const std::string& query, const CatalogueFilter& filter,
                            std::vector<Row>* rows, RowOf rowOf) const;
    ClickHouseClient client_;
    uint64_t stored_ = 0;  // bundles this store wrote, to tell its ingests apart
};

// Failed answers as the console shows them.
CatalogueAnswer clickHouseFailure(const char* doing, const ClickHouseStatus& status);
