// The text export of the server's terminal history files: one tab-separated
// table per terminal, written into the server's package folder on the Desktop.
// Labels and fixed texts are Windows-1252; record texts pass through as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Exports term_00.hst to term_49.hst of currentDataDir. Reports nothing:
// a terminal that cannot be read or written is skipped.
void exportHistory();

// The record action of the walk: one line for the current record.
void writeHistoryLine(std::FILE* stream, const uint8_t* header, unsigned terminal);

// A 12-digit amount in cents as d.ddd.ddd.ddd dd without leading zeros; empty
// when the amount is zero. With positive clear a minus sign goes in front.
void formatAmount(char* output, size_t capacity, const char* amount, bool positive);

// The current record's transaction, such as "VD CRED 3P LOJ".
void transactionTypeName(char* output, size_t capacity);

// 0 pending, 1 confirmed, 2 undone or failed, 3 in progress.
int statusClass(unsigned statusCode);
const char* statusText(unsigned statusCode);
// The checkout edition of a tag 18 number, or nullptr when it has no name.
const char* checkoutTypeName(uint32_t number);

// The 41 column labels, in order.
constexpr int historyColumnCount = 41;
extern const char* const historyColumnLabels[historyColumnCount];
