// What an analyst reads first about a bundle, computed once and shown two
// ways: on the console (resumo) and as one offline page (relatorio). Plain
// counts and Windows-1252 texts; nothing here writes anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/benchmark_reading.h"
#include "reader/bundle.h"
#include "reader/day_numbers.h"
#include "reader/desk_limits.h"
#include "reader/log_counts.h"
#include "reader/transaction_counts.h"
#include "reader/verification.h"

// A red flag: what it is about (a short word such as "BenchMark") and what it says.
enum class FlagWeight { fail, warn, flag };
struct SummaryFlag {
    FlagWeight weight = FlagWeight::flag;
    std::string about;
    std::string text;
};

struct SummaryComponent {
    std::string kind, package, folder;
    std::string number;  // the digits that end the package's name, such as "12"
};

struct RunFacts {
    std::string computer, version, kitVersion, command, period, start, end, system;
    std::string clock;  // why the machine's clock looked wrong; empty when it did not
    std::vector<SummaryComponent> components;
};

struct OmissionGroup {
    std::string reason;
    uint64_t count = 0;
    std::vector<std::string> first;       // the first few paths, as shown
    std::vector<std::string> paths = {};  // every path, in the manifest's order
};

struct ArchiverRun {
    std::string exitCode;  // the row's error column, or its detail when it never started
    std::string arguments;
};

struct NamedCount {
    std::string name;
    uint64_t count = 0;
};

struct BundleContents {
    uint64_t files = 0, bytes = 0;  // "arquivo" rows
    uint64_t omitted = 0;
    std::vector<OmissionGroup> omissions;       // by reason, in the order first met
    std::vector<ArchiverRun> archiverProblems;  // runs that did not end with 0
    uint64_t earlierKept = 0, earlierReplaced = 0;
    std::vector<std::string> earlierSetAside;  // "<name> (<why>)"
    uint64_t maskedNumbers = 0, maskedTracks = 0, maskedFiles = 0;
    std::vector<NamedCount> kept;  // numbers kept whole, by exception, in the order first met
    uint64_t exports = 0, exportedRecords = 0;
    uint32_t manifestProblems = 0;  // rows that could not be read
};

struct BundleSummary {
    std::string bundleName;  // the file's name, without its folder
    int status = 0;          // the verification's ReaderStatus
    std::string verdict;     // "Pacote inteiro" or "Pacote com problemas", and the counts
    uint32_t failures = 0, warnings = 0;
    std::vector<SummaryFlag> flags;  // failures, warnings, then what the summary found
    std::vector<CheckLine> checks;   // the verification's lines as they are
    bool hasManifest = false;
    RunFacts run;
    ReaderPeriod period;
    BundleContents contents;
    BenchmarkReading benchmark;
    DeskLimits limits;
    TransactionCounts transactions;
    std::vector<NamedCount> networks;  // records per network, most first
    std::vector<NamedCount> statuses;  // per status "<code> (<text>)", most first
    std::vector<NamedCount> topNotOk;  // the ten most frequent statuses not "ok"
    uint64_t notOk = 0;                // records whose status is not "ok"
    // By the statuses' classes: records that failed or were undone, with the
    // statuses counted so (most first), and pending ones, counted apart.
    // Successful and in-progress records are neither.
    uint64_t failed = 0, pending = 0;
    std::vector<NamedCount> failedStatuses;
    uint32_t daysWithoutRecords = 0;
    std::vector<ComponentLogs> logs;
};

// The most paths shown for a reason that left files out.
constexpr size_t omissionNamesShown = 3;

// sink, when given, meets every history record as it is counted.
BundleSummary summarizeBundle(const Bundle& bundle, const Verification& verification,
                              const DeskLimits& limits, const TransactionSink* sink = nullptr);

// "Pacote inteiro" or "Pacote com problemas", with the failures and warnings.
std::string verdictText(int status, uint32_t failures, uint32_t warnings);
