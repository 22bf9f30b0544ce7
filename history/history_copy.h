// The packer's copy of a terminal's history file, masked by the file's
// structure. The text rules cannot see a PAN here: the byte before a value is
// its length and the byte after it the next tag, and those are often ASCII
// digits or letters. So each element value the walk reaches is masked on its
// own, whole only when its tag is kept and it has the tag's shape
// (tag_shapes.h); every other byte (headers, tags, lengths, filler, damaged or
// cut parts of a record, records the chain does not reach, whatever lies past
// the records) gets the strict rule (card_mask_strict.h) and the text rules
// as well, for a number grouped or in UTF-16 there. The copy keeps the file's
// length, tags and offsets.
//
// Two steps: the chain is walked first and each reached record's place kept
// (eight bytes a record, never the file); then the file is copied through a
// filter that holds a record back until all of it is in the buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "common/card_mask.h"
#include "common/card_mask_strict.h"
#include "common/masked_copy.h"
#include "history/history_reader.h"
#include "platform/platform.h"

// A record the walk reached: its header's offset, and the header and data
// bytes it read (the data cut to 16384 bytes as the walk cuts it).
struct HistoryRecordPlace {
    uint32_t offset;
    uint32_t extent;
};

// Walks source's chain, opened for reading while others may read and write
// it, into places: ascending, and each cut where the next begins, so that a
// damaged chain whose records overlap gives every byte one reading. False
// with the last error set when the file cannot be opened. walk, when given,
// receives how the walk ended and how many records it met, as an export's
// walk of the same file does.
bool findHistoryRecords(const char* source, std::vector<HistoryRecordPlace>* places,
                        HistoryWalkOutcome* walk = nullptr);

// The copy filter's state: the places, where the stream stands and what
// was masked.
struct HistoryCopyState {
    std::vector<HistoryRecordPlace> places;
    size_t nextPlace = 0;
    uint64_t streamOffset = 0;
    StrictCardMaskStream strict;
    // The text rules over the strict bytes, and how many bytes at the front
    // of the next buffer they have read already.
    CardMaskStream strictText;
    size_t textAhead = 0;
    CardMaskCounts values;
};

// What the filter masked so far, by both rules and in the values.
CardMaskCounts historyCopyCounts(const HistoryCopyState& state);

// The most bytes the filter holds back: a whole record and the strict bytes
// before it that either rule holds back.
constexpr size_t historyCopyMostHeld =
    historyHeaderSize + historyRecordCapacity + strictCardMaskMaxHeld + cardMaskMaxHeld;

platform::CopyFilter historyCopyFilter(HistoryCopyState* state);

// Copies source to target through the filter of state, whose places were
// found before, as copyFileMasked does (error 80 when target is there, the
// source's time of last write, no partial copy left).
bool copyHistoryThrough(HistoryCopyState* state, const char* source, const char* target,
                        MaskedCopy* copy);

// Both steps.
bool copyHistoryFileMasked(const char* source, const char* target, MaskedCopy* copy);
