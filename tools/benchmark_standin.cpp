// A BenchMark for sample fleets and tests, copied as "BenchMark" where the
// packer looks for it: it runs no phase and writes at once the report the real
// program would write, from operation counts that give the grades
// ZV_BENCHMARK_GRADES names ("crypto,write,read", each 1 to 10; 7,7,7 when
// unset), with the machine's own configuration. A shop's machine that grades
// low can then be made on any machine, in a second rather than half a minute.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "benchmark/report.h"
#include "common/benchmark_result.h"
#include "common/clock.h"
#include "platform/platform.h"

namespace {

// The smallest count that earns the grade: grades grow with the count.
int32_t countForGrade(int grade, uint16_t kind) {
    int32_t low = 0, high = 1 << 30;
    while (low < high) {
        int32_t middle = low + (high - low) / 2;
        if (workloadGrade(middle, kind) >= grade)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

bool readGrades(const char* text, int grades[3]) {
    if (!text || !*text) text = "7,7,7";
    return std::sscanf(text, "%d,%d,%d", &grades[0], &grades[1], &grades[2]) == 3 &&
           grades[0] >= 1 && grades[0] <= 10 && grades[1] >= 1 && grades[1] <= 10 &&
           grades[2] >= 1 && grades[2] <= 10;
}

}  // namespace

int main(int argc, char** argv) {
    platform::prepareProcess();
    int grades[3];
    if (!readGrades(std::getenv("ZV_BENCHMARK_GRADES"), grades)) {
        std::fprintf(stderr, "benchmark stand-in: ZV_BENCHMARK_GRADES is not three grades 1-10\n");
        return 2;
    }
    BenchmarkRun run;
    run.uptime = computeUptime();
    std::tm start = localCalendar(run.now());
    run.packerMode = argc > 1 && std::strcmp(argv[1], benchmarkPackerArgument) == 0;
    if (run.packerMode)
        benchmarkResultName(run.resultFileName, sizeof run.resultFileName, start.tm_year + 1900,
                            start.tm_mon + 1, start.tm_mday);
    return showResults(countForGrade(grades[0], workloadCrypto),
                       countForGrade(grades[1], workloadWrite),
                       countForGrade(grades[2], workloadRead), run);
}
