// The card-number masker alone on log text full of digits read through
// joiners: timestamps and dates with their separators, NSUs, amounts and
// terminal numbers, tables of small numbers, network addresses and ports, hex
// dumps with their offsets and ASCII column, EMV hex data and a grouped PAN
// now and then. Fed through the copy loop of common/card_mask.h with 64 KiB
// buffers; beside it the same log saved as UTF-16LE, each kind of line alone
// (what each joiner costs), and the loop without masking. The masker should
// scan 500 MB/s or more on the log and on its UTF-16LE form.
//
//   build/release/bench/card_mask_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/card_mask.h"

namespace {

constexpr size_t bufferSize = 64 * 1024;
constexpr size_t textSize = 32 * 1024 * 1024;

// A fixed generator, so that every run measures the same text.
struct Numbers {
    uint32_t seed = 12345;
    uint32_t next(uint32_t modulus) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % modulus;
    }
};

void append(std::string* text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void append(std::string* text, const char* format, ...) {
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    text->append(line, std::min(static_cast<size_t>(length), sizeof line - 1));
}

// A payment terminal's exchange: NSU, document, amount, timestamps and
// references, in fields glued by '=' and blanks.
void tefLine(Numbers& n, std::string* text) {
    append(text,
           "2025-12-17 10:%02u:%02u.%03u [TEF] NSU=%09u DOC=%07u valor=%u,%02u ts=1765967%06u "
           "term=%08u ref=987654%08u aut=%06u status=00\r\n",
           n.next(60), n.next(60), n.next(1000), n.next(1000000000), n.next(10000000),
           n.next(100000), n.next(100), n.next(1000000), n.next(100000000), n.next(100000000),
           n.next(1000000));
}

// Both ways the product writes a date and time, a batch and a count.
void dateLine(Numbers& n, std::string* text) {
    append(text,
           "2025-12-17 10:%02u:%02u.%03u [SRV] lote %06u aberto em %02u/12/2025 %02u:%02u:%02u, "
           "fechado em %02u/12/2025 %02u:%02u:%02u (%u transacoes)\r\n",
           n.next(60), n.next(60), n.next(1000), n.next(1000000), 1 + n.next(28), n.next(24),
           n.next(60), n.next(60), 1 + n.next(28), n.next(24), n.next(60), n.next(60), n.next(500));
}

// A table of small numbers in columns: counts per hour, per network, per terminal.
void tableLine(Numbers& n, std::string* text) {
    append(text, "  %02u   %3u %3u %3u %3u %3u %3u %3u %3u   %4u %4u   %u.%u%%\r\n", n.next(24),
           n.next(200), n.next(200), n.next(20), n.next(20), n.next(9), n.next(9), n.next(100),
           n.next(100), n.next(2000), n.next(2000), n.next(100), n.next(10));
}

// A connection between network addresses and ports, and how long it took.
void addressLine(Numbers& n, std::string* text) {
    append(text,
           "2025-12-17 10:%02u:%02u.%03u [NET] 192.168.%u.%u:%u -> 10.%u.%u.%u:443 conectado em "
           "%u ms, %u bytes\r\n",
           n.next(60), n.next(60), n.next(1000), n.next(256), n.next(256), 49152 + n.next(16384),
           n.next(256), n.next(256), n.next(256), n.next(900), n.next(70000));
}

// A dump of a message's bytes, as the terminal library writes one: the
// offset, sixteen spaced hex bytes (digits mostly: the message is text) and
// the ASCII column.
void hexDumpLine(Numbers& n, std::string* text) {
    static const char characters[] = "0123456789012345678901234567890123456789 =;ABCDEFabcdef";
    char bytes[17] = {};
    for (int i = 0; i < 16; ++i) bytes[i] = characters[n.next(sizeof characters - 1)];
    append(text, "%08x ", n.next(1u << 20) * 16);
    for (int i = 0; i < 16; ++i)
        append(text, i == 8 ? "  %02x" : " %02x", static_cast<unsigned char>(bytes[i]));
    append(text, "  |%s|\r\n", bytes);
}

// Chip data with a PAN in tag 5A, and a PAN grouped as printed: the masker
// masks something.
void cardLines(Numbers& n, std::string* text) {
    append(text,
           "2025-12-17 10:%02u:%02u.%03u [EMV] 9F2701809F3602%04X9F2608%08X%08X"
           "5A0841111111111111115F2403251231\r\n",
           n.next(60), n.next(60), n.next(1000), n.next(65536), n.next(1u << 30), n.next(1u << 30));
    append(text,
           "2025-12-17 10:%02u:%02u.%03u [TEF] cartao 4111 1111 1111 1111 "
           "hash=9f86d081884c7d659a2feaa0c55ad015 taxa=0.%06u\r\n",
           n.next(60), n.next(60), n.next(1000), n.next(1000000));
}

using LineKind = void (*)(Numbers&, std::string*);

// Lines of the given kinds in turn, until the text is textSize long.
std::string textOf(const std::vector<LineKind>& kinds) {
    std::string text;
    text.reserve(textSize + 1024);
    Numbers numbers;
    for (size_t n = 0; text.size() < textSize; ++n) kinds[n % kinds.size()](numbers, &text);
    return text;
}

// A shop's log: the exchanges, and around them each kind of line.
const std::string& logText() {
    static const std::string instance =
        textOf({tefLine, dateLine, tableLine, addressLine, hexDumpLine, tefLine, dateLine,
                tableLine, addressLine, hexDumpLine, tefLine, hexDumpLine, cardLines});
    return instance;
}

// The same log as UTF-16LE, as some of the product's tools save it.
const std::string& wideText() {
    static const std::string instance = [] {
        const std::string& narrow = logText();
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

// Reads source into the buffer as a file copy does, masking when asked.
enum class Masking { on, off };
void copyLoop(benchmark::State& state, const std::string& source, Masking masking) {
    std::vector<char> buffer(bufferSize);
    uint64_t masked = 0;  // in one pass
    for (auto _ : state) {
        CardMaskStream stream;
        size_t offset = 0;
        size_t held = 0;
        while (offset < source.size()) {
            const size_t got = std::min(bufferSize - held, source.size() - offset);
            std::memcpy(buffer.data() + held, source.data() + offset, got);
            offset += got;
            size_t ready = held + got;
            if (masking == Masking::on) ready = maskCardsInBuffer(stream, buffer.data(), ready);
            benchmark::DoNotOptimize(buffer.data());
            held = held + got - ready;
            std::memmove(buffer.data(), buffer.data() + ready, held);
        }
        if (masking == Masking::on) maskCardsAtEnd(stream, buffer.data(), held);
        benchmark::DoNotOptimize(stream.counts);
        masked = stream.counts.numbers + stream.counts.tracks;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
    // What the rules make of the text, to compare between maskers.
    if (masking == Masking::on) state.counters["masked"] = static_cast<double>(masked);
}

void BM_MaskLogText(benchmark::State& state) {
    copyLoop(state, logText(), Masking::on);
}
void BM_MaskUtf16LogText(benchmark::State& state) {
    copyLoop(state, wideText(), Masking::on);
}
void BM_CopyLoopOnly(benchmark::State& state) {
    copyLoop(state, logText(), Masking::off);
}
// One kind of line alone, its text made once.
void BM_MaskLines(benchmark::State& state, LineKind kind) {
    static std::vector<std::pair<LineKind, std::string>> texts;
    auto made = std::find_if(texts.begin(), texts.end(),
                             [kind](const auto& each) { return each.first == kind; });
    if (made == texts.end()) made = texts.insert(texts.end(), {kind, textOf({kind})});
    copyLoop(state, made->second, Masking::on);
}

}  // namespace

BENCHMARK(BM_MaskLogText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskUtf16LogText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyLoopOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MaskLines, dates, dateLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MaskLines, tables, tableLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MaskLines, addresses, addressLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MaskLines, hexDumps, hexDumpLine)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
