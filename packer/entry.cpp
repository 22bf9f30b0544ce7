#include "packer/entry.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "common/bounded.h"
#include "common/clock.h"
#include "common/formatter.h"
#include "packer/assembly.h"
#include "packer/calendar.h"
#include "packer/discovery.h"
#include "packer/launch.h"
#include "packer/manifest.h"
#include "packer/run_lock.h"
#include "platform/platform.h"
#include "settings/settings.h"

char benchmarkResultName[260];
char benchmarkNextDayResultName[260];
char failureMessage[260];

namespace {

constexpr unsigned textCapacity = 260;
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
    char first[textCapacity];
    uint32_t count = manifestOmissions(first, sizeof first);
    if (count == 0) return;
    char line[textCapacity * 2];
    formatText(line, sizeof line,
               "Atencao: %u arquivo(s) ou pasta(s) nao puderam ser copiados (veja %s). "
               "O primeiro: %s\n",
               count, manifestName, first);
    platform::consoleWrite(line);
}

// From the benchmark to the outcome box, while the run holds the Desktop.
int packAndReport(const char* periodText, char* successText, uint32_t components) {
    if (!launchBenchmark()) {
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

    bool packed = assemblePackages(components, serverDataDir, clientDataDir, tubrixDataDir);
    reportOmissions();
    if (!packed) {
        platform::messageBox(failureMessage, title, platform::MessageKind::error);
        return 1;
    }
    appendBounded(successText, textCapacity, archiveName + 1);
    appendBounded(successText, textCapacity,
                  ".zip\nEncontra-se no Desktop ( \xC1rea de Trabalho )");
    platform::messageBox(successText, title, platform::MessageKind::information);

    cleanTemporaryArchives();
    releasePeriod();
    return 0;
}

}  // namespace

void cleanTemporaryArchives() {
    char desktop[textCapacity];
    if (!readDesktopPath(desktop)) return;
    char logName[textCapacity];
    char dataName[textCapacity];
    formatText(logName, textCapacity, "%s\\Log.zip.tmp", desktop);
    formatText(dataName, textCapacity, "%s\\Data.zip.tmp", desktop);
    for (int pass = 1;; ++pass) {
        bool logDeleted = platform::deleteFile(logName);
        bool dataDeleted = platform::deleteFile(dataName);
        if (!logDeleted && !dataDeleted) break;
        formatText(logName, textCapacity, "%s\\Log.zip.tmp%d", desktop, pass);
        formatText(dataName, textCapacity, "%s\\Data.zip.tmp%d", desktop, pass);
    }
}

int runZvZipLog(int argc, char** argv) {
    int arguments = argc - 1;
    // Only the three documented forms; anything else would leave the period's
    // last day unset, so it is refused before anything starts.
    if (arguments != 0 && arguments != 1 && arguments != 6) {
        platform::consoleWriteError(usage);
        return 1;
    }

    manifestBegin(argc, argv);
    settingsInit("SOFTWARE\\ORVEL\\Zelvo Servidor", "Zelvo.ini");
    uint32_t components = detectComponents();
    if (components == 0) {
        platform::messageBox("N\xE3o foi encontrada nenhuma aplica\xE7\xE3o VRN/ORVEL instalada.",
                             title, platform::MessageKind::error);
        return 1;
    }

    computeDefaultPeriod();
    CalendarRecord today = localCalendar(currentTime());
    std::snprintf(benchmarkResultName, sizeof benchmarkResultName,
                  "Resultado_Benchmark_%2.2d%2.2d%2.2d.txt", getYear(today) % 100, getMonth(today),
                  getDay(today));
    CalendarRecord tomorrow = today;
    setCalendarDay(&tomorrow, dayNumberOf(today) + 1);
    std::snprintf(benchmarkNextDayResultName, sizeof benchmarkNextDayResultName,
                  "Resultado_Benchmark_%2.2d%2.2d%2.2d.txt", getYear(tomorrow) % 100,
                  getMonth(tomorrow), getDay(tomorrow));
    serverPackageName[0] = '\0';
    clientPackageName[0] = '\0';
    char successText[textCapacity];
    copyBounded(successText, textCapacity, "O Arquivo:\n");

    platform::consoleWrite(banner);

    int daysRequested = 0;
    bool daysGiven = false;
    if (arguments == 0) {
        platform::consoleWrite("Informe a quantidade de dias (Entre 1 e 90): ");
        if (std::scanf("%d", &daysRequested) != 1) daysRequested = 0;
        daysGiven = true;
    } else if (arguments == 1) {
        daysRequested = readDecimal(argv[1]);
        daysGiven = true;
    } else {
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
            return 1;
        }
        setDay(periodStart, typed[0]);
        setMonth(periodStart, typed[1]);
        setYear(periodStart, typed[2]);
        setDay(periodEnd, typed[3]);
        setMonth(periodEnd, typed[4]);
        setYear(periodEnd, typed[5]);
    }

    if (daysGiven) {
        if (daysRequested < 1 || daysRequested > 90) {
            platform::consoleWrite(
                "E obrigatorio fornecer uma quantidade valida de dias (Entre 1 e 90)\n");
            platform::pauseForKey();
            return 1;
        }
        std::time_t now = currentTime();
        *periodStart = localCalendar(now);
        *periodEnd = localCalendar(now);
        setCalendarDay(periodStart, dayNumberOf(*periodEnd) - daysRequested + 1);
    }
    startOfDay(periodStart);
    startOfDay(periodEnd);

    char periodText[textCapacity];
    std::snprintf(periodText, sizeof periodText, "[De: %2.2d/%2.2d/%4.4d Ate: %2.2d/%2.2d/%4.4d]",
                  getDay(*periodStart), getMonth(*periodStart), getYear(*periodStart),
                  getDay(*periodEnd), getMonth(*periodEnd), getYear(*periodEnd));

    manifestPeriod(getDay(*periodStart), getMonth(*periodStart), getYear(*periodStart),
                   getDay(*periodEnd), getMonth(*periodEnd), getYear(*periodEnd));

    // Taken before anything is written: a second run touches nothing.
    if (acquireRunLock() == RunLock::busy) {
        platform::messageBox(
            "Outra execu\xE7\xE3o do ZVZipLog est\xE1 em andamento neste Desktop ( \xC1rea de "
            "Trabalho ). Aguarde o fim dela e execute de novo.",
            title, platform::MessageKind::error);
        return 1;
    }
    int status = packAndReport(periodText, successText, components);
    releaseRunLock();
    return status;
}
