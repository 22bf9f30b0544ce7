/*
 * Builds the dated result file name from two-digit parts: 2024, 3, 7 gives 240307.
 */
#include "common/benchmark_result.h"

#include <cstdio>

const char* const benchmarkPackerArgument = "ZVZipLog";

void benchmarkResultName(char* name, size_t capacity, int year, int month, int day) {
    std::snprintf(name, capacity, "Resultado_Benchmark_%2.2d%2.2d%2.2d.txt", year % 100, month,
                  day);
}
