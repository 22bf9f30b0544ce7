// Whether a kept tag's value is what the tag holds (history_tags.h): the one
// decision the history file's copy, the export and the desk's reader take for
// each value before they leave it whole. A value of another form, or one that
// holds a card number in a run of its digits, gets the text rules like the
// value of a scanned tag.
#pragma once

#include <cstddef>
#include <cstdint>

#include "history/history_tags.h"

// The longest value any shape admits (a hash of 64 bytes in hex): a column
// longer than that is no kept tag's value.
constexpr size_t tagShapeMostBytes = 128;

// Whether length bytes at value have the shape's form; false for none.
bool hasTagShape(TagShape shape, const char* value, size_t length);

// Whether an element value (or the export's text of it) stays whole: its tag
// is kept, the value is of the tag's shape and no run of its digits is an
// issued card number (card_issuers.h).
bool historyValueKeptWhole(uint16_t tag, const char* value, size_t length);
