// What the masker does with each element of a history record, by its tag:
// one table for the history file's copy and for the export's columns.
//
//   kept whole   identifiers 66 67 68 75 76 79 80; fiscal document 6 (NF-e
//                keys); crypto-head serial 50 and hash 59; numbers, dates and
//                amounts 1 3 4 5 8 10 11 18 69 70 71 72 73 77 81 82 83
//   scanned      everything else, unknown and two-byte tags included: message
//                65, card name 74, additional data 32 to 35, event data 58
//
// A kept tag keeps a value whole only when the value has the shape of what
// the tag holds (tag_shapes.h): its digits are then keys, codes and amounts
// the support desk reads back. Any other value, a kept tag's that is not of
// its shape included, is masked as text on its own, its bounds the
// element's (card_mask.h).
#pragma once

#include <cstdint>

enum class TagPolicy : uint8_t { keep, scan };

// The form of what a kept tag holds, by the history file's value types and
// the export's column meanings.
enum class TagShape : uint8_t {
    none,           // a scanned tag
    number,         // 1 to 4 bytes, most significant first
    amount,         // 12 digits: cents
    date,           // YYMMDD
    dateTime,       // YYMMDDhhmmss
    accessKey,      // an NF-e / NFC-e / CT-e access key: 44 digits (desk_numbers.h)
    reference,      // a local or host reference: 1 to 12 letters and digits
    authorization,  // an authorization code: 1 to 6 letters and digits
    logicalNumber,  // the terminal's logical number: 1 to 8 letters and digits
    merchantCode,   // 1 to 15 digits
    serial,         // 1 to 16 letters and digits, zero bytes after them
    hash,           // 32 to 128 hex digits, an even count
};

TagPolicy historyTagPolicy(uint16_t tag);
// TagShape::none for a scanned tag.
TagShape historyTagShape(uint16_t tag);
