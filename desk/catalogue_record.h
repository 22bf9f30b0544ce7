// What the catalogue keeps of one bundle, made from the reader's summary of
// it (the desk never reads a bundle's files itself). A bundle is known by its
// SHA-256; what else is kept depends on what its verification found:
//   - whole: the run, the figures, the flags that need no limit, the counts
//     and one row per transaction;
//   - failed verification: its failures only;
//   - a card number found anywhere in it: its SHA-256, size, date and how
//     many numbers were found, nothing else (a name can hold the number).
// Texts are Windows-1252, as the summary shows them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/summary.h"

enum class BundleKind { whole = 0, failed = 1, cardBearing = 2 };

// Where the shop's key came from: the server package's identifier, the
// client's when the bundle has no server package, or the computer name when
// the identifier is the empty one ("XXXX"), which is never a key.
enum class ShopKeySource { server = 0, client = 1, computer = 2 };

// The bundle's own row: what every kind keeps, then what a whole one adds.
struct CatalogueBundle {
    std::string sha256;  // 64 lowercase hex digits
    uint64_t size = 0;
    int64_t fileTime = 0;  // the bundle file's last write, seconds since 1970 (UTC)
    BundleKind kind = BundleKind::whole;
    uint64_t cardNumbers = 0;  // numbers and tracks found in clear
    int64_t catalogued = 0;    // when the desk stored it, seconds since 1970 (UTC)

    std::string bundleName;  // the file's name (not kept for a card-bearing bundle)
    std::string shop, machine;
    ShopKeySource shopSource = ShopKeySource::server;
    std::string version, kitVersion, system, command, start, end, periodText, clock;
    bool periodKnown = false;
    int64_t firstDay = 0, lastDay = 0;  // reader day numbers (day_numbers.h)

    int status = 0;  // the verification's ReaderStatus
    std::string verdict;
    uint32_t failures = 0, warnings = 0;

    uint64_t files = 0, bytes = 0, omitted = 0;
    uint64_t maskedNumbers = 0, maskedTracks = 0, maskedFiles = 0, keptNumbers = 0;

    BenchmarkFound benchmarkFound = BenchmarkFound::missing;
    int grades[3] = {0, 0, 0};  // crypto, write, read
    int64_t benchmarkCounts[3] = {-1, -1, -1};
    int64_t diskFreeMegabytes = -1, memoryFreeMegabytes = -1;

    uint64_t records = 0, counted = 0, failed = 0, pending = 0;
    uint64_t outsidePeriod = 0, undated = 0, damagedHistoryFiles = 0;
};

// A flag the summary raised that no ZVLeitor.ini limit decides; a failed
// bundle keeps its failures here. Limit flags are drawn at view time.
struct CatalogueFlag {
    FlagWeight weight = FlagWeight::flag;
    std::string about, text;
};

struct CatalogueFigure {
    std::string label, value;  // a BenchMark configuration line
};

struct CatalogueOmission {
    std::string reason, path;
};

struct CatalogueStatusCount {
    uint8_t status = 0;
    uint64_t records = 0;
};

// A network as the desk matches it: named networks by their name, trimmed
// and without case, across shops; an unnamed one ("rede N") is its shop's own.
enum class NetworkScope { shared = 0, shop = 1 };
struct CatalogueNetwork {
    std::string name;  // as the bundle names it
    std::string key;   // the name trimmed and in lower case
    NetworkScope scope = NetworkScope::shared;
};

// Records of one component, day, network and status: the counts the owner
// rule chooses from.
struct CatalogueDayCount {
    std::string component;  // "servidor", "cliente"
    int64_t day = 0;
    CatalogueNetwork network;
    uint8_t status = 0;
    int statusClass = 0;  // history_export.h's statusClass
    uint64_t records = 0;
};

struct CatalogueLogDay {
    std::string component, package;
    int64_t day = 0;
    uint64_t files = 0, bytes = 0;
};

// One record of a history file; nothing of it identifies a card.
struct CatalogueTransaction {
    std::string component;
    int64_t day = 0;
    int32_t secondOfDay = 0;
    unsigned terminal = 0;
    CatalogueNetwork network;
    uint8_t status = 0;
    int64_t amountCents = -1;  // -1 when the record gives none that reads
    int64_t sequence = -1;     // "num. sequencial"; -1 when none
};

// A (component, day) the bundle covers: its period's days for each of its
// components, the candidates of the owner rule.
struct CatalogueCoverage {
    std::string component;
    int64_t day = 0;
};

struct CatalogueRecord {
    CatalogueBundle bundle;
    std::vector<CatalogueFlag> flags;
    std::vector<CatalogueFigure> figures;
    std::vector<CatalogueOmission> omissions;
    std::vector<CatalogueCoverage> coverage;  // empty unless whole
    std::vector<CatalogueDayCount> dayCounts;
    std::vector<CatalogueLogDay> logDays;
    std::vector<CatalogueTransaction> transactions;
};

// The records the summary's count meets, gathered through its sink: only
// those it counts (the period's) are kept.
class RecordCollector {
  public:
    TransactionSink sink();
    struct Met {
        const std::string* entry;
        TransactionFacts facts;
    };
    const std::vector<Met>& met() const { return met_; }

  private:
    static void record(void* context, const TransactionFacts& facts);
    std::vector<Met> met_;
};

// The bundle file's own facts, taken when it was opened.
struct BundleFileFacts {
    uint64_t size = 0;
    int64_t fileTime = 0;
};

// What the catalogue keeps of a bundle, by the rules above. summary must be
// made with no limits (DeskLimits{}), so that its flags are those no limit decides.
CatalogueRecord catalogueRecordOf(const Bundle& bundle, const Verification& verification,
                                  const BundleSummary& summary, const RecordCollector& collected,
                                  const BundleFileFacts& file);

// A network's name as the desk matches it: trimmed, Windows-1252 letters in lower case.
std::string networkKeyOf(const std::string& name);
