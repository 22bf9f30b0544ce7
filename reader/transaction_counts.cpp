/*
 * Walks history files and turns each record into counter increments and, when a sink is given,
 * into one TransactionFacts handed to it. countTransactions passes the verification's extracted
 * files one by one to countHistoryFile, sharing one reader and one set of counters. The walk calls
 * countRecord back, which reads the current record's tags through the same reader. With a known
 * period, a record that is undated or outside it reaches only the first few counters.
 */
#include "reader/transaction_counts.h"

#include <memory>

#include "history/history_export.h"

namespace {

// Limits the descriptions kept, not the count: damagedFiles goes on rising after the fifth.
constexpr size_t damagedShown = 5;

struct Walk {
    HistoryReader& reader;
    const ReaderPeriod& period;
    TransactionCounts& counts;
    const std::string& entry;
    const TransactionSink* sink;
};

// The record's day number and time of day, from tag 69 as the export reads it.
bool recordTime(HistoryReader& reader, int64_t* day, int* hour, int32_t* secondOfDay) {
    // The outputs are written only on success. Years count from 1900, so 124 is 2024, and an hour
    // above 23 is refused because it later indexes perHour. 13:05:09 gives second 47109.
    HistoryDateTime when{};
    if (readDateTime(reader, 69, &when) != historyOk) return false;
    const int year = 1900 + when.years;
    if (!isReaderDay(year, when.month, when.day) || when.hour > 23) return false;
    *day = readerDayNumber({year, when.month, when.day});
    *hour = when.hour;
    *secondOfDay = when.hour * 3600 + when.minute * 60 + when.second;
    return true;
}

// Tag 4's amount in cents: one to twelve digits, or -1.
int64_t recordAmount(HistoryReader& reader) {
    char text[16];
    if (readText(reader, 4, text, sizeof text) != historyOk || text[0] == '\0') return -1;
    int64_t cents = 0;
    for (const char* c = text; *c; ++c) {
        // The index test refuses a thirteenth digit, so the sum stays far inside int64_t.
        // "000000001250" gives 1250.
        if (*c < '0' || *c > '9' || c - text >= 12) return -1;
        cents = cents * 10 + (*c - '0');
    }
    return cents;
}

void tellSink(Walk& walk, const uint8_t* header, unsigned terminal, TransactionFacts facts) {
    // The amount and the sequence are read only past this point, so a count without a sink skips
    // that work.
    if (!walk.sink || !walk.sink->record) return;
    facts.entry = &walk.entry;
    facts.terminal = terminal;
    facts.network = historyNetworkIndex(header);
    facts.status = historyStatusCode(header);
    facts.amountCents = recordAmount(walk.reader);
    uint32_t sequence = 0;
    if (readNumber(walk.reader, 8, &sequence) == historyOk) facts.sequence = sequence;
    walk.sink->record(walk.sink->context, facts);
}

void countRecord(void* context, const uint8_t* header, unsigned terminal) {
    Walk& walk = *static_cast<Walk*>(context);
    TransactionCounts& counts = walk.counts;
    ++counts.records;
    TransactionFacts facts;
    int64_t day = 0;
    // Stays -1 for an undated record, which is still counted when the period is unknown but must
    // not touch perHour.
    int hour = -1;
    const bool dated = recordTime(walk.reader, &day, &hour, &facts.secondOfDay);
    facts.dated = dated;
    facts.day = day;
    if (!dated) ++counts.undated;
    // Done before the period is looked at, so the range also covers records outside it.
    if (dated) widenDays(&counts.datedDays, day);
    if (walk.period.known) {
        // Records about to be left out are told here, still marked notCounted; the others are told
        // once, further down.
        if (!dated || !walk.period.holds(day)) tellSink(walk, header, terminal, facts);
        if (!dated) return;
        if (!walk.period.holds(day)) {
            ++counts.outsidePeriod;
            ++(day < walk.period.first ? counts.beforePeriod : counts.afterPeriod);
            return;
        }
        ++counts.inPeriod;
    }
    facts.counting = RecordCounting::counted;
    tellSink(walk, header, terminal, facts);
    const uint8_t status = historyStatusCode(header);
    const int statusKind = statusClass(status);
    ++counts.counted;
    ++counts.perClass[statusKind];
    ++counts.perStatus[status];
    ++counts.perNetwork[historyNetworkIndex(header)];
    if (hour >= 0) ++counts.perHour[hour];
    // With a known period only dated records inside it get here, so the difference is a valid
    // index: first day 20000 and day 20003 give perDay[3].
    if (walk.period.known)
        ++counts.perDay[static_cast<size_t>(day - walk.period.first)][statusKind];
}

}  // namespace

unsigned historyTerminalOf(const std::string& entry) {
    const size_t slash = entry.find_last_of('/');
    const std::string name = slash == std::string::npos ? entry : entry.substr(slash + 1);
    unsigned terminal = 0;
    // Starts after the five characters of "term_" without checking them: "term_07.hst" gives 7,
    // and a name with no digit there gives 0.
    for (size_t at = 5; at < name.size() && name[at] >= '0' && name[at] <= '9'; ++at)
        terminal = terminal * 10 + static_cast<unsigned>(name[at] - '0');
    return terminal;
}

void countHistoryFile(const char* path, const std::string& entry, unsigned terminal,
                      const ReaderPeriod& period, HistoryReader& reader, TransactionCounts* counts,
                      const TransactionSink* sink) {
    if (period.known && counts->perDay.size() != period.days())
        counts->perDay.resize(period.days());
    platform::UniqueFile file(platform::createFile(path, platform::genericRead, platform::shareRead,
                                                   platform::openExisting, 0));
    // Counted before the open is tested, so a file that cannot be opened is in both files and
    // damagedFiles.
    ++counts->files;
    if (!file) {
        ++counts->damagedFiles;
        if (counts->damaged.size() < damagedShown)
            counts->damaged.push_back(entry +
                                      ": n\xE3o p\xF4"
                                      "de ser aberto");
        return;
    }
    Walk walk{reader, period, *counts, entry, sink};
    const HistoryWalkOutcome outcome =
        walkHistoryFile(reader, file.get(), terminal, countRecord, &walk);
    // Records met before the damage stay in the counters.
    if (!outcome.damaged) return;
    ++counts->damagedFiles;
    if (counts->damaged.size() < damagedShown)
        counts->damaged.push_back(entry + ": " + outcome.why);
}

TransactionCounts countTransactions(const Bundle& bundle, const Verification& verification,
                                    const ReaderPeriod& period, const TransactionSink* sink) {
    TransactionCounts counts;
    if (period.known) counts.perDay.resize(period.days());
    // The reader holds a record of up to 16 KB: on the heap, not the stack.
    auto reader = std::make_unique<HistoryReader>();
    for (const ExtractedHistory& history : verification.histories) {
        // A stop returns the counts so far, and nothing in them says so: the caller has to ask
        // stopRequested itself.
        if (platform::stopRequested()) break;
        if (history.entry >= bundle.names.size()) continue;
        const std::string& entry = bundle.names[history.entry];
        countHistoryFile(history.path.c_str(), entry, historyTerminalOf(entry), period, *reader,
                         &counts, sink);
    }
    return counts;
}
