// The catalogue in one SQLite file (sqlite_schema.h's tables): one
// transaction per bundle, the file held by this program alone while it is
// open (sqlite_vfs.h), WAL in exclusive locking mode.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "desk/catalogue_store.h"
#include "desk/sqlite_vfs.h"

// How long an open waits for another program to let the catalogue go.
constexpr uint32_t catalogueBusyMilliseconds = 10000;

// path: a Windows path. An existing file that is not a catalogue, or holds a
// newer schema, is refused; createIfMissing makes the file and its schema.
OpenedCatalogue openSqliteCatalogue(const std::string& path, CatalogueOpening opening,
                                    const std::string& workFolder, uint32_t busyMilliseconds);

class SqliteStore : public CatalogueStore {
  public:
    SqliteStore(std::unique_ptr<CatalogueVfs> vfs, sqlite3* db);
    ~SqliteStore() override;

    CatalogueAnswer store(const CatalogueRecord& record, StoreOutcome* outcome) override;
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
    CatalogueAnswer failure(const char* doing);
    CatalogueAnswer inTransaction(const char* doing, bool (*work)(sqlite3*, const void*),
                                  const void* argument);

    std::unique_ptr<CatalogueVfs> vfs_;
    sqlite3* db_;
};
