/*
 * Sorts the log entries named by the manifest into day counts for the component whose folder holds
 * them. countLogs first collects the components, since a log can be matched only once the folder
 * prefixes are known, and then goes over the file rows. A log's day comes from its name or else
 * its last write, and picks one slot of perDay, or outside when the period does not hold it; total
 * receives the log as well. Silent days are counted last, when the slots are final.
 */
#include "reader/log_counts.h"

namespace {

// A range that runs past the end gives false, so logDayFromName can ask for a digit after the
// name's last character.
bool digitsAt(const std::string& text, size_t at, size_t count) {
    if (at + count > text.size()) return false;
    for (size_t i = at; i < at + count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// The caller has already checked with digitsAt that these characters are digits.
int numberAt(const std::string& text, size_t at, size_t count) {
    int value = 0;
    for (size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

bool dayOf(int year, int month, int day, int64_t* number) {
    if (!isReaderDay(year, month, day)) return false;
    *number = readerDayNumber({year, month, day});
    return true;
}

std::string logPrefixOf(const ComponentLogs& component) {
    if (component.kind != "Tubrix") return component.package + "/Log/";
    // The tunnel's logs lie in the server's package, or in a package of their own.
    return component.package == "Log_Tubrix" ? "Log_Tubrix/" : component.package + "/Log_Tubrix/";
}

bool lastWriteDay(const ManifestRecord& record, int64_t* day) {
    ManifestDate date;
    return manifestDateOf(record.date, &date) && dayOf(date.year, date.month, date.day, day);
}

std::vector<ComponentLogs> componentsOf(const std::vector<ManifestRecord>& records,
                                        const ReaderPeriod& period) {
    std::vector<ComponentLogs> components;
    for (const ManifestRecord& record : records) {
        // Rows past the limit are skipped, so the search for a known component below stays short.
        if (record.kind != ManifestKind::component || components.size() >= logComponentsMost)
            continue;
        bool known = false;
        for (const ComponentLogs& each : components)
            known = known || (each.kind == record.detail && each.package == record.entry);
        if (known) continue;
        ComponentLogs component;
        component.kind = record.detail;
        component.package = record.entry;
        component.perDay.resize(period.days());
        components.push_back(std::move(component));
    }
    return components;
}

// Whether the verification failed a log's entry.
enum class LogVerified { whole, failed };

void addToDay(LogDay& day, uint64_t size, LogVerified verified) {
    ++day.files;
    day.bytes += size;
    if (verified == LogVerified::whole) return;
    ++day.failedFiles;
    day.failedBytes += size;
}

// The clock's witnesses: the day a log's name carries and the day it was
// last written, each.
void noteDay(ComponentLogs& component, const std::string& entry, int64_t day) {
    // Compared before widenDays moves the end of the range. On an equal day the entry noted
    // earlier stays.
    const bool newest = !component.datedDays.known || day > component.datedDays.last;
    widenDays(&component.datedDays, day);
    if (newest) component.newestEntry = entry;
}

void addLog(ComponentLogs& component, const ManifestRecord& record, const ReaderPeriod& period,
            LogVerified verified) {
    uint64_t size = 0;
    manifestNumberOf(record.size, &size);
    // Without a slash, npos + 1 wraps to 0 and the whole entry is taken as the name.
    const size_t slash = record.entry.find_last_of('/');
    int64_t named = 0, written = 0;
    const bool hasName = logDayFromName(record.entry.substr(slash + 1), &named);
    const bool hasWrite = lastWriteDay(record, &written);
    if (hasName) noteDay(component, record.entry, named);
    if (hasWrite) noteDay(component, record.entry, written);
    const int64_t day = hasName ? named : written;
    const bool dated = hasName || hasWrite;
    // period.holds keeps the index inside perDay, which was sized from the same period: with first
    // at 100, day 103 goes to perDay[3].
    addToDay(dated && period.holds(day) ? component.perDay[static_cast<size_t>(day - period.first)]
                                        : component.outside,
             size, verified);
    addToDay(component.total, size, verified);
}

}  // namespace

// A name of the first form with an impossible date returns false at once; the second form is not
// tried.
bool logDayFromName(const std::string& name, int64_t* day) {
    // The client's "YYYYMMDD.F00".
    if (name.size() == 12 && digitsAt(name, 0, 8) && name.compare(8, 4, ".F00") == 0)
        return dayOf(numberAt(name, 0, 4), numberAt(name, 4, 2), numberAt(name, 6, 2), day);
    // "*_YYMMDD*": the first "_" followed by six digits that are not more.
    for (size_t at = name.find('_'); at != std::string::npos; at = name.find('_', at + 1)) {
        // In "srv_1234567_240315.log" the first group has a seventh digit and is passed over; the
        // second gives 2024-03-15.
        if (!digitsAt(name, at + 1, 6) || digitsAt(name, at + 7, 1)) continue;
        // This group decides even when it is no real date; addLog then falls back on the last
        // write.
        return dayOf(2000 + numberAt(name, at + 1, 2), numberAt(name, at + 3, 2),
                     numberAt(name, at + 5, 2), day);
    }
    return false;
}

std::vector<ComponentLogs> countLogs(const std::vector<ManifestRecord>& records,
                                     const ReaderPeriod& period,
                                     const std::unordered_set<std::string>& failed) {
    std::vector<ComponentLogs> components = componentsOf(records, period);
    std::vector<std::string> prefixes;
    for (const ComponentLogs& component : components) prefixes.push_back(logPrefixOf(component));
    for (const ManifestRecord& record : records) {
        // empty() comes first because back() needs a character. A trailing slash marks a folder,
        // which is no log.
        if (record.kind != ManifestKind::file || record.entry.empty() || record.entry.back() == '/')
            continue;
        for (size_t at = 0; at < components.size(); ++at) {
            if (record.entry.compare(0, prefixes[at].size(), prefixes[at]) != 0) continue;
            addLog(components[at], record, period,
                   failed.count(record.entry) ? LogVerified::failed : LogVerified::whole);
            break;
        }
    }
    for (ComponentLogs& component : components) {
        // A component without logs keeps silentDays at 0. With logs on 3 days of a 5-day period it
        // gets 2.
        if (component.total.files == 0) continue;
        for (const LogDay& day : component.perDay)
            if (day.files == 0) ++component.silentDays;
    }
    return components;
}
