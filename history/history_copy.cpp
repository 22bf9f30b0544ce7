#include "history/history_copy.h"

#include <algorithm>

#include "history/tag_shapes.h"

namespace {

// The walk tells each record's header; its offset is the link that led there.
struct PlaceCollector {
    std::vector<HistoryRecordPlace>* places;
    uint32_t nextOffset;
};

void collectPlace(void* context, const uint8_t* header, unsigned) {
    PlaceCollector& collector = *static_cast<PlaceCollector*>(context);
    int32_t length = historyDataLength(header);
    if (length > historyRecordCapacity) length = historyRecordCapacity;
    collector.places->push_back(
        {collector.nextOffset, static_cast<uint32_t>(historyHeaderSize + length)});
    collector.nextOffset = historyLink(header);
}

// Ascending, each record cut where the next one begins: a byte two records
// claim is read as the later one's. A record left without data is dropped:
// its bytes are strict like any gap.
void orderPlaces(std::vector<HistoryRecordPlace>* places) {
    std::sort(places->begin(), places->end(),
              [](const HistoryRecordPlace& a, const HistoryRecordPlace& b) {
                  return a.offset < b.offset;
              });
    for (size_t i = 0; i + 1 < places->size(); ++i) {
        const uint32_t room = (*places)[i + 1].offset - (*places)[i].offset;
        if ((*places)[i].extent > room) (*places)[i].extent = room;
    }
    places->erase(std::remove_if(places->begin(), places->end(),
                                 [](const HistoryRecordPlace& place) {
                                     return place.extent <= historyHeaderSize;
                                 }),
                  places->end());
}

// Strict bytes data[0, size) before more of them: the text rules read them
// first, then the strict rule what the text rules made final. What the strict
// rule holds back is digits, which the text rules never change (they write
// '*'), and which they have read already: skipped at the next buffer's front.
size_t passStrictBytes(HistoryCopyState& state, char* data, size_t size) {
    const size_t ahead = std::min(state.textAhead, size);
    const size_t textReady =
        ahead + maskCardsInBuffer(state.strictText, data + ahead, size - ahead);
    const size_t ready = maskStrictCardsInBuffer(state.strict, data, textReady);
    state.textAhead = textReady - ready;
    return ready;
}

// Strict bytes data[0, size) that a value or the stream's end closes: both
// rules end there and begin afresh after it.
void endStrictBytes(HistoryCopyState& state, char* data, size_t size,
                    CardStreamEnd end = CardStreamEnd::complete) {
    const size_t ahead = std::min(state.textAhead, size);
    maskCardsAtEnd(state.strictText, data + ahead, size - ahead, end);
    maskStrictCardsAtEnd(state.strict, data, size, end);
    state.textAhead = 0;
    const CardMaskCounts counts = state.strictText.counts;
    state.strictText = CardMaskStream{};
    state.strictText.counts = counts;
}

// Strict bytes [from, to) that a value closes.
void maskStrictPiece(HistoryCopyState& state, char* data, size_t from, size_t to) {
    endStrictBytes(state, data + from, to - from);
}

// The record at data[at, at + extent): its element values by their tags'
// policy, the strict bytes before each value closed. Returns where the strict
// bytes not yet decided begin.
size_t maskRecord(HistoryCopyState& state, char* data, size_t at, uint32_t extent,
                  size_t strictFrom) {
    const uint8_t* cursor = reinterpret_cast<const uint8_t*>(data + at + historyHeaderSize);
    uint32_t remaining = extent - static_cast<uint32_t>(historyHeaderSize);
    for (;;) {
        uint16_t tag = 0;
        uint16_t length = 0;
        const uint8_t* value = nullptr;
        if (nextElement(&cursor, &remaining, false, &tag, &length, &value, nullptr) != historyOk)
            return strictFrom;
        if (length == 0) continue;
        const size_t valueAt = static_cast<size_t>(reinterpret_cast<const char*>(value) - data);
        maskStrictPiece(state, data, strictFrom, valueAt);
        if (!historyValueKeptWhole(tag, data + valueAt, length)) {
            CardMaskStream stream;
            maskCardsAtEnd(stream, data + valueAt, length);
            state.values += stream.counts;
        }
        strictFrom = valueAt + length;
    }
}

size_t passHistory(void* context, char* data, size_t size, platform::CopyEnd end) {
    HistoryCopyState& state = *static_cast<HistoryCopyState*>(context);
    // Whatever is not more is the end; an end other than last is a source
    // that grew while it was read, whose last bytes may be a number cut short.
    const bool last = end != platform::CopyEnd::more;
    size_t strictFrom = 0;
    size_t limit = size;
    while (state.nextPlace < state.places.size()) {
        const HistoryRecordPlace& place = state.places[state.nextPlace];
        if (place.offset >= state.streamOffset + size) break;
        if (place.offset < state.streamOffset) {
            // Never held back past its start; should it be, its bytes stay strict.
            ++state.nextPlace;
            continue;
        }
        const size_t at = static_cast<size_t>(place.offset - state.streamOffset);
        if (at + place.extent > size) {
            // Not all here: held back whole, or, at the end, strict.
            if (!last) limit = at;
            break;
        }
        strictFrom = maskRecord(state, data, at, place.extent, strictFrom);
        ++state.nextPlace;
    }
    if (last) {
        endStrictBytes(
            state, data + strictFrom, size - strictFrom,
            end == platform::CopyEnd::last ? CardStreamEnd::complete : CardStreamEnd::cut);
        state.streamOffset += size;
        return size;
    }
    const size_t ready = strictFrom + passStrictBytes(state, data + strictFrom, limit - strictFrom);
    state.streamOffset += ready;
    return ready;
}

}  // namespace

