#include "packer/launch.h"

#include <cstdio>
#include <initializer_list>

#include "common/paths.h"
#include "platform/platform.h"

namespace {

const char* const newerBuild = "BenchMark";
const char* const xpBuild = "VadarAvidED";
// BenchMark measures for a few minutes; one that still runs after this much
// hangs, and the packing goes on without its result.
constexpr uint32_t benchmarkTimeLimitMinutes = 20;

}  // namespace

void fileVersionText(const char* module, char* output, size_t capacity) {
    if (!output || capacity == 0) return;
    std::snprintf(output, capacity, "0.0.0.0");
    uint16_t parts[4];
    if (platform::moduleFileVersion(module, parts))
        std::snprintf(output, capacity, "%d.%d.%d.%d", parts[0], parts[1], parts[2], parts[3]);
}

bool versionIsNewerThanXp(const char* versionText) {
    // Windows XP is 5.1 (5.2 for its 64-bit edition); Vista and later are 6.0
    // and up. The major number is compared as a number, so 11.x and 12.x are
    // newer too; an unreadable version ("0.0.0.0") gets the XP build.
    unsigned major = 0;
    for (const char* p = versionText; *p >= '0' && *p <= '9' && major < 100000; ++p)
        major = major * 10 + static_cast<unsigned>(*p - '0');
    return major >= 6;
}

bool isNewerThanXp() {
    char version[50];
    fileVersionText("kernel32.dll", version, sizeof version);
    return versionIsNewerThanXp(version);
}

bool runCommandAndWait(const char* program, const char* argument) {
    return platform::runCommandInNewConsole(program, argument) !=
           platform::CommandOutcome::noBatchFile;
}

bool findBenchmarkResult(const BenchmarkResultNames& results, char* path) {
    char current[pathCapacity];
    uint32_t length = platform::currentDirectory(current, sizeof current);
    if (length == 0 || length >= sizeof current) return false;
    const char* format = current[length - 1] == '\\' ? "%s%s" : "%s\\%s";
    for (const char* name : {results.benchmarkResultName, results.benchmarkNextDayResultName})
        if (formatPath(path, format, current, name) && isOrdinaryFile(path)) return true;
    return false;
}

bool launchBenchmark(const BenchmarkResultNames& results) {
    char newerName[32];
    char xpName[32];
    std::snprintf(newerName, sizeof newerName, "%s%s", newerBuild, platform::programSuffix);
    std::snprintf(xpName, sizeof xpName, "%s%s", xpBuild, platform::programSuffix);
    if (!isOrdinaryFile(newerName) && !isOrdinaryFile(xpName)) return true;

    const char* chosen = isNewerThanXp() ? newerName : xpName;
    char line[300];
    std::snprintf(line, sizeof line, "Executando %s - (aguarde...)\n", chosen);
    platform::consoleWrite(line);
    platform::CommandOutcome outcome = platform::runCommandInNewConsole(
        chosen, "ZVZipLog", benchmarkTimeLimitMinutes * 60 * 1000);
    switch (outcome) {
        case platform::CommandOutcome::noBatchFile:
            return false;
        case platform::CommandOutcome::notStarted:
            // Only a run that started is reported as one.
            platform::consoleWrite("Nao foi possivel executar o BenchMark!\n");
            break;
        case platform::CommandOutcome::timedOut:
            std::snprintf(line, sizeof line,
                          "O BenchMark nao terminou em %u minutos e foi interrompido.\n",
                          benchmarkTimeLimitMinutes);
            platform::consoleWrite(line);
            break;
        case platform::CommandOutcome::finished: {
            // Success is the result it leaves, not that it ended.
            char result[pathCapacity];
            platform::consoleWrite(findBenchmarkResult(results, result)
                                       ? "BenchMark executado com sucesso!\n"
                                       : "O BenchMark terminou sem deixar resultado.\n");
            break;
        }
    }
    return true;
}
