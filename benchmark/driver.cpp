#include "benchmark/driver.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "benchmark/report.h"
#include "common/benchmark_result.h"
#include "common/clock.h"
#include "platform/platform.h"

namespace {

const char* const phaseLabels[3] = {
    "Executando criptografias (aguarde)",
    "Executando escritas (aguarde)",
    "Executando leituras (aguarde)",
};

// The loop of one phase: the operation, one tick reading and a comparison; the
// progress output only when the whole seconds change, about ten times a phase.
template <typename Operation>
uint16_t timedPhase(uint16_t kind, uint32_t phaseLength, const int32_t* count, TickSource ticks,
                    Operation operation) {
    uint32_t start = ticks();
    platform::consoleWrite(phaseLabels[kind]);
    uint32_t shown = 0;
    for (;;) {
        if (uint16_t code = operation(); code != 0) return code;
        // Unsigned: a wrap of the tick counter during the phase does no harm.
        uint32_t elapsed = ticks() - start;
        // The budget must be exceeded: at exactly phaseLength the phase goes on.
        if (elapsed > phaseLength) break;
        uint32_t seconds = elapsed / 1000u;
        if (seconds != shown) {
            shown = seconds;
            showProgress(static_cast<int32_t>(seconds));
        }
    }
    // The count line overwrites the label and its dots from the line's start.
    char line[reportLineCapacity];
    formatCountLine(line, kind, *count);
    platform::consoleWrite("\r");
    platform::consoleWrite(line);
    return 0;
}

// A failed run leaves no work files behind; the message still shows the
// error of the call that failed.
uint16_t removeWorkFilesAfter(uint16_t code) {
    uint32_t error = platform::lastError();
    deleteWorkFiles();
    platform::setLastError(error);
    return code;
}

void printBanner(bool packerMode, int year) {
    platform::consoleWrite(
        "\n======================================================================");
    platform::consoleWrite(
        "\n========== BenchMark - Teste de Performance para o Zelvo ============");
    if (packerMode)
        platform::consoleWrite(
            "\n======== ZVZipLog - Compactador de arquivos de log do Zelvo =========");
    char line[80];
    std::snprintf(line, sizeof line,
                  "\n============================ v%s - %04d ============================",
                  benchmarkVersion, year);
    platform::consoleWrite(line);
    platform::consoleWrite(
        "\n======================================================================");
    platform::consoleWrite("\n\n");
}

}  // namespace

void showProgress(int32_t seconds) {
    if (seconds <= 0) return;
    char text[65];
    for (char mark : {'.', '\b'}) {
        for (int32_t left = seconds; left > 0;) {
            int32_t part = left < 64 ? left : 64;
            std::memset(text, mark, static_cast<size_t>(part));
            text[part] = '\0';
            platform::consoleWrite(text);
            left -= part;
        }
    }
}

void printError(uint16_t code, const BenchmarkRun& run) {
    // Read first: nothing may change the failed call's last error before it is shown.
    unsigned long error = platform::lastError();
    static const char* const messages[12] = {
        nullptr,
        "\nErro %lu: Flush\n",
        "\nErro %lu: Fechamento do arquivo\n",
        "\nErro %lu: Criacao do arquivo\n",
        "\nErro %lu: Escrita do arquivo\n",
        "\nErro %lu: Leitura do arquivo\n",
        "\nErro %lu: Delecao de arquivos\n",
        "\nErro %lu: Informar nome do computador\n",
        "\nErro %lu: Informar nome de Sistema Operacional\n",
        "\nErro %lu: Calculo de espaco livre em disco\n",
        "\nErro %lu: Calculo de mem\xF3ria RAM em disco\n",
        "\nErro %lu: Gravacao do resultado em %s\n",
    };
    if (code == 0 || code > benchmarkReportFailed) {
        platform::consoleWrite("\nErro desconhecido...\n");
        return;
    }
    char line[128 + sizeof run.resultFileName];
    // Each message takes the error number, and the last one the file name too.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(line, sizeof line, messages[code], error, run.resultFileName);
#pragma GCC diagnostic pop
    platform::consoleWrite(line);
}

uint16_t runPhase(uint16_t kind, uint32_t phaseLength, int32_t* count, WriteCursor* cursor,
                  int32_t* readIndex, TickSource ticks) {
    switch (kind) {
        case workloadCrypto:
            return timedPhase(kind, phaseLength, count, ticks, [count]() -> uint16_t {
                cryptoOperation(count);
                return 0;
            });
        case workloadWrite:
            return timedPhase(kind, phaseLength, count, ticks,
                              [count, cursor]() { return writeOperation(count, cursor); });
        default:
            return timedPhase(kind, phaseLength, count, ticks,
                              [count, readIndex]() { return readOperation(count, readIndex); });
    }
}

uint16_t runBenchmark(const BenchmarkRun& run, const BenchmarkOptions& options) {
    int32_t counts[3] = {0, 0, 0};
    WriteCursor cursor = {0, 0};
    int32_t readIndex = 0;

    if (uint16_t code = createWorkFiles(); code != 0) return removeWorkFilesAfter(code);
    for (uint16_t kind = workloadCrypto; kind <= workloadRead; ++kind) {
        uint16_t code = runPhase(kind, options.phaseLength, &counts[kind], &cursor, &readIndex,
                                 options.tickCount ? options.tickCount : platform::tickCount);
        if (code != 0) return removeWorkFilesAfter(code);
        if (options.afterPhase) options.afterPhase(kind);
    }
    if (uint16_t code = deleteWorkFiles(); code != 0) return code;
    return showResults(counts[workloadCrypto], counts[workloadWrite], counts[workloadRead], run);
}

int benchmarkMain(int argc, const char* const* argv, const BenchmarkOptions& options,
                  BenchmarkRun* started) {
    BenchmarkRun run;
    // First of all, so that the report shows the uptime at program start.
    run.uptime = computeUptime();
    run.now = options.now ? options.now : systemTime;
    run.retrySleep = options.retrySleep ? options.retrySleep : platform::sleepMilliseconds;
    std::tm start = localCalendar(run.now());

    run.packerMode = argc > 1 && std::strcmp(argv[1], benchmarkPackerArgument) == 0;
    if (run.packerMode)
        benchmarkResultName(run.resultFileName, sizeof run.resultFileName, start.tm_year + 1900,
                            start.tm_mon + 1, start.tm_mday);
    if (started) *started = run;

    printBanner(run.packerMode, start.tm_year + 1900);
    uint16_t code = runBenchmark(run, options);
    if (code != 0) printError(code, run);

    if (!run.packerMode) {
        platform::consoleWrite("\n\nPressione qualquer tecla para sair.");
        if (options.waitForKey)
            options.waitForKey();
        else
            platform::waitForKey();
    }
    return code;
}
