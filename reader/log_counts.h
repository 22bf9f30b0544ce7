// The logs each component's package holds, by day of the period, from the
// manifest's "arquivo" rows: a log's day is the one its name carries (as the
// packer chose it: "*_YYMMDD*" or "YYYYMMDD.F00"), or else its time of last
// write. A log whose entry the verification failed is counted apart too.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/manifest_records.h"
#include "reader/day_numbers.h"

struct LogDay {
    uint64_t files = 0, bytes = 0;
    uint64_t failedFiles = 0, failedBytes = 0;  // of them, of entries the verification failed
};

struct ComponentLogs {
    std::string kind;            // the "componente" row's kind: servidor, cliente, Tubrix
    std::string package;         // its package folder
    std::vector<LogDay> perDay;  // by day of the period
    LogDay outside;              // a day outside the period, or none that reads
    LogDay total;
    uint32_t silentDays = 0;  // days of the period without a log, when it has logs
    // From the oldest day a log carries (by its name or its last write) to
    // the newest, and the log that carries the newest.
    ReaderPeriod datedDays;
    std::string newestEntry;
};

// The most components counted apart; the kit knows three.
constexpr size_t logComponentsMost = 16;

// failed: the entries the verification failed.
std::vector<ComponentLogs> countLogs(const std::vector<ManifestRecord>& records,
                                     const ReaderPeriod& period,
                                     const std::unordered_set<std::string>& failed);

// The day a log's name carries; false when it carries none.
bool logDayFromName(const std::string& name, int64_t* day);
