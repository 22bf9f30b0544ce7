/*
 * Reads the entries of a bundle and passes their bytes through the masker of their kind, to learn
 * whether the data comes out whole and whether a card number stands in it in clear. checkEntries
 * goes over the entries twice: first to judge each claim and add up the work for the progress
 * display, then to read. Logs and exports stream from the zip into the scan. A history file goes
 * to the work folder first, because its records are located in the file before its filter can run
 * over it.
 */
#include "reader/entry_check.h"

#include <memory>

#include "common/card_mask.h"
#include "common/masked_copy.h"
#include "history/history_copy.h"
#include "history/history_reader.h"
#include "reader/mask_scan.h"
#include "reader/reading_progress.h"

namespace {

// Carries both targets through the single untyped context pointer that giveToScan receives. It
// only refers to them, so both must outlive the read.
struct ScanFeed {
    MaskScan& scan;
    ReadingProgress& progress;
};

bool giveToScan(void* context, const char* data, size_t size) {
    // Asked at each piece as well as between entries, so a stop need not wait for the end of a
    // very large entry.
    if (platform::stopRequested()) return false;
    ScanFeed& feed = *static_cast<ScanFeed*>(context);
    feed.scan.feed(data, size);
    feed.progress.bytesRead(size);
    return true;
}

// firstCard is 0 both when nothing was found and when the number starts the file; the counts in
// cards tell the two apart.
void noteScan(const MaskScan& scan, const CardMaskCounts& counts, EntryCheck* check) {
    check->cards = counts;
    if (scan.foundNumber()) check->firstCard = scan.firstChange();
    // A masker that changed bytes always counts what it masked; should it not,
    // the change still stands for one number.
    if (scan.foundNumber() && counts.numbers == 0 && counts.tracks == 0) check->cards.numbers = 1;
}

// A log, an export or anything else read straight from the archive into the scan.
void checkStreamed(const Bundle& bundle, size_t index, ReadingProgress& progress,
                   EntryCheck* check) {
    CardMaskStream text;
    ExportMaskState columns;
    const bool isExport = check->way == MaskWay::historyExport;
    // The filter keeps its state in text or columns, and the counts are taken from there after the
    // scan, so both are declared before it and outlive it.
    MaskScan scan(isExport ? exportMaskFilter(&columns) : textMaskFilter(&text));
    ScanFeed feed{scan, progress};
    check->data = readZipEntryData(bundle.file.get(), bundle.entries[index], giveToScan, &feed);
    check->read = true;
    // With a data error the scan is left unfinished and no counts are noted. Zero cards then means
    // "not known", so data has to be looked at before cards.
    if (check->data != ZipDataError::none) return;
    scan.finish();
    noteScan(scan, isExport ? columns.counts : text.counts, check);
}

// The masked history copy's scan over a file the work folder holds; its walk
// counts the records as the export's walk does.
bool scanHistoryFile(const char* path, EntryCheck* check) {
    HistoryCopyState state;
    HistoryWalkOutcome walk;
    // The places must be found before the filter is built on state below. The record count is
    // noted at once, so it stays even if the reading that follows fails.
    if (!findHistoryRecords(path, &state.places, &walk)) return false;
    check->historyRecords = walk.records;
    platform::UniqueFile file(platform::createFile(path, platform::genericRead, platform::shareRead,
                                                   platform::openExisting, 0));
    if (!file) return false;
    MaskScan scan(historyCopyFilter(&state));
    std::unique_ptr<char[]> piece(new char[65536]);
    uint32_t got = 0;
    do {
        if (!platform::readFile(file.get(), piece.get(), 65536, &got)) return false;
        // The end of the file is a read of zero bytes, which still reaches the scan as an empty
        // piece before the loop ends.
        scan.feed(piece.get(), got);
    } while (got > 0);
    scan.finish();
    noteScan(scan, historyCopyCounts(state), check);
    return true;
}

void checkHistory(const Bundle& bundle, size_t index, ReaderWorkFolder& work,
                  ReadingProgress& progress, EntryCheck* check,
                  std::vector<ExtractedHistory>* histories) {
    std::string path;
    check->read = true;
    check->data = work.extract(bundle, index, historyMostBytes, &path, &progress);
    if (check->data != ZipDataError::none) return;
    if (!scanHistoryFile(path.c_str(), check)) {
        // The zip gave the file whole, but its records could not be walked or its bytes read back.
        // It is reported as a data error and kept out of histories.
        check->data = ZipDataError::unreadable;
        return;
    }
    histories->push_back({index, path});
}

// Folders hold nothing to read, and a claim the reader refuses is not read.
bool toBeRead(const ZipStoredEntry& entry, const EntryCheck& check) {
    // A folder that claims bytes is still read. Both passes of checkEntries ask this same
    // question, so the progress totals match the entries really read.
    return !(check.isFolder && entry.size == 0) && check.claim == EntryClaim::believable;
}

}  // namespace

// The size limit is judged first, so an entry that breaks both rules is reported as beyondLimit.
EntryClaim judgeClaim(const ZipStoredEntry& entry, MaskWay way) {
    const uint64_t most = way == MaskWay::historyFile ? historyMostBytes : entryMostBytes;
    if (entry.size > most) return EntryClaim::beyondLimit;
    // Method 8 is deflate. The whole division and the + 1 leave some slack for small entries: with
    // 100 stored bytes, a claim of 105263 gives 101 and passes, while 105264 gives 102 and is
    // refused.
    if (entry.method == 8 && entry.size / deflateMostRatio > entry.compressedSize + 1)
        return EntryClaim::beyondDeflate;
    return EntryClaim::believable;
}

std::vector<EntryCheck> checkEntries(const Bundle& bundle, const std::vector<EntryData>& data,
                                     ReaderWorkFolder& work,
                                     std::vector<ExtractedHistory>* histories) {
    // One check for each entry at the same index; data and bundle.names must run parallel to
    // bundle.entries.
    std::vector<EntryCheck> checks(bundle.entries.size());
    uint64_t entries = 0, bytes = 0;
    for (size_t index = 0; index < checks.size(); ++index) {
        const ZipStoredEntry& entry = bundle.entries[index];
        EntryCheck& check = checks[index];
        check.isFolder = !entry.name.empty() && entry.name.back() == '/';
        check.way = maskWayFor(bundle.names[index].c_str());
        check.claim =
            data[index] == EntryData::refused ? EntryClaim::refused : judgeClaim(entry, check.way);
        if (!toBeRead(entry, check)) continue;
        ++entries;
        bytes += entry.size;
    }
    ReadingProgress progress(consoleProgressOutput(), entries, bytes);
    // After a stop, the entries not reached keep read as false although their claim may be
    // believable.
    for (size_t index = 0; index < checks.size() && !platform::stopRequested(); ++index) {
        EntryCheck& check = checks[index];
        if (!toBeRead(bundle.entries[index], check)) continue;
        if (check.way == MaskWay::historyFile)
            checkHistory(bundle, index, work, progress, &check, histories);
        else
            checkStreamed(bundle, index, progress, &check);
        progress.entryRead();
    }
    return checks;
}
