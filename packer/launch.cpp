#include "packer/launch.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "common/benchmark_result.h"
#include "common/bounded.h"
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

bool findBenchmarkResult(const BenchmarkResultNames& results, char* path) {
    char folder[pathCapacity];
    if (results.benchmarkFolder[0] != '\0') {
        copyBounded(folder, sizeof folder, results.benchmarkFolder);
    } else {
        uint32_t length = platform::currentDirectory(folder, sizeof folder);
        if (length == 0 || length >= sizeof folder) return false;
    }
    size_t length = std::strlen(folder);
    const char* format = length > 0 && folder[length - 1] == '\\' ? "%s%s" : "%s\\%s";
    for (const char* name : {results.benchmarkResultName, results.benchmarkNextDayResultName})
        if (formatPath(path, format, folder, name) && isOrdinaryFile(path)) return true;
    return false;
}

namespace {

// A program file as the system starts it: there and no folder or device. A
// read-only one counts too, as on a CD.
bool isProgramFile(const char* path) {
    uint32_t attributes = platform::fileAttributes(path);
    return attributes != platform::invalidFileAttributes &&
           (attributes & (platform::fileAttributeDirectory | platform::fileAttributeDevice)) == 0;
}

bool findInFolder(const char* folder, const char* name, char* path) {
    size_t length = std::strlen(folder);
    const char* format = length > 0 && folder[length - 1] == '\\' ? "%s%s" : "%s\\%s";
    return length > 0 && formatPath(path, format, folder, name) && isProgramFile(path);
}

// Where the system's own program search looks: the packer's own folder, the
// current folder, then the search path. Each folder looked in goes into
// places, for the line that says where it was not found.
bool locateProgram(const char* name, char* path, char* places, size_t capacity) {
    char own[pathCapacity] = "";
    char current[pathCapacity] = "";
    uint32_t ownLength = platform::programFolder(own, sizeof own);
    uint32_t currentLength = platform::currentDirectory(current, sizeof current);
    if (ownLength == 0 || ownLength >= sizeof own) own[0] = '\0';
    if (currentLength == 0 || currentLength >= sizeof current) current[0] = '\0';
    if (std::strcmp(own, current) == 0)
        std::snprintf(places, capacity, "%s e o caminho de busca (PATH)", own);
    else
        std::snprintf(places, capacity, "%s, %s e o caminho de busca (PATH)", own, current);
    if (findInFolder(own, name, path) || findInFolder(current, name, path)) return true;
    return platform::findOnSearchPath(name, path, pathCapacity) && isProgramFile(path);
}

// Whether BenchMark may write its files in the current folder; a probe that
// is gone again when closed.
bool currentFolderTakesWriting() {
    platform::UniqueFile probe(platform::createFile(
        "ZVZipLog-teste-de-escrita.tmp", platform::genericWrite, platform::shareNone,
        platform::createNew, platform::fileAttributeNormal | platform::fileFlagDeleteOnClose));
    if (!probe)
        return platform::lastError() == platform::errorFileExists ||
               platform::lastError() == platform::errorAlreadyExists;
    return true;
}

// Runs BenchMark with the user's temporary folder as its working folder,
// where its batch file, work files and result then lie; the packer's own
// current folder never changes.
platform::CommandOutcome runInTemporaryFolder(const char* command, BenchmarkResultNames* results) {
    char temporary[pathCapacity];
    uint32_t length = platform::temporaryFolder(temporary, sizeof temporary);
    if (length == 0 || length >= sizeof temporary) return platform::CommandOutcome::noBatchFile;
    copyBounded(results->benchmarkFolder, pathCapacity, temporary);
    char line[pathCapacity + 100];
    std::snprintf(line, sizeof line,
                  "A pasta atual nao aceita escrita; o BenchMark trabalha em %s\n", temporary);
    platform::consoleWrite(line);
    return platform::runCommandInNewConsole(command, benchmarkPackerArgument,
                                            benchmarkTimeLimitMinutes * 60 * 1000, temporary);
}

platform::CommandOutcome runBenchmark(const char* program, BenchmarkResultNames* results) {
    char command[pathCapacity + 8];
    if (!platform::commandProgramText(program, command, sizeof command))
        return platform::CommandOutcome::notStarted;
    results->benchmarkFolder[0] = '\0';
    if (currentFolderTakesWriting()) {
        platform::CommandOutcome outcome = platform::runCommandInNewConsole(
            command, benchmarkPackerArgument, benchmarkTimeLimitMinutes * 60 * 1000);
        if (outcome != platform::CommandOutcome::noBatchFile) return outcome;
    }
    return runInTemporaryFolder(command, results);
}

void reportOutcome(platform::CommandOutcome outcome, const BenchmarkResultNames& results) {
    char line[pathCapacity + 100];
    switch (outcome) {
        case platform::CommandOutcome::noBatchFile:
        case platform::CommandOutcome::notStarted:
            // Only a run that started is reported as one; the packing goes on.
            platform::consoleWrite(
                "Nao foi possivel executar o BenchMark! O pacote segue sem o seu resultado.\n");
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
}

}  // namespace

void launchBenchmark(BenchmarkResultNames* results) {
    char chosen[32];
    std::snprintf(chosen, sizeof chosen, "%s%s", isNewerThanXp() ? newerBuild : xpBuild,
                  platform::programSuffix);
    char program[pathCapacity];
    char places[pathCapacity * 2 + 40];
    char line[sizeof places + 120];
    if (!locateProgram(chosen, program, places, sizeof places)) {
        std::snprintf(line, sizeof line,
                      "%s nao foi encontrado (procurado em %s); o pacote segue sem o resultado "
                      "do BenchMark.\n",
                      chosen, places);
        platform::consoleWrite(line);
        return;
    }
    std::snprintf(line, sizeof line, "Executando %s - (aguarde...)\n", chosen);
    platform::consoleWrite(line);
    reportOutcome(runBenchmark(program, results), *results);
}
