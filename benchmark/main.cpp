// BenchMark: the machine benchmark, run by hand or by the log packer.
#include "benchmark/driver.h"

int main(int argc, char** argv) {
    return benchmarkMain(argc, argv, BenchmarkOptions{});
}
