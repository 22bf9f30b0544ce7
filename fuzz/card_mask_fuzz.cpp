// libFuzzer target for the card-number masker (common/card_mask.cpp): any
// bytes, masked whole and through a copy loop of any buffer size and reads,
// with a known PAN planted among them. The two copies must agree, keep the
// length, change only bytes into '*' (digits, or track characters and EMV hex
// digits when a track was masked), and mask the planted PAN; a masked copy
// masked again finds nothing more.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/card_mask.h"
#include "fuzz/property.h"

namespace {

const char* const plantedPans[] = {"4111111111111111",    "378282246310005", "6362970000457013",
                                   "5078601870000127985", "4222222222222",   "6759123456787",
                                   "6212345678901232",    "2204123456789015"};
constexpr size_t plantedCount = sizeof plantedPans / sizeof plantedPans[0];

struct Masked {
    std::string text;
    CardMaskCounts counts;
};

Masked maskWhole(const std::string& source) {
    Masked out{source, {}};
    CardMaskStream stream;
    maskCardsAtEnd(stream, out.text.data(), out.text.size());
    out.counts = stream.counts;
    return out;
}

// The copy loop of card_mask.h, its reads cycling through reads.
Masked maskInCopy(const std::string& source, size_t capacity, const std::vector<size_t>& reads) {
    std::vector<char> buffer(capacity);
    CardMaskStream stream;
    Masked out;
    size_t offset = 0;
    size_t held = 0;
    for (size_t call = 0; offset < source.size(); ++call) {
        const size_t got =
            std::min({capacity - held, reads[call % reads.size()], source.size() - offset});
        std::memcpy(buffer.data() + held, source.data() + offset, got);
        offset += got;
        const size_t ready = maskCardsInBuffer(stream, buffer.data(), held + got);
        check(ready <= held + got);
        held = held + got - ready;
        check(held <= cardMaskMaxHeld);
        out.text.append(buffer.data(), ready);
        std::memmove(buffer.data(), buffer.data() + ready, held);
    }
    maskCardsAtEnd(stream, buffer.data(), held);
    out.text.append(buffer.data(), held);
    out.counts = stream.counts;
    return out;
}

void checkChanges(const std::string& source, const Masked& masked) {
    check(masked.text.size() == source.size());
    bool changed = false;
    for (size_t i = 0; i < source.size(); ++i) {
        const unsigned char before = source[i];
        if (masked.text[i] == source[i]) continue;
        changed = true;
        check(masked.text[i] == '*');
        const bool digit = before >= '0' && before <= '9';
        const bool hex = (before >= 'a' && before <= 'f') || (before >= 'A' && before <= 'F');
        if (masked.counts.tracks == 0)
            check(digit);
        else
            check((before >= 0x20 && before <= 0x5F) || hex);
    }
    check(changed == (masked.counts.numbers + masked.counts.tracks > 0));
}

// A masked copy masked again: nothing more is found, nothing changes.
void checkMaskedAgain(const Masked& masked) {
    const Masked again = maskWhole(masked.text);
    check(again.counts.numbers == 0 && again.counts.tracks == 0);
    check(again.text == masked.text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const size_t capacity = input.ConsumeIntegralInRange<size_t>(cardMaskMaxHeld + 1, 300);
    std::vector<size_t> reads(input.ConsumeIntegralInRange<size_t>(1, 4));
    for (size_t& read : reads) read = input.ConsumeIntegralInRange<size_t>(1, 300);
    const char* pan = plantedPans[input.ConsumeIntegralInRange<size_t>(0, plantedCount - 1)];
    const std::string before = input.ConsumeRandomLengthString(400);
    const std::string after = input.ConsumeRemainingBytesAsString();

    const Masked whole = maskWhole(after);
    checkChanges(after, whole);
    checkMaskedAgain(whole);
    const Masked copied = maskInCopy(after, capacity, reads);
    check(copied.text == whole.text);
    check(copied.counts.numbers == whole.counts.numbers);
    check(copied.counts.tracks == whole.counts.tracks);

    // Between spaces a PAN is masked whatever surrounds it, alone or in a track.
    const std::string planted = before + " " + pan + " " + after;
    const Masked plantedWhole = maskWhole(planted);
    checkChanges(planted, plantedWhole);
    checkMaskedAgain(plantedWhole);
    const size_t at = before.size() + 1;
    const size_t digits = std::strlen(pan);
    for (size_t i = 6; i + 4 < digits; ++i) check(plantedWhole.text[at + i] == '*');
    check(maskInCopy(planted, capacity, reads).text == plantedWhole.text);
    return 0;
}
