// One line of the history export, put together in one pass straight into the
// caller's output buffer. The fields' own helpers (formatAmount,
// transactionTypeName, the status and checkout names) are declared in
// history_export.h and written here, beside the columns that use them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/card_mask.h"
#include "history/history_export.h"
#include "history/history_reader.h"

// The most bytes one line takes: 41 fields of at most 99 characters, each
// with its TAB, and the line end, with room to spare.
constexpr size_t historyLineCapacity = historyColumnCount * 100 + 2;

// Writes the reader's current record's line at line, which has room for
// historyLineCapacity bytes, and returns its length. The line ends with "\n"
// (a text-mode stream makes it CR LF); nothing terminates it. The columns
// that hold a scanned tag's text, or a kept tag's text not of its shape, are
// masked each on its own, and what was masked is added to masked.
size_t composeHistoryLine(char* line, HistoryReader& reader, const uint8_t* header,
                          unsigned terminal, const ApplicationNames& networkNames,
                          CardMaskCounts& masked);
