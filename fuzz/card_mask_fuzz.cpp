// libFuzzer target for the card-number masker (common/card_mask.cpp): any
// bytes, masked whole and through a copy loop of any buffer size and reads,
// with a known PAN planted among them. The properties are those of
// common/card_mask_properties.h: the two copies agree, keep the length,
// change only printable characters into '*', mask the planted PAN, and a
// masked copy masked again stays as it is.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/card_mask_properties.h"
#include "fuzz/property.h"

namespace {

const char* const plantedPans[] = {"4111111111111111",    "378282246310005", "6362970000457013",
                                   "5078601870000127985", "4222222222222",   "6759123456787",
                                   "6212345678901232",    "2204123456789015"};
constexpr size_t plantedCount = sizeof plantedPans / sizeof plantedPans[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const size_t capacity =
        input.ConsumeIntegralInRange<size_t>(cardMaskMaxHeld + 1, cardMaskMaxHeld + 300);
    std::vector<size_t> reads(input.ConsumeIntegralInRange<size_t>(1, 4));
    for (size_t& read : reads) read = input.ConsumeIntegralInRange<size_t>(1, 300);
    const char* pan = plantedPans[input.ConsumeIntegralInRange<size_t>(0, plantedCount - 1)];
    const std::string before = input.ConsumeRandomLengthString(400);
    const std::string after = input.ConsumeRemainingBytesAsString();

    cardmaskcheck::Masked masked;
    check(cardmaskcheck::checkCopy(after, capacity, reads, &masked) == nullptr);
    check(cardmaskcheck::checkPlanted(before, pan, after, capacity, reads) == nullptr);
    return 0;
}
