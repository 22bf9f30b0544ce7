// The text export of the server's terminal history files: one tab-separated
// table per terminal, written into the server's package folder on the Desktop.
// Labels and fixed texts are Windows-1252; record texts pass through as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/card_mask.h"
#include "common/retry_open.h"
#include "history/history_reader.h"

// Payment-network names by a history record's network index.
constexpr int applicationNameCount = 80;
constexpr int applicationNameCapacity = 14;
using ApplicationNames = char[applicationNameCount][applicationNameCapacity];

// A calendar day as the export's file names carry it.
struct HistoryDay {
    uint16_t year;   // full year, such as 2016
    uint16_t month;  // 1..12
    uint16_t day;    // 1..31
};

// Why a terminal was skipped.
enum class HistorySkip { historyUnreadable, exportUnwritable };

// What the export tells its caller, terminal by terminal. context is the caller's.
struct HistoryExportReport {
    void* context;
    // A history file that is there but cannot be read, or an export that
    // cannot be written; error is the Windows error number.
    void (*skipped)(void* context, const char* path, HistorySkip why, uint32_t error);
    // An export written: how many records it holds, how the walk ended and
    // what was masked in it (the export holds no readable card number).
    void (*exported)(void* context, const char* source, const char* exportPath, uint32_t records,
                     const char* ending, const CardMaskCounts& masked);
};

struct HistoryExportRequest {
    const char* historyFolder;  // where term_00.hst to term_49.hst lie
    const char* exportFolder;   // where the exports go
    HistoryDay windowStart;     // the first day the export's names carry
    HistoryDay today;
    const ApplicationNames* networkNames;
    HistoryExportReport report;
    ElementIndexing indexing = ElementIndexing::on;
    RetrySleep retrySleep = platform::sleepMilliseconds;  // between attempts at a held file
};

// Exports term_00.hst to term_49.hst of the history folder. A terminal that
// cannot be read or written is skipped; most have no history file, which is
// not reported.
void exportHistory(const HistoryExportRequest& request);

// The record action of the walk: one line for the current record. The columns
// that hold a scanned tag's text (history_tags.h), or a kept tag's text not of
// its shape (tag_shapes.h), are masked each on its own, and what was masked is
// added to masked when given; labels, numbers, amounts and the texts the
// export derives are its own and never scanned.
void writeHistoryLine(std::FILE* stream, HistoryReader& reader, const uint8_t* header,
                      unsigned terminal, const ApplicationNames& networkNames,
                      CardMaskCounts* masked = nullptr);

// A 12-digit amount in cents as d.ddd.ddd.ddd dd without leading zeros; empty
// when the amount is zero. With positive clear a minus sign goes in front.
void formatAmount(char* output, size_t capacity, const char* amount, bool positive);

// The reader's current record's transaction, such as "VD CRED 3P LOJ".
void transactionTypeName(HistoryReader& reader, char* output, size_t capacity);

// 0 pending, 1 confirmed, 2 undone or failed, 3 in progress.
int statusClass(unsigned statusCode);
const char* statusText(unsigned statusCode);
// The checkout edition of a tag 18 number, or nullptr when it has no name.
const char* checkoutTypeName(uint32_t number);

// The 41 column labels, in order.
constexpr int historyColumnCount = 41;
extern const char* const historyColumnLabels[historyColumnCount];

// The kept tag whose value a column holds as it is read (an identifier, the
// access key, the serial, the hash), whole when of the tag's shape
// (tag_shapes.h); 0 for the scanned tags' columns, the numbers, dates and
// texts the export derives, and anything past the last column.
uint16_t historyColumnShapedTag(int column);
