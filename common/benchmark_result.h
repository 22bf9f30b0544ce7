// What the packer and BenchMark agree on: the argument the packer starts
// BenchMark with, and the name of the result file BenchMark then writes,
// dated with the day it starts on. Each program forms the name from its own
// clock; the packer looks for today's and the next day's.
#pragma once

#include <cstddef>

// The single argument that puts BenchMark in packer mode.
extern const char* const benchmarkPackerArgument;

// "Resultado_Benchmark_YYMMDD.txt" of a day (year as four digits, month 1 to 12).
void benchmarkResultName(char* name, size_t capacity, int year, int month, int day);
