// The desk's catalogue of bundles behind one interface, so that the views
// read the same rows whichever engine keeps them: SQLite for a file path,
// ClickHouse for clickhouse://host:port/database or clickhouse+https://...
//
// What the views count is the owner rule's: each (shop, machine, component,
// day) belongs to one bundle, among the whole ones (verified, no card
// number) whose period holds that day, the one with the latest start (ties:
// the lower SHA-256); only its records dated that day count. The store keeps
// the owners and the owned counts per (shop, machine, day, network, status)
// as it stores and forgets, so that any order of ingest gives the same rows.
//
// Every call answers with a CatalogueAnswer; its text (Windows-1252) says
// what failed. A store is used by one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desk/catalogue_record.h"

struct CatalogueAnswer {
    enum class Kind { ok, failed } kind = Kind::ok;
    std::string text;  // why, when failed
    bool ok() const { return kind == Kind::ok; }
};

enum class StoreOutcome { stored, alreadyKnown };

// A (shop, machine, component, day) and the bundle that owns it.
struct DayOwnerRow {
    std::string shop, machine, component;
    int64_t day = 0;
    std::string sha256;
};

// Records that the owner rule counts, per shop, machine, day, network and status.
struct OwnedCountRow {
    std::string shop, machine;
    int64_t day = 0;
    CatalogueNetwork network;
    uint8_t status = 0;
    int statusClass = 0;
    uint64_t records = 0;
};

// Which rows a query returns: empty texts and a zero day range mean any.
struct CatalogueFilter {
    std::string shop, machine, sha256;
    int64_t firstDay = 0, lastDay = 0;  // both 0: every day
};

class CatalogueStore {
  public:
    virtual ~CatalogueStore() = default;

    // Stores one bundle in one step: a reader sees all of it or none. A
    // SHA-256 already known is left as it is (alreadyKnown).
    virtual CatalogueAnswer store(const CatalogueRecord& record, StoreOutcome* outcome) = 0;
    // Stores bundles as store does, each whole or not at all, in as few
    // exchanges as the engine allows; (*outcomes)[i] is records[i]'s. After a
    // failure, the first outcomes->size() records are in the catalogue and
    // none of the others were stored. One by one unless an engine does better.
    virtual CatalogueAnswer storeAll(const std::vector<const CatalogueRecord*>& records,
                                     std::vector<StoreOutcome>* outcomes);
    // How many bundles catalogar hands storeAll at once: each waits in
    // memory until then, and a failure leaves the rest of them unstored.
    virtual size_t bundlesPerExchange() const { return 1; }
    virtual CatalogueAnswer knows(const std::string& sha256, bool* known) = 0;
    // Removes a bundle and everything of it; the days it owned pass to the
    // next owner. *removed is false when it was not known.
    virtual CatalogueAnswer forget(const std::string& sha256, bool* removed) = 0;

    // The bundles' own rows, newest start first (then by SHA-256).
    virtual CatalogueAnswer bundles(const CatalogueFilter& filter,
                                    std::vector<CatalogueBundle>* rows) = 0;
    virtual CatalogueAnswer flags(const std::string& sha256, std::vector<CatalogueFlag>* rows) = 0;
    virtual CatalogueAnswer figures(const std::string& sha256,
                                    std::vector<CatalogueFigure>* rows) = 0;
    virtual CatalogueAnswer omissions(const std::string& sha256,
                                      std::vector<CatalogueOmission>* rows) = 0;
    // By shop, machine, component and day.
    virtual CatalogueAnswer dayOwners(const CatalogueFilter& filter,
                                      std::vector<DayOwnerRow>* rows) = 0;
    // By shop, machine, day, network key and status.
    virtual CatalogueAnswer ownedCounts(const CatalogueFilter& filter,
                                        std::vector<OwnedCountRow>* rows) = 0;
    // One bundle's counts as it holds them, owned or not (filter.sha256 given or not).
    virtual CatalogueAnswer dayCounts(const CatalogueFilter& filter,
                                      std::vector<CatalogueDayCount>* rows) = 0;
    virtual CatalogueAnswer logDays(const CatalogueFilter& filter,
                                    std::vector<CatalogueLogDay>* rows) = 0;
    // One bundle's transactions, in the order stored.
    virtual CatalogueAnswer transactions(const std::string& sha256,
                                         std::vector<CatalogueTransaction>* rows) = 0;
};

// How a catalogue is opened: the views open an existing one only (a
// mistyped path makes no empty catalogue); catalogar creates it.
enum class CatalogueOpening { existing, createIfMissing };

// What openCatalogue says when the catalogue cannot be used: exit status 2.
struct OpenedCatalogue {
    std::unique_ptr<CatalogueStore> store;  // null when it could not be opened
    std::string error;                      // why, Windows-1252
};

// location: a Windows path (SQLite) or a clickhouse:// / clickhouse+https://
// address. workFolder: where the engine's temporary files go (the reader's
// work folder).
OpenedCatalogue openCatalogue(const std::string& location, CatalogueOpening opening,
                              const std::string& workFolder);
