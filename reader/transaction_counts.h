// The bundle's transactions, read from its history files with the history
// reader, record by record, into counters only: memory stays the same
// whatever the files hold.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "history/history_reader.h"
#include "reader/bundle.h"
#include "reader/day_numbers.h"
#include "reader/verification.h"

// A status class of the export's second column: 0 pending, 1 confirmed,
// 2 undone or failed, 3 in progress.
constexpr int transactionClassCount = 4;

struct TransactionCounts {
    uint32_t files = 0;  // history files walked
    // Walks that ended at damage: "<entry>: <why>", the first few.
    uint32_t damagedFiles = 0;
    std::vector<std::string> damaged;
    uint64_t records = 0;  // every record read
    uint64_t inPeriod = 0, outsidePeriod = 0;
    uint64_t beforePeriod = 0, afterPeriod = 0;  // outsidePeriod, by side
    // From the oldest dated record's day to the newest's, of every record read.
    ReaderPeriod datedDays;
    uint64_t undated = 0;  // no date-time the reader takes
    // What follows counts the records of the period, or every record when the
    // period is unknown.
    uint64_t counted = 0;
    std::vector<std::array<uint64_t, transactionClassCount>> perDay;  // by day of the period
    uint64_t perHour[24] = {};
    uint64_t perNetwork[256] = {};
    uint64_t perClass[transactionClassCount] = {};
    uint64_t perStatus[256] = {};
};

// One record as the count met it, for whoever keeps records one by one (the
// desk's catalogue): what it is, never what identifies a card.
enum class RecordCounting { counted, notCounted };  // as TransactionCounts::counted does
struct TransactionFacts {
    const std::string* entry = nullptr;  // the history file's entry name
    unsigned terminal = 0;
    RecordCounting counting = RecordCounting::notCounted;
    bool dated = false;  // day and secondOfDay mean something
    int64_t day = 0;
    int32_t secondOfDay = 0;
    uint8_t network = 0, status = 0;
    int64_t amountCents = -1;  // tag 4's 12 digits; -1 when it has none that read
    int64_t sequence = -1;     // tag 8, "num. sequencial"; -1 when it has none
};
// Called for every record read, in the order of the walk; context is the caller's.
struct TransactionSink {
    void* context = nullptr;
    void (*record)(void* context, const TransactionFacts& facts) = nullptr;
};

// Adds one history file's records (a file of the work folder); sink may be null.
void countHistoryFile(const char* path, const std::string& entry, unsigned terminal,
                      const ReaderPeriod& period, HistoryReader& reader, TransactionCounts* counts,
                      const TransactionSink* sink = nullptr);

// Every history file the verification wrote out; sink may be null.
TransactionCounts countTransactions(const Bundle& bundle, const Verification& verification,
                                    const ReaderPeriod& period,
                                    const TransactionSink* sink = nullptr);

// The terminal of a history file's entry name ("<folder>/term_07.hst"), or 0.
unsigned historyTerminalOf(const std::string& entry);
