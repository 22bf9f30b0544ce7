#include "packer/entry.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "common/benchmark_result.h"
#include "common/bounded.h"
#include "common/clock.h"
#include "common/formatter.h"
#include "common/paths.h"
#include "packer/assembly.h"
#include "packer/calendar.h"
#include "packer/discovery.h"
#include "packer/launch.h"
#include "packer/manifest.h"
#include "packer/run_lock.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace {
const char* const title = "ZVZipLog";

const char* const banner =
    " ==============================================================================\n"
    " ========= ZVZipLog - Compactador de arquivos de log do Zelvo ================\n"
    " ======================================================= [Versao 18/Nov/2016]==\n"
    "\n";

const char* const usage =
    "Uso: ZVZipLog | ZVZipLog <dias, entre 1 e 90> | ZVZipLog <d1> <m1> <a1> <d2> <m2> <a2>\n";

const char* const periodRangeLine =
    "E obrigatorio fornecer datas validas entre 01/01/1980 e 31/12/2107\n";
const char* const reversedPeriodLine =
    "A data inicial do periodo deve ser anterior ou igual a data final\n";

// atoi's reading (blanks, sign, digits up to the first non-digit, 0 without
// digits), one character at a time, so that an argument and a typed line are
// read alike; values beyond int are held at its limits instead of wrapping.
class DecimalReading {
  public:
    // False once the number has ended: the rest is not part of it.
    bool take(char c) {
        const bool digit = c >= '0' && c <= '9';
        if (stage_ == Stage::blanks) {
            if (isBlank(c)) return true;
            stage_ = Stage::digits;
            if (c == '-' || c == '+') {
                negative_ = c == '-';
                return true;
            }
        }
        if (stage_ == Stage::ended || !digit) {
            stage_ = Stage::ended;
            return false;
        }
        magnitude_ = std::min(magnitude_ * 10 + (c - '0'), beyondInt);
        return true;
    }
    int value() const {
        if (negative_) return static_cast<int>(std::max<int64_t>(-magnitude_, INT_MIN));
        return static_cast<int>(std::min<int64_t>(magnitude_, INT_MAX));
    }

  private:
    static constexpr int64_t beyondInt = int64_t{INT_MAX} + 2;
    enum class Stage { blanks, digits, ended };
    static bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    Stage stage_ = Stage::blanks;
    bool negative_ = false;
    int64_t magnitude_ = 0;
};

int readDecimal(const char* text) {
    DecimalReading reading;
    while (*text && reading.take(*text)) ++text;
    return reading.value();
}

void startOfDay(CalendarRecord* record) {
    record->tm_hour = 0;
    record->tm_min = 0;
    record->tm_sec = 0;
    record->tm_isdst = -1;
}

// The console's closing line when files were left out; the manifest lists them all.
void reportOmissions(const Manifest& manifest) {
    char first[pathCapacity];
    uint32_t count = manifest.omissions(first, sizeof first);
    if (count == 0) return;
    char line[pathCapacity * 2];
    formatText(line, sizeof line,
               "Atencao: %u arquivo(s) ou pasta(s) nao puderam ser copiados (veja %s). "
               "O primeiro: %s\n",
               count, manifestName, first);
    platform::consoleWrite(line);
}

// The console's closing line when card numbers were masked in the copies.
void reportMasking(const Manifest& manifest) {
    uint32_t files = 0;
    uint64_t cards = manifest.maskedCards(&files);
    if (cards == 0) return;
    char line[160];
    // snprintf: the packer's own formatter reads no 64-bit values.
    std::snprintf(line, sizeof line,
                  "%llu n\xFAmero(s) de cart\xE3o mascarado(s) em %u arquivo(s)\n",
                  static_cast<unsigned long long>(cards), files);
    platform::consoleWrite(line);
}

// A found component whose data folder is not there, named for the outcome
// box: nothing of it can be packed, which a plain success would hide.
void appendMissingFolder(char* text, size_t capacity, const char* label, const char* folder) {
    uint32_t attributes = platform::fileAttributes(folder);
    if (attributes != platform::invalidFileAttributes &&
        (attributes & platform::fileAttributeDirectory))
        return;
    char line[pathCapacity * 2];
    formatText(line, sizeof line, "\nA pasta de dados do %s n\xE3o foi encontrada: %s (veja %s)",
               label, folder, manifestName);
    appendBounded(text, capacity, line);
}

void describeMissingFolders(const ComponentFolders& found, char* text, size_t capacity) {
    text[0] = '\0';
    if (found.components & componentServer)
        appendMissingFolder(text, capacity, "Servidor", found.serverDataDir);
    if (found.components & componentClient)
        appendMissingFolder(text, capacity, "Cliente", found.clientDataDir);
    if (found.components & componentTubrix)
        appendMissingFolder(text, capacity, "Tubrix", found.tubrixDataDir);
}

