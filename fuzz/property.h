// The fuzz targets' property checks: a property that does not hold stops the
// run as a crash, so libFuzzer keeps the input that broke it.
#pragma once

#include <cstdlib>

inline void check(bool condition) {
    if (!condition) std::abort();
}
