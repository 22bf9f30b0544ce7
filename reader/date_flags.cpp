/*
 * Turns the dates gathered in a BundleSummary into flags, and names lists of days as text.
 * addDateFlags appends to summary.flags, first the records outside the period, then the clock. The
 * period, transaction counts and component logs must be filled in before it runs. The clock is
 * judged against the run's day, so without one those flags are left out. The day lists rely on
 * perDay having one element per day, counted from the period's first.
 */
#include "reader/date_flags.h"

namespace {

using std::to_string;

void flag(BundleSummary& summary, const char* about, const std::string& text) {
    summary.flags.push_back({FlagWeight::flag, about, text});
}

// History files travel whole, whatever the period: records before it are a
// shop's past. Records after it, or none in it, say the clock or the period
// is wrong.
void addOutsideFlag(BundleSummary& summary) {
    const TransactionCounts& counts = summary.transactions;
    if (!summary.period.known || counts.outsidePeriod == 0) return;
    // Older records pass in silence as long as the period has some of its own: 4 before and 5
    // inside give no flag, 7 before and 0 inside give one.
    if (counts.afterPeriod == 0 && counts.inPeriod != 0) return;
    std::string text = to_string(counts.outsidePeriod) + " registro(s) fora do per\xEDodo (" +
                       readerDayText(summary.period.first) + " - " +
                       readerDayText(summary.period.last) + "): ";
    // datedDays spans the dated records, so its first day is the oldest one before the period, and
    // its last, further down, the newest one after it.
    if (counts.beforePeriod)
        text += to_string(counts.beforePeriod) + " antes dele (o mais antigo de " +
                readerDayText(counts.datedDays.first) + ")";
    if (counts.beforePeriod && counts.afterPeriod) text += ", ";
    if (counts.afterPeriod)
        text += to_string(counts.afterPeriod) + " depois dele (o mais recente de " +
                readerDayText(counts.datedDays.last) + ")";
    if (counts.inPeriod == 0) text += "; nenhum no per\xEDodo";
    flag(summary, "hist\xF3rico", text);
}

std::string afterRunText(int64_t day, int64_t runDay) {
    return readerDayText(day) + ", depois da data da execu\xE7\xE3o (" + readerDayText(runDay) +
           ")";
}

void addClockFlags(BundleSummary& summary) {
    int64_t runDay = 0;
    if (!runDayOf(summary.run, &runDay)) return;
    const ReaderPeriod& records = summary.transactions.datedDays;
    // Strictly later: a record dated on the run's own day is normal.
    if (records.known && records.last > runDay)
        flag(summary, "rel\xF3gio",
             "o registro mais recente do hist\xF3rico \xE9 de " +
                 afterRunText(records.last, runDay));
    // Finds the component with the latest log, so at most one flag is raised for logs however many
    // components are ahead. On a tie the first component stays. newest remains null when no
    // component has dated logs.
    const ComponentLogs* newest = nullptr;
    for (const ComponentLogs& component : summary.logs)
        if (component.datedDays.known &&
            (!newest || component.datedDays.last > newest->datedDays.last))
            newest = &component;
    if (newest && newest->datedDays.last > runDay)
        flag(summary, "rel\xF3gio",
             "o log mais recente (" + newest->newestEntry + ") \xE9 de " +
                 afterRunText(newest->datedDays.last, runDay));
}

}  // namespace

// Expects increasing days without repeats, since a run grows only while the next day is exactly
// one more. For 12, 16, 17 and 18 the first run is 12 alone; the second starts at index 1 and ends
// at 3, giving "16 a 18".
std::string daysText(const std::vector<int64_t>& days) {
    std::string text;
    size_t runs = 0, at = 0;
    for (; at < days.size() && runs < dayRunsShown; ++runs) {
        size_t end = at;
        while (end + 1 < days.size() && days[end + 1] == days[end] + 1) ++end;
        text += (runs ? ", " : "") + readerDayText(days[at]);
        if (end > at) text += " a " + readerDayText(days[end]);
        at = end + 1;
    }
    // Reached with days left over only when dayRunsShown runs were written. The number counts the
    // remaining days, not runs.
    if (at < days.size()) text += " e mais " + to_string(days.size() - at) + " dia(s)";
    return text;
}

std::vector<int64_t> daysWithoutRecords(const BundleSummary& summary) {
    std::vector<int64_t> days;
    const auto& perDay = summary.transactions.perDay;
    for (size_t at = 0; at < perDay.size(); ++at) {
        // A day's records are spread over several counters; the day is empty only when their sum
        // is zero.
        uint64_t records = 0;
        for (uint64_t each : perDay[at]) records += each;
        if (records == 0) days.push_back(summary.period.first + static_cast<int64_t>(at));
    }
    return days;
}

std::vector<int64_t> daysWithoutLogs(const ComponentLogs& component, const ReaderPeriod& period) {
    std::vector<int64_t> days;
    for (size_t at = 0; at < component.perDay.size(); ++at)
        if (component.perDay[at].files == 0)
            days.push_back(period.first + static_cast<int64_t>(at));
    return days;
}

// The start row is tried first. A row that parses but names no real day, such as 31/02, is passed
// over like one that does not parse. day is left untouched when the result is false.
bool runDayOf(const RunFacts& run, int64_t* day) {
    for (const std::string* text : {&run.start, &run.end}) {
        ManifestDate date;
        if (!manifestDateOf(*text, &date) || !isReaderDay(date.year, date.month, date.day))
            continue;
        *day = readerDayNumber({date.year, date.month, date.day});
        return true;
    }
    return false;
}

void addDateFlags(BundleSummary& summary) {
    addOutsideFlag(summary);
    addClockFlags(summary);
}
