/*
 * Warns when the product's files are dated more than a day ahead of the machine. The latest day in
 * a log's name is tried first, the newest write time only if that raises nothing; whichever does
 * supplies the date and file shown. The finding then goes to the console, the manifest and the
 * final box's text.
 */
#include "packer/clock_check.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "common/bounded.h"
#include "packer/calendar.h"
#include "platform/platform.h"

namespace {

constexpr int64_t oneDay = 24 * 60 * 60;

// Packs the date as one decimal number, so later days compare greater: 5 March 2024 gives
// 20240305.
uint32_t dateOf(const CalendarRecord& day) {
    return static_cast<uint32_t>(getYear(day) * 10000 + getMonth(day) * 100 + getDay(day));
}

void dayText(uint32_t date, char* text, size_t size) {
    std::snprintf(text, size, "%02u/%02u/%04u", date % 100, date / 100 % 100, date / 10000);
}

}  // namespace

void checkClock(PackerRun* run, const CopyTotal& total) {
    const std::time_t now = run->now();
    const CalendarRecord today = localCalendar(now);
    std::string file;
    uint32_t seen = 0;
    // A name carries only a day: with today the 10th, a log named for the 11th raises nothing, one
    // for the 12th does.
    if (total.latestNamed > dateOf(localCalendar(now + oneDay))) {
        seen = total.latestNamed;
        file = total.latestNamedFile;
    } else if (total.newestWrite > now + oneDay) {
        seen = dateOf(localCalendar(static_cast<std::time_t>(total.newestWrite)));
        file = total.newestWritten;
    } else {
        return;
    }
    char machine[16];
    char files[16];
    dayText(dateOf(today), machine, sizeof machine);
    dayText(seen, files, sizeof files);
    char text[pathCapacity * 2];
    std::snprintf(text, sizeof text,
                  "Atencao: o relogio do computador parece errado: ele marca %s, mas ha arquivos "
                  "do Zelvo de %s (%s). Verifique a data e a hora do Windows.\n",
                  machine, files, file.c_str());
    platform::consoleWrite(text);
    std::snprintf(text, sizeof text,
                  "o computador marca %s %02d:%02d:%02d; arquivo do Zelvo de %s: %s", machine,
                  today.tm_hour, today.tm_min, today.tm_sec, files, file.c_str());
    run->manifest.clock(text);
    // Accents are single bytes here, and this text leaves out the file's name.
    std::snprintf(run->clockWarning, sizeof run->clockWarning,
                  "\nO rel\xF3gio do computador parece errado: ele marca %s, mas h\xE1 arquivos "
                  "do Zelvo de %s. Verifique a data e a hora do Windows.",
                  machine, files);
}