bool findHistoryRecords(const char* source, std::vector<HistoryRecordPlace>* places,
                        HistoryWalkOutcome* walk) {
    places->clear();
    if (walk) *walk = HistoryWalkOutcome{0, false, 0, "fim da cadeia"};
    platform::FileHandle file =
        platform::createFile(source, platform::genericRead,
                             platform::shareRead | platform::shareWrite, platform::openExisting, 0);
    if (file == platform::invalidFile) return false;
    uint8_t header[historyHeaderSize];
    uint32_t got = 0;
    if (platform::readFile(file, header, sizeof header, &got) && got == sizeof header) {
        PlaceCollector collector = {places, historyLink(header)};
        HistoryReader reader;
        const HistoryWalkOutcome outcome =
            walkHistoryFile(reader, file, 0, collectPlace, &collector);
        if (walk) *walk = outcome;
    }
    platform::closeFile(file);
    orderPlaces(places);
    return true;
}

CardMaskCounts historyCopyCounts(const HistoryCopyState& state) {
    CardMaskCounts counts = state.strict.counts;
    counts += state.values;
    // In the strict bytes no exception keeps a number (the strict rule masks
    // a run the text rules would keep): only what the text rules masked there.
    counts.numbers += state.strictText.counts.numbers;
    counts.tracks += state.strictText.counts.tracks;
    return counts;
}

platform::CopyFilter historyCopyFilter(HistoryCopyState* state) {
    return {state, passHistory, historyCopyMostHeld};
}

bool copyHistoryThrough(HistoryCopyState* state, const char* source, const char* target,
                        MaskedCopy* copy) {
    *copy = MaskedCopy{};
    if (!copyFileFiltered(source, target, historyCopyFilter(state), copy)) return false;
    copy->counts = historyCopyCounts(*state);
    return true;
}

bool copyHistoryFileMasked(const char* source, const char* target, MaskedCopy* copy) {
    *copy = MaskedCopy{};
    HistoryCopyState state;
    if (!findHistoryRecords(source, &state.places)) return false;
    return copyHistoryThrough(&state, source, target, copy);
}
