// BenchMark's result file as the bundle carries it at its root
// (Resultado_Benchmark_YYMMDD.txt): its three grades ("NOTA"), the operation
// counts they come from and the machine's figures. The file gains a block at
// every run; the last block is the one read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/bundle.h"

enum class BenchmarkFound { missing, unreadable, read };

struct BenchmarkFigure {
    std::string label;  // as the file spells it, such as "Memoria livre   (RAM)"
    std::string value;
};

struct BenchmarkReading {
    BenchmarkFound found = BenchmarkFound::missing;
    std::string entry;                 // the entry read, when there is one
    std::string why;                   // when unreadable: what was wrong (Windows-1252)
    std::string header;                // "v1.08 - 18/11/2016 12:00"
    int grades[3] = {0, 0, 0};         // crypto, write, read; 1 to 10
    int64_t counts[3] = {-1, -1, -1};  // operations; -1 when not given
    int64_t diskFreeMegabytes = -1;    // -1 when not given
    int64_t memoryFreeMegabytes = -1;
    std::vector<BenchmarkFigure> figures;  // the configuration lines, in order
};

// The most bytes of a result file the reader looks at: the end of it, where
// the last block is. A block is about a kilobyte.
constexpr size_t benchmarkMostBytes = 8192;

// Reads a result file's text (its last block).
BenchmarkReading readBenchmarkText(const std::string& text);
// Finds the result entry at the bundle's root (the newest by its name) and reads it.
BenchmarkReading readBundleBenchmark(const Bundle& bundle);
