// The card-number masker alone on log text full of digits (timestamps, NSUs,
// amounts, terminal and reference numbers, EMV hex dumps, a grouped PAN now
// and then), fed through the copy loop of common/card_mask.h with 64 KiB
// buffers; beside it the same text saved as UTF-16LE, and the loop without
// masking. The masker should scan 500 MB/s or more.
//
//   build/release/bench/card_mask_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/card_mask.h"

namespace {

constexpr size_t bufferSize = 64 * 1024;
constexpr size_t textSize = 32 * 1024 * 1024;

// Log lines of a payment terminal, their numbers varied by a fixed generator.
std::string logText() {
    std::string text;
    text.reserve(textSize + 512);
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t modulus) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % modulus;
    };
    char line[512];
    for (uint32_t n = 0; text.size() < textSize; ++n) {
        const uint32_t ms = next(1000);
        std::snprintf(line, sizeof line,
                      "2025-12-17 10:%02u:%02u.%03u [TEF] NSU=%09u DOC=%07u valor=%u,%02u "
                      "ts=1765967%06u term=%08u ref=987654%08u aut=%06u status=00\r\n",
                      next(60), next(60), ms, next(1000000000), next(10000000), next(100000),
                      next(100), next(1000000), next(100000000), next(100000000), next(1000000));
        text += line;
        if (n % 8 == 0) {
            std::snprintf(line, sizeof line,
                          "2025-12-17 10:%02u:%02u.%03u [EMV] 9F2701809F3602%04X9F2608%08X%08X"
                          "5A0841111111111111115F2403251231\r\n",
                          next(60), next(60), ms, next(65536), next(1u << 30), next(1u << 30));
            text += line;
        }
        if (n % 16 == 0) {
            std::snprintf(line, sizeof line,
                          "2025-12-17 10:%02u:%02u.%03u [TEF] cartao 4111 1111 1111 1111 "
                          "hash=9f86d081884c7d659a2feaa0c55ad015 taxa=0.%06u\r\n",
                          next(60), next(60), ms, next(1000000));
            text += line;
        }
    }
    return text;
}

const std::string& text() {
    static const std::string instance = logText();
    return instance;
}

// The same log as UTF-16LE, as some of the product's tools save it.
const std::string& wideText() {
    static const std::string instance = [] {
        const std::string& narrow = text();
        std::string wide;
        wide.reserve(narrow.size());
        for (size_t i = 0; i < narrow.size() / 2; ++i) {
            wide += narrow[i];
            wide += '\0';
        }
        return wide;
    }();
    return instance;
}

enum class Source { narrow, wide };

// Reads source into the buffer as a file copy does, masking when asked.
template <bool mask, Source kind = Source::narrow>
void copyLoop(benchmark::State& state) {
    const std::string& source = kind == Source::narrow ? text() : wideText();
    std::vector<char> buffer(bufferSize);
    for (auto _ : state) {
        CardMaskStream stream;
        size_t offset = 0;
        size_t held = 0;
        while (offset < source.size()) {
            const size_t got = std::min(bufferSize - held, source.size() - offset);
            std::memcpy(buffer.data() + held, source.data() + offset, got);
            offset += got;
            size_t ready = held + got;
            if (mask) ready = maskCardsInBuffer(stream, buffer.data(), held + got);
            benchmark::DoNotOptimize(buffer.data());
            held = held + got - ready;
            std::memmove(buffer.data(), buffer.data() + ready, held);
        }
        if (mask) maskCardsAtEnd(stream, buffer.data(), held);
        benchmark::DoNotOptimize(stream.counts);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}

void BM_MaskLogText(benchmark::State& state) {
    copyLoop<true>(state);
}
void BM_MaskUtf16LogText(benchmark::State& state) {
    copyLoop<true, Source::wide>(state);
}
void BM_CopyLoopOnly(benchmark::State& state) {
    copyLoop<false>(state);
}

}  // namespace

BENCHMARK(BM_MaskLogText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskUtf16LogText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyLoopOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
