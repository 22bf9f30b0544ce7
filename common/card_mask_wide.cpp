// Text saved as UTF-16LE: each ASCII character is the character and a zero
// byte. A stretch of such characters is read into a narrow copy, scanned by
// the same rules as narrow text, and what was masked there is masked here.
#include <cstddef>

#include "common/card_mask_scan.h"

namespace cardmask {
namespace {

// Characters scanned at once: more than the narrow scan ever holds back, so
// that each window makes progress.
constexpr size_t wideWindow = 192;
static_assert(wideWindow > cardMaskMaxHeld / 2);

bool isAsciiUnit(int low, int high) {
    return high == 0 && low > 0 && low < 0x80;
}

// The characters before q, as the narrow scan's bytes before its buffer.
void unitsBefore(const Scan& scan, size_t q, CardMaskStream& narrow) {
    size_t count = 0;
    for (; count < cardMaskLookBehind / 2; ++count) {
        const int high = behind(scan, q, 2 * count + 1);
        const int low = behind(scan, q, 2 * count + 2);
        if (!isAsciiUnit(low, high)) break;
        narrow.before[count] = static_cast<unsigned char>(low);
    }
    narrow.beforeCount = count;
}

}  // namespace

Step wideText(Scan& scan, size_t q, CardMaskCounts& counts) {
    char text[wideWindow];
    size_t units = 0;
    size_t i = q;
    for (; units < wideWindow && i + 1 < scan.size; i += 2) {
        const auto low = static_cast<unsigned char>(scan.data[i]);
        if (!isAsciiUnit(low, static_cast<unsigned char>(scan.data[i + 1]))) break;
        text[units++] = static_cast<char>(low);
    }
    // Past the buffer's end the next character is not known yet; a full
    // window goes on in the next one; any other character ends the text.
    const bool bufferEnd = units < wideWindow && i + 1 >= scan.size;
    const bool undecided = bufferEnd && scan.end == StreamEnd::ahead;
    const bool more = undecided || units == wideWindow;
    CardMaskStream narrow;
    unitsBefore(scan, q, narrow);
    const size_t ready =
        scanBuffer(narrow, text, units, more ? StreamEnd::ahead : StreamEnd::reached);
    for (size_t u = 0; u < units; ++u) scan.data[q + 2 * u] = text[u];
    counts.numbers += narrow.counts.numbers;
    counts.tracks += narrow.counts.tracks;
    const Outcome found =
        narrow.counts.numbers + narrow.counts.tracks > 0 ? Outcome::masked : Outcome::none;
    if (undecided) return {Outcome::held, q + 2 * ready};
    return {found, more ? q + 2 * ready : i};
}

}  // namespace cardmask
