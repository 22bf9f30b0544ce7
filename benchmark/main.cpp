// BenchMark: the machine benchmark, run by hand or by the log packer.
#include "benchmark/driver.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    platform::prepareProcess();
    return benchmarkMain(argc, argv, BenchmarkOptions{});
}
