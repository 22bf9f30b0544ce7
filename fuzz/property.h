// The fuzz targets' property checks: a property that does not hold stops the
// run as a crash, so libFuzzer keeps the input that broke it, and says where
// it was checked first, so that a run's log names the property.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void check(bool condition, const char* file = __builtin_FILE(),
                  int line = __builtin_LINE()) {
    if (condition) return;
    std::fprintf(stderr, "property check failed at %s:%d\n", file, line);
    std::abort();
}
