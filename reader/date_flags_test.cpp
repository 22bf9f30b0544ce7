/*
 * Checks the wording of day lists, the flags for records outside the period and for the clock, and
 * how failed logs are counted. Most tests fill a BundleSummary by hand around one run, on
 * 16/11/2016, and compare the flag texts whole and in order. The last one starts further back,
 * from manifest records and verification lines, and follows them through summarizeBundle to the
 * report page's HTML.
 */
#include "reader/date_flags.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/report_page.h"

namespace {

using testing::HasSubstr;

// The arguments come in the order day, month, as the expected texts read, while ReaderDay takes
// year, month, day.
int64_t dayOf(int day, int month) {
    return readerDayNumber({2016, month, day});
}

TEST(DateFlags, DaysAreNamedInRunsOfConsecutiveDays) {
    struct Case {
        std::vector<int64_t> days;
        const char* text;
    };
    // Odd days only, so no two are consecutive and each is its own run. With dayRunsShown at 8 the
    // loop goes from 1 to 17 and gives nine runs: eight are named and one day is left to count. A
    // larger dayRunsShown changes the expected text, and past 14 the days run beyond November.
    std::vector<int64_t> scattered;
    for (int day = 1; day <= 2 * static_cast<int>(dayRunsShown) + 1; day += 2)
        scattered.push_back(dayOf(day, 11));
    // The third case crosses a month's end: 30/11 and 01/12 are neighbours because day numbers are
    // compared, not days of the month.
    const Case cases[] = {
        {{}, ""},
        {{dayOf(14, 11)}, "14/11/2016"},
        {{dayOf(30, 11), dayOf(1, 12), dayOf(2, 12)}, "30/11/2016 a 02/12/2016"},
        {{dayOf(12, 11), dayOf(16, 11), dayOf(17, 11), dayOf(18, 11)},
         "12/11/2016, 16/11/2016 a 18/11/2016"},
        {scattered,
         "01/11/2016, 03/11/2016, 05/11/2016, 07/11/2016, 09/11/2016, 11/11/2016, 13/11/2016, "
         "15/11/2016 e mais 1 dia(s)"},
    };
    for (const Case& c : cases) EXPECT_EQ(daysText(c.days), c.text);
}

// A run on 16/11/2016 that collected 14 to 16/11.
BundleSummary runOn16th() {
    BundleSummary summary;
    summary.hasManifest = true;
    summary.run.start = "16/11/2016 18:00:00";
    summary.run.period = "14/11/2016 - 16/11/2016";
    // The flags look at summary.period, not at the row's text, so the row has to be parsed here;
    // with the period unknown, addOutsideFlag returns at once.
    readerPeriodOf(summary.run.period, &summary.period);
    return summary;
}

// Takes the summary by value, so the flags are added to a copy and the caller's stays as it was.
// The weight is checked here for every case that goes through.
std::vector<std::string> dateFlagTexts(BundleSummary summary) {
    addDateFlags(summary);
    std::vector<std::string> texts;
    for (const SummaryFlag& flag : summary.flags) {
        EXPECT_EQ(flag.weight, FlagWeight::flag);
        texts.push_back(flag.about + ": " + flag.text);
    }
    return texts;
}

TEST(DateFlags, RecordsOutsideThePeriodAndAClockBehindTheLogsOrRecords) {
    struct Case {
        const char* what;
        uint64_t before, inside, after;
        int64_t oldest, newest;
        int64_t newestLog;  // 0: no log
        // The expected flags in the order they are added: history first, then the clock.
        std::vector<std::string> flags;
    };
    const std::string outside = "hist\xF3rico: ";
    // The first case sets the limit: its newest record and newest log both date from 16/11, the
    // run's own day, and raise nothing. In the fourth, the record of 20/11 raises two flags, one
    // for being past the period and one for being past the run. In the fifth the records are in
    // order and the log of 17/11 alone raises the flag.
    const Case cases[] = {
        {"all in the period", 0, 5, 0, dayOf(14, 11), dayOf(16, 11), dayOf(16, 11), {}},
        // History files travel whole: a shop's older records are no flag.
        {"some before it", 4, 5, 0, dayOf(2, 1), dayOf(16, 11), 0, {}},
        {"all before it",
         7,
         0,
         0,
         dayOf(2, 1),
         dayOf(13, 11),
         0,
         {outside + "7 registro(s) fora do per\xEDodo (14/11/2016 - 16/11/2016): 7 antes dele (o "
                    "mais antigo de 02/01/2016); nenhum no per\xEDodo"}},
        {"some after the run's day",
         1,
         3,
         2,
         dayOf(1, 11),
         dayOf(20, 11),
         0,
         {outside + "3 registro(s) fora do per\xEDodo (14/11/2016 - 16/11/2016): 1 antes dele (o "
                    "mais antigo de 01/11/2016), 2 depois dele (o mais recente de 20/11/2016)",
          "rel\xF3gio: o registro mais recente do hist\xF3rico \xE9 de 20/11/2016, depois da data "
          "da execu\xE7\xE3o (16/11/2016)"}},
        {"a log written after the run's day",
         0,
         5,
         0,
         dayOf(14, 11),
         dayOf(15, 11),
         dayOf(17, 11),
         {"rel\xF3gio: o log mais recente (log_ZVSERV_12/Log/Tubrix.log) \xE9 de 17/11/2016, "
          "depois da data da execu\xE7\xE3o (16/11/2016)"}},
    };
    for (const Case& c : cases) {
        BundleSummary summary = runOn16th();
        TransactionCounts& counts = summary.transactions;
        counts.beforePeriod = c.before;
        counts.afterPeriod = c.after;
        // The total is kept equal to its two parts, because the flag's text prints all three: 3
        // outside, 1 before and 2 after.
        counts.outsidePeriod = c.before + c.after;
        counts.inPeriod = c.inside;
        counts.datedDays = ReaderPeriod{true, c.oldest, c.newest};
        // Zero can stand for "no log" because day number 0 is 1 January 1970, and dayOf gives days
        // of 2016.
        if (c.newestLog) {
            ComponentLogs logs;
            // Only the last day bears on the clock flag; the first just has to come before it.
            logs.datedDays = ReaderPeriod{true, dayOf(1, 11), c.newestLog};
            logs.newestEntry = "log_ZVSERV_12/Log/Tubrix.log";
            summary.logs.push_back(logs);
        }
        EXPECT_EQ(dateFlagTexts(summary), c.flags) << c.what;
    }
}

TEST(DateFlags, WithoutTheRunsDayTheClockIsNotJudged) {
    BundleSummary summary = runOn16th();
    summary.run.start = "";
    summary.run.end = "amanh\xE3";
    // The newest record is more than a month past the usual run day, so it would raise the clock
    // flag if a day could be read. The counts stay at zero, which keeps the history flag out of
    // the result.
    summary.transactions.datedDays = ReaderPeriod{true, dayOf(14, 11), dayOf(20, 12)};
    EXPECT_TRUE(dateFlagTexts(summary).empty());
    int64_t day = 0;
    // The end row now gives a day while the start row still does not, which shows the fallback
    // from one to the other.
    summary.run.end = "17/11/2016 09:30:00";
    ASSERT_TRUE(runDayOf(summary.run, &day));
    EXPECT_EQ(day, dayOf(17, 11));
}

ManifestRecord record(ManifestKind kind, const std::string& entry, const std::string& size,
                      const std::string& date, const std::string& detail) {
    ManifestRecord made;
    made.kind = kind;
    made.entry = entry;
    made.size = size;
    made.date = date;
    made.detail = detail;
    return made;
}

// A log the verification failed (here, one the zip lacks) is counted on its
// day apart from the whole ones, and drawn apart on the page.
TEST(DateFlags, ALogTheVerificationFailedIsCountedAndDrawnApart) {
    // The same string names the file in the manifest and opens the failure line below; the two
    // have to agree for the failure to be laid to this log.
    const std::string failedLog = "log_ZVSERV_12/Log/ZVServ_161115.log";
    Bundle bundle;
    bundle.path = "C:\\mesa\\pacote.zip";
    bundle.hasManifest = true;
    // The period starts on 14/11, so perDay[0] is the whole log's day and perDay[1] the failed
    // one's. The sizes differ, 40 and 100, so a count put on the wrong log would show.
    bundle.manifest.records = {
        record(ManifestKind::run, manifestRun::start, "", "", "16/11/2016 18:00:00"),
        record(ManifestKind::run, manifestRun::period, "", "", "14/11/2016 - 16/11/2016"),
        record(ManifestKind::component, "log_ZVSERV_12", "", "", "servidor"),
        record(ManifestKind::file, "log_ZVSERV_12/Log/ZVServ_161114.log", "40",
               "14/11/2016 23:00:00", "crc32=00000001"),
        record(ManifestKind::file, failedLog, "100", "15/11/2016 23:00:00", "crc32=00000002"),
    };
    // The verification is written by hand, so no zip has to be built or opened. One line is a
    // failure and the other a warning, to tell the two apart.
    Verification verification;
    verification.status = 1;
    verification.lines = {
        {CheckResult::fail, failedLog + ": consta do manifesto (linha 6), mas n\xE3o est\xE1 no "
                                        "pacote"},
        {CheckResult::warn, "log_ZVSERV_12/Log/ZVServ_161114.log: sem CRC-32"},
    };
    const BundleSummary summary = summarizeBundle(bundle, verification, DeskLimits{});
    // Stops the test here if the component is missing, as logs[0] would then not exist.
    ASSERT_EQ(summary.logs.size(), 1u);
    const ComponentLogs& logs = summary.logs[0];
    EXPECT_EQ(logs.perDay[0].failedFiles, 0u);  // a warning is no failure
    EXPECT_EQ(logs.perDay[1].failedFiles, 1u);
    EXPECT_EQ(logs.perDay[1].failedBytes, 100u);
    EXPECT_EQ(logs.total.failedBytes, 100u);
    // A failed log still counts as the newest: its date comes from the manifest, not from the
    // file's data.
    EXPECT_EQ(logs.newestEntry, failedLog);
    const std::string page = reportPageHtml(summary);
    // The page is UTF-8, so the letters that are one byte in the summary's texts are two here. The
    // 100 is the failed log's size.
    EXPECT_THAT(page, HasSubstr("<th>com FALHA na verifica\xC3\xA7\xC3\xA3o</th><td "
                                "class=\"n\">0</td><td class=\"n\">100</td>"));
    EXPECT_THAT(page, HasSubstr("stroke-dasharray=\"3 2\"><title>15/11: com FALHA"));
}

}  // namespace