// Files the archive lacks, for the outcome box: how many, and the first with
// its reason; the manifest names them all.
void describeFilesLeftOut(const Manifest& manifest, char* text, size_t capacity) {
    char first[pathCapacity * 2];
    const uint32_t count = manifest.filesLeftOut(first, sizeof first);
    if (count == 0) return;
    char line[pathCapacity * 3];
    formatText(line, sizeof line,
               "\n%u arquivo(s) ficaram de fora do arquivo (veja %s). O primeiro: %s", count,
               manifestName, first);
    appendBounded(text, capacity, line);
}

// The outcome box of a run that made its archive: plain success, or, with a
// component's data folder missing or files left out, an error box that says
// what the archive lacks (status 2: made, but incomplete).
int reportArchive(const PackerRun& run, const char* missing) {
    char success[pathCapacity];
    copyBounded(success, pathCapacity, "O Arquivo:\n");
    appendBounded(success, pathCapacity, run.archive.archiveName);
    appendBounded(success, pathCapacity, ".zip\nEncontra-se no Desktop ( \xC1rea de Trabalho )");
    char text[pathCapacity * 10];
    copyBounded(text, sizeof text, success);
    if (missing[0] == '\0') {
        appendBounded(text, sizeof text, run.clockWarning);
        platform::messageBox(text, title, platform::MessageKind::information);
        return 0;
    }
    appendBounded(text, sizeof text, ", mas incompleto:");
    appendBounded(text, sizeof text, missing);
    appendBounded(text, sizeof text, run.clockWarning);
    platform::messageBox(text, title, platform::MessageKind::error);
    return 2;
}

// From the benchmark to the outcome box, while the run holds the Desktop.
int packAndReport(PackerRun* run, const char* periodText) {
    // Without BenchMark, or without its result, the logs are packed all the same.
    launchBenchmark(&run->results);

    platform::consoleWrite("Compactando logs do Zelvo \nPeriodo: ");
    platform::consoleWrite(periodText);
    platform::consoleWrite(" - (aguarde...)\n");

    bool packed = assemblePackages(run);
    reportOmissions(run->manifest);
    reportMasking(run->manifest);
    char missing[pathCapacity * 6];
    describeMissingFolders(run->found, missing, sizeof missing);
    if (!packed) {
        char text[sizeof run->failureMessage + sizeof missing + sizeof run->clockWarning];
        copyBounded(text, sizeof text, run->failureMessage);
        appendBounded(text, sizeof text, missing);
        appendBounded(text, sizeof text, run->clockWarning);
        platform::messageBox(text, title, platform::MessageKind::error);
        return 1;
    }
    describeFilesLeftOut(run->manifest, missing, sizeof missing);
    int status = reportArchive(*run, missing);
    cleanTemporaryArchives();
    return status;
}

// BenchMark's result file name of a day.
void resultName(char* name, const CalendarRecord& day) {
    benchmarkResultName(name, pathCapacity, getYear(day), getMonth(day), getDay(day));
}

void nameBenchmarkResults(BenchmarkResultNames* results, std::time_t now) {
    CalendarRecord today = localCalendar(now);
    resultName(results->benchmarkResultName, today);
    CalendarRecord tomorrow = today;
    setCalendarDay(&tomorrow, dayNumberOf(today) + 1);
    resultName(results->benchmarkNextDayResultName, tomorrow);
}

// The day count asked for or given; 0 when none could be read.
int readDayCount(int arguments, char** argv) {
    if (arguments == 1) return readDecimal(argv[1]);
    platform::consoleWrite("Informe a quantidade de dias (Entre 1 e 90): ");
    return readTypedDayCount(stdin);
}

// The period of the command line: a day count (typed or given), or two dates.
// False, after saying why and waiting for a key, when it cannot be collected.
bool choosePeriod(int arguments, char** argv, TimeSource now, CollectionPeriod* period) {
    CalendarRecord* start = &period->periodStart;
    CalendarRecord* end = &period->periodEnd;
    if (arguments == 6) {
        int typed[6];
        for (int i = 0; i < 6; ++i) typed[i] = readDecimal(argv[i + 1]);
        // Checked before the records take the values: a date no calendar can
        // hold would overflow their fields and walk without end.
        PeriodProblem problem =
            checkPeriod(typed[0], typed[1], typed[2], typed[3], typed[4], typed[5]);
        if (problem != PeriodProblem::none) {
            platform::consoleWrite(problem == PeriodProblem::reversed ? reversedPeriodLine
                                                                      : periodRangeLine);
            platform::pauseForKey();
            return false;
        }
        setDay(start, typed[0]);
        setMonth(start, typed[1]);
        setYear(start, typed[2]);
        setDay(end, typed[3]);
        setMonth(end, typed[4]);
        setYear(end, typed[5]);
    } else {
        int daysRequested = readDayCount(arguments, argv);
        if (daysRequested < 1 || daysRequested > 90) {
            platform::consoleWrite(
                "E obrigatorio fornecer uma quantidade valida de dias (Entre 1 e 90)\n");
            platform::pauseForKey();
            return false;
        }
        // Read after the prompt was answered, as the day may have changed meanwhile.
        std::time_t today = now();
        *start = localCalendar(today);
        *end = localCalendar(today);
        setCalendarDay(start, dayNumberOf(*end) - daysRequested + 1);
    }
    startOfDay(start);
    startOfDay(end);
    return true;
}

