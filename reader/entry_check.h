// What the reader learns of each entry by reading its data once: whether it
// inflates to the size and CRC-32 its directory gives, whether the masker of
// its kind would change any of it (a card number in clear), and for a
// history file how many records its chain holds. History files are written
// out whole into the work folder on the way, for the summary's walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "history/masked_files.h"
#include "reader/bundle.h"
#include "reader/verification.h"
#include "reader/work_folder.h"
#include "reader/zip_format_checks.h"

// The most an entry may claim to hold before the reader refuses to inflate
// it: nothing a shop's log or history comes near, and a deflated entry never
// grows past deflate's own limit of about 1032 times its stored size.
constexpr uint64_t entryMostBytes = 64ull << 30;
constexpr uint64_t deflateMostRatio = 1032;
// History files address their records with 32-bit offsets.
constexpr uint64_t historyMostBytes = 0xFFFFFFFFull;

// refused: the zip's structure gives no trust in its data (zip_format_checks.h).
enum class EntryClaim { believable, beyondLimit, beyondDeflate, refused };

struct EntryCheck {
    EntryClaim claim = EntryClaim::believable;
    bool isFolder = false;
    bool read = false;  // its data was inflated (folders and refused claims are not)
    ZipDataError data = ZipDataError::none;
    MaskWay way = MaskWay::text;
    CardMaskCounts cards;    // what the masker would have masked
    uint64_t firstCard = 0;  // the offset of the first, when there is one
    // A history file's records as the walk counts them, -1 when it was not walked.
    int64_t historyRecords = -1;
};

// Whether the reader believes what an entry of the way claims to hold.
EntryClaim judgeClaim(const ZipStoredEntry& entry, MaskWay way);

// Reads every entry once, but those the format's checks refused. The history
// files read whole are added to histories.
std::vector<EntryCheck> checkEntries(const Bundle& bundle, const std::vector<EntryData>& data,
                                     ReaderWorkFolder& work,
                                     std::vector<ExtractedHistory>* histories);
