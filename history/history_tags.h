// What the masker does with each element of a history record, by its tag:
// one table for the history file's copy and for the export's columns.
//
//   kept whole   identifiers 66 67 68 75 76 79 80; fiscal document 6 (NF-e
//                keys); crypto-head serial 50 and hash 59; numbers, dates and
//                amounts 1 3 4 5 8 10 11 18 69 70 71 72 73 77 81 82 83
//   scanned      everything else, unknown and two-byte tags included: message
//                65, card name 74, additional data 32 to 35, event data 58
//
// A kept value is never changed: its digits are keys, codes and amounts the
// support desk reads back. A scanned value is masked as text on its own, its
// bounds the element's (card_mask.h).
#pragma once

#include <cstdint>

enum class TagPolicy : uint8_t { keep, scan };

TagPolicy historyTagPolicy(uint16_t tag);