// The one-run lock, or a box that says why the run cannot go on. A run
// without a Desktop goes on, to say so where it always has.
bool takeRunLock(RunLock* lock) {
    char lockPath[pathCapacity];
    uint32_t error = 0;
    RunLockOutcome outcome = lock->acquire(lockPath, &error);
    if (outcome == RunLockOutcome::busy) {
        platform::messageBox(
            "Outra execu\xE7\xE3o do ZVZipLog est\xE1 em andamento neste Desktop ( \xC1rea de "
            "Trabalho ). Aguarde o fim dela e execute de novo.",
            title, platform::MessageKind::error);
        return false;
    }
    if (outcome == RunLockOutcome::noDrive) {
        char text[pathCapacity * 2];
        char desktop[pathCapacity];
        copyBounded(desktop, sizeof desktop, lockPath);
        desktop[nameAfterLastSeparator(desktop) - desktop - 1] = '\0';
        const char drive[] = {desktop[0], ':', '\0'};
        formatText(text, sizeof text,
                   "A unidade %s do Desktop ( \xC1rea de Trabalho ) n\xE3o existe neste "
                   "computador (erro %u): %s. Conecte o disco ou corrija a pasta do Desktop e "
                   "execute de novo.",
                   drive, error, desktop);
        platform::messageBox(text, title, platform::MessageKind::error);
        return false;
    }
    if (outcome == RunLockOutcome::blocked) {
        char text[pathCapacity * 2];
        formatText(text, sizeof text,
                   "N\xE3o foi possivel criar o arquivo de trava %s (erro %u). Se for uma pasta "
                   "ou um arquivo somente leitura, apague-o e execute de novo.",
                   lockPath, error);
        platform::messageBox(text, title, platform::MessageKind::error);
        return false;
    }
    return true;
}

// The run once the period is known: the manifest's period, the lock, the packing.
int packPeriod(PackerRun* run) {
    const CalendarRecord& start = run->period.periodStart;
    const CalendarRecord& end = run->period.periodEnd;
    char periodText[pathCapacity];
    std::snprintf(periodText, sizeof periodText, "[De: %2.2d/%2.2d/%4.4d Ate: %2.2d/%2.2d/%4.4d]",
                  getDay(start), getMonth(start), getYear(start), getDay(end), getMonth(end),
                  getYear(end));
    run->manifest.period(getDay(start), getMonth(start), getYear(start), getDay(end), getMonth(end),
                         getYear(end));

    // Taken before anything is written: a second run touches nothing. It is
    // held until the outcome box has been answered.
    RunLock lock;
    if (!takeRunLock(&lock)) return 1;
    return packAndReport(run, periodText);
}

}  // namespace

int readDayCountArgument(const char* argument) {
    return readDecimal(argument);
}

int readTypedDayCount(std::FILE* input) {
    DecimalReading reading;
    bool readingOn = true;
    // The whole line is consumed, whatever follows the number.
    for (int c = std::fgetc(input); c != EOF && c != '\n'; c = std::fgetc(input))
        if (readingOn) readingOn = reading.take(static_cast<char>(c));
    return reading.value();
}

void cleanTemporaryArchives() {
    char desktop[pathCapacity];
    if (!readDesktopPath(desktop)) return;
    char logName[pathCapacity];
    char dataName[pathCapacity];
    formatText(logName, pathCapacity, "%s\\Log.zip.tmp", desktop);
    formatText(dataName, pathCapacity, "%s\\Data.zip.tmp", desktop);
    for (int pass = 1;; ++pass) {
        bool logDeleted = platform::deleteFile(logName);
        bool dataDeleted = platform::deleteFile(dataName);
        if (!logDeleted && !dataDeleted) break;
        formatText(logName, pathCapacity, "%s\\Log.zip.tmp%d", desktop, pass);
        formatText(dataName, pathCapacity, "%s\\Data.zip.tmp%d", desktop, pass);
    }
}

int runZvZipLog(int argc, char** argv, TimeSource now, PackerRun* run) {
    int arguments = argc - 1;
    // Only the three documented forms; anything else would leave the period's
    // last day unset, so it is refused before anything starts.
    if (arguments != 0 && arguments != 1 && arguments != 6) {
        platform::consoleWriteError(usage);
        return 1;
    }

    *run = PackerRun{};
    run->now = now;
    run->manifest.begin(argc, argv, now);
    settingsInit("SOFTWARE\\ORVEL\\Zelvo Servidor", "Zelvo.ini");
    if (detectComponents(&run->found, &run->manifest) == 0) {
        platform::messageBox("N\xE3o foi encontrada nenhuma aplica\xE7\xE3o VRN/ORVEL instalada.",
                             title, platform::MessageKind::error);
        return 1;
    }
    computeDefaultPeriod(&run->period, now());
    nameBenchmarkResults(&run->results, now());

    platform::consoleWrite(banner);
    if (!choosePeriod(arguments, argv, now, &run->period)) return 1;
    return packPeriod(run);
}
