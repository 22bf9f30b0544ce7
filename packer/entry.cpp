#include "packer/entry.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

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
// digits), with values beyond int kept at its limits instead of undefined.
int readDecimal(const char* text) {
    long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

void startOfDay(CalendarRecord* record) {
    record->tm_hour = 0;
    record->tm_min = 0;
    record->tm_sec = 0;
    record->tm_isdst = -1;
}

// The console's closing line when files were left out; the manifest lists them all.
void reportOmissions() {
    char first[pathCapacity];
    uint32_t count = manifestOmissions(first, sizeof first);
    if (count == 0) return;
    char line[pathCapacity * 2];
    formatText(line, sizeof line,
               "Atencao: %u arquivo(s) ou pasta(s) nao puderam ser copiados (veja %s). "
               "O primeiro: %s\n",
               count, manifestName, first);
    platform::consoleWrite(line);
}

// The console's closing line when card numbers were masked in the copies.
void reportMasking() {
    uint32_t files = 0;
    uint64_t cards = manifestMaskedCards(&files);
    if (cards == 0) return;
    char line[160];
    // snprintf: the packer's own formatter reads no 64-bit values.
    std::snprintf(line, sizeof line,
                  "%llu n\xFAmero(s) de cart\xE3o mascarado(s) em %u arquivo(s)\n",
                  static_cast<unsigned long long>(cards), files);
    platform::consoleWrite(line);
}

// From the benchmark to the outcome box, while the run holds the Desktop.
int packAndReport(PackerRun* run, const char* periodText) {
    if (!launchBenchmark(run->results)) {
        // Without its batch file the benchmark cannot start; say so rather than
        // end without a word.
        platform::messageBox(
            "N\xE3o foi possivel criar o arquivo tempor\xE1rio do BenchMark na pasta atual.", title,
            platform::MessageKind::error);
        return 1;
    }

    platform::consoleWrite("Compactando logs do Zelvo \nPeriodo: ");
    platform::consoleWrite(periodText);
    platform::consoleWrite(" - (aguarde...)\n");

    bool packed = assemblePackages(run);
    reportOmissions();
    reportMasking();
    if (!packed) {
        platform::messageBox(run->failureMessage, title, platform::MessageKind::error);
        return 1;
    }
    char successText[pathCapacity];
    copyBounded(successText, pathCapacity, "O Arquivo:\n");
    appendBounded(successText, pathCapacity, run->archive.archiveName);
    appendBounded(successText, pathCapacity,
                  ".zip\nEncontra-se no Desktop ( \xC1rea de Trabalho )");
    platform::messageBox(successText, title, platform::MessageKind::information);

    cleanTemporaryArchives();
    return 0;
}

// BenchMark's result file name of a day.
void resultName(char* name, const CalendarRecord& day) {
    std::snprintf(name, pathCapacity, "Resultado_Benchmark_%2.2d%2.2d%2.2d.txt",
                  getYear(day) % 100, getMonth(day), getDay(day));
}

void nameBenchmarkResults(BenchmarkResultNames* results) {
    CalendarRecord today = localCalendar(currentTime());
    resultName(results->benchmarkResultName, today);
    CalendarRecord tomorrow = today;
    setCalendarDay(&tomorrow, dayNumberOf(today) + 1);
    resultName(results->benchmarkNextDayResultName, tomorrow);
}

// The day count asked for or given; 0 when none could be read.
int readDayCount(int arguments, char** argv) {
    if (arguments == 1) return readDecimal(argv[1]);
    int daysRequested = 0;
    platform::consoleWrite("Informe a quantidade de dias (Entre 1 e 90): ");
    if (std::scanf("%d", &daysRequested) != 1) daysRequested = 0;
    return daysRequested;
}

// The period of the command line: a day count (typed or given), or two dates.
// False, after saying why and waiting for a key, when it cannot be collected.
bool choosePeriod(int arguments, char** argv, CollectionPeriod* period) {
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
        std::time_t now = currentTime();
        *start = localCalendar(now);
        *end = localCalendar(now);
        setCalendarDay(start, dayNumberOf(*end) - daysRequested + 1);
    }
    startOfDay(start);
    startOfDay(end);
    return true;
}

// The one-run lock, or a box that says why the run cannot go on. A run
// without a Desktop goes on, to say so where it always has.
bool takeRunLock() {
    char lockPath[pathCapacity];
    uint32_t error = 0;
    RunLock lock = acquireRunLock(lockPath, &error);
    if (lock == RunLock::busy) {
        platform::messageBox(
            "Outra execu\xE7\xE3o do ZVZipLog est\xE1 em andamento neste Desktop ( \xC1rea de "
            "Trabalho ). Aguarde o fim dela e execute de novo.",
            title, platform::MessageKind::error);
        return false;
    }
    if (lock == RunLock::blocked) {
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
    manifestPeriod(getDay(start), getMonth(start), getYear(start), getDay(end), getMonth(end),
                   getYear(end));

    // Taken before anything is written: a second run touches nothing.
    if (!takeRunLock()) return 1;
    int status = packAndReport(run, periodText);
    releaseRunLock();
    return status;
}

}  // namespace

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

int runZvZipLog(int argc, char** argv, PackerRun* run) {
    int arguments = argc - 1;
    // Only the three documented forms; anything else would leave the period's
    // last day unset, so it is refused before anything starts.
    if (arguments != 0 && arguments != 1 && arguments != 6) {
        platform::consoleWriteError(usage);
        return 1;
    }

    *run = PackerRun{};
    manifestBegin(argc, argv);
    settingsInit("SOFTWARE\\ORVEL\\Zelvo Servidor", "Zelvo.ini");
    if (detectComponents(&run->found) == 0) {
        platform::messageBox("N\xE3o foi encontrada nenhuma aplica\xE7\xE3o VRN/ORVEL instalada.",
                             title, platform::MessageKind::error);
        return 1;
    }
    computeDefaultPeriod(&run->period);
    nameBenchmarkResults(&run->results);

    platform::consoleWrite(banner);
    if (!choosePeriod(arguments, argv, &run->period)) return 1;
    return packPeriod(run);
}
