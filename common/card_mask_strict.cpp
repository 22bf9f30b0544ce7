#include "common/card_mask_strict.h"

#include <cstring>

namespace {

constexpr size_t lookBack = cardNumberMaxDigits - 1;
constexpr size_t keptFront = 6;
constexpr size_t keptBack = 4;
constexpr size_t cutShortest = 12;
constexpr size_t cutLongest = 18;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The current run's last digits as they were read, before any '*': windows
// are checked on these while the buffer is masked in place.
struct RecentDigits {
    char digits[2 * cardNumberMaxDigits];
    size_t count = 0;

    void push(char c) {
        if (count == sizeof digits) {
            std::memmove(digits, digits + count - lookBack, lookBack);
            count = lookBack;
        }
        digits[count++] = c;
    }
    const char* last(size_t n) const { return digits + count - n; }
};

// The scan of one buffer: masks land only before ready (the bytes after it
// are fed again) and windows that end there are counted.
struct StrictPass {
    char* data;
    size_t size;
    size_t ready;
};

struct RunState {
    RecentDigits recent;
    uint64_t run = 0;
    uint64_t countedEnd = 0;
};

// Masks positions [from, to) of the pass that lie before ready.
void maskSpan(const StrictPass& pass, int64_t from, int64_t to) {
    if (from < 0) from = 0;
    if (to > static_cast<int64_t>(pass.ready)) to = static_cast<int64_t>(pass.ready);
    for (int64_t j = from; j < to; ++j) pass.data[j] = '*';
}

// The windows that end at position at, the run's newest digit, longest first.
void checkWindows(const StrictPass& pass, size_t at, RunState& state, CardMaskCounts& counts) {
    size_t longest =
        state.recent.count < cardNumberMaxDigits ? state.recent.count : cardNumberMaxDigits;
    for (size_t length = longest; length >= cardNumberMinDigits; --length) {
        if (!isIssuedCardNumber(state.recent.last(length), length)) continue;
        // Signed: a window may begin, and end its kept digits, before this
        // buffer; a 32-bit size_t would wrap there.
        const int64_t end = static_cast<int64_t>(at) + 1;
        const int64_t start = end - static_cast<int64_t>(length);
        maskSpan(pass, start + static_cast<int64_t>(keptFront),
                 end - static_cast<int64_t>(keptBack));
        if (at < pass.ready && state.run - length >= state.countedEnd) {
            ++counts.numbers;
            state.countedEnd = state.run;
        }
    }
}

RunState loadState(const StrictCardMaskStream& stream) {
    RunState state;
    for (size_t i = 0; i < stream.beforeCount; ++i) state.recent.push(stream.before[i]);
    state.run = stream.runDigits;
    state.countedEnd = stream.countedEnd;
    return state;
}

void saveState(StrictCardMaskStream& stream, const RunState& state) {
    const size_t kept = state.recent.count < lookBack ? state.recent.count : lookBack;
    std::memcpy(stream.before, state.recent.last(kept), kept);
    stream.beforeCount = kept;
    stream.runDigits = state.run;
    stream.countedEnd = state.countedEnd;
}

RunState scan(StrictCardMaskStream& stream, const StrictPass& pass) {
    RunState state = loadState(stream);
    for (size_t i = 0; i < pass.size; ++i) {
        if (i == pass.ready) saveState(stream, state);
        if (!isDigit(pass.data[i])) {
            state = RunState{};
            continue;
        }
        state.recent.push(pass.data[i]);
        ++state.run;
        checkWindows(pass, i, state, stream.counts);
    }
    if (pass.ready == pass.size) saveState(stream, state);
    return state;
}

// A stream cut while its source grew: a trailing window that begins like a
// card number may be one whose last digits were not written yet.
void maskCutTail(const StrictPass& pass, const RunState& state, CardMaskCounts& counts) {
    bool masked = false;
    for (size_t length = cutShortest; length <= cutLongest && length <= state.recent.count;
         ++length) {
        if (!isCardNumberPrefix(state.recent.last(length), length)) continue;
        const int64_t start = static_cast<int64_t>(pass.size) - static_cast<int64_t>(length);
        maskSpan(pass, start + static_cast<int64_t>(keptFront), static_cast<int64_t>(pass.size));
        masked = true;
    }
    if (masked) ++counts.numbers;
}

}  // namespace

size_t maskStrictCardsInBuffer(StrictCardMaskStream& stream, char* data, size_t size) {
    size_t held = 0;
    while (held < strictCardMaskMaxHeld && held < size && isDigit(data[size - 1 - held])) ++held;
    scan(stream, {data, size, size - held});
    return size - held;
}

void maskStrictCardsAtEnd(StrictCardMaskStream& stream, char* data, size_t size,
                          CardStreamEnd end) {
    const StrictPass pass = {data, size, size};
    const RunState last = scan(stream, pass);
    if (end == CardStreamEnd::cut) maskCutTail(pass, last, stream.counts);
    const CardMaskCounts counts = stream.counts;
    stream = StrictCardMaskStream{};
    stream.counts = counts;
}
