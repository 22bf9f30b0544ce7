/*
 * Runs the copying functions on files in a TestMachine's folders and checks which names reach the
 * package folder, and what the manifest says of some that do not. A typical test writes logs into
 * source, sets chosen through period, calls one of the fixture's wrappers and compares copied()
 * with the expected names. Comparing whole sets catches a file too many as well as one missing.
 * Tests that loop over rows empty the package folder between rows, since copies stay there and are
 * not overwritten.
 */
#include "packer/selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "common/clock.h"
#include "common/paths.h"
#include "packer/calendar.h"
#include "packer/manifest.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"
#include "tools/history_writer.h"

namespace {

using testsupport::TestMachine;

// GoogleTest builds a new fixture for each test, so no test sees the files, manifest rows or
// session state of another.
class SelectionTest : public ::testing::Test {
  protected:
    // The default period depends on the current date. Tests that select by day therefore replace
    // it through period before they copy, so that their result is the same on whatever day they
    // run.
    void SetUp() override {
        computeDefaultPeriod(&chosen, systemTime());
        source = machine.path("Log");
        target = machine.path("Package");
        machine.makeFolder(source);
        machine.makeFolder(target);
    }
    void period(int d1, int m1, int y1, int d2, int m2, int y2) {
        chosen = periodOf(d1, m1, y1, d2, m2, y2);
    }
    // Each file's content is its own name, so no source is empty.
    void sources(std::initializer_list<const char*> names) const {
        for (const char* name : names) machine.writeFile(source + "\\" + name, name);
    }
    // The file held open without sharing, as another program may keep a log.
    static platform::UniqueFile holdUnshared(const std::string& path) {
        // The lock lasts as long as the returned object. A test must keep it in a variable during
        // the copy, and the file must exist beforehand, since openExisting creates nothing.
        return platform::UniqueFile(platform::createFile(
            path.c_str(), platform::genericRead, platform::shareNone, platform::openExisting, 0));
    }
    // Folders are listed too, so a folder wrongly made in the package would show up. The package
    // folder itself must exist, or the iterator throws.
    std::set<std::string> copied() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(machine.native(target)))
            names.insert(entry.path().filename().string());
        return names;
    }

    int selectPeriodLogs(const char* folder, ComponentKind kind, const char* destination,
                         const CollectionPeriod& period) {
        // The leading :: is needed: without it the name finds this member, which hides the
        // function under test and takes no records.
        return ::selectPeriodLogs(records, folder, kind, destination, period);
    }
    int copyHistoryFiles(const char* folder, const char* destination) {
        return ::copyHistoryFiles(records, folder, destination);
    }
    int copyTubrixLogs(const char* folder, const char* destination) {
        return ::copyTubrixLogs(records, folder, destination);
    }

    TestMachine machine;
    std::string source, target;
    CollectionPeriod chosen;
    Manifest manifest;
    CopySession session;
    // Holds references, so what a copy records lands in the fixture's own manifest, where a test
    // reads it through omissions or write.
    CopyRecords records = {manifest, session};
};

TEST_F(SelectionTest, ServerDayPatternAndFixedLogs) {
    // For 25 January 2016 the name must hold _160125, whatever follows: x_160125_2.txt and
    // y_1601251.dat are taken, while z160125.log lacks the underscore. The PPfnc_ logs need no
    // date, but they do need the .log ending, in either case.
    sources({"srv_160125.log", "x_160125_2.txt", "y_1601251.dat", "PPfnc_a.log", "ppfnc_b.LOG",
             "srv_160124.log", "z160125.log", "PPfnc_c.txt"});
    period(25, 1, 2016, 25, 1, 2016);
    EXPECT_EQ(selectPeriodLogs(source.c_str(), ComponentKind::server, target.c_str(), chosen), 1);
    EXPECT_EQ(copied(), (std::set<std::string>{"srv_160125.log", "x_160125_2.txt", "y_1601251.dat",
                                               "PPfnc_a.log", "ppfnc_b.LOG"}));
}

// The client is stricter than the server about endings: app_160125.txt and 20160125.F01 stay
// behind although they carry the right day. The benchmark result is dated 1 January, outside both
// periods, and is still taken.
TEST_F(SelectionTest, ClientDayPatterns) {
    struct Case {
        int firstDay;
        std::set<std::string> expected;
    } cases[] = {
        {24,
         {"20160125.F00", "app_160125.log", "app_160124.log", "Resultado_Benchmark_160101.txt"}},
        {25, {"20160125.F00", "app_160125.log", "Resultado_Benchmark_160101.txt"}},
    };
    sources({"20160125.F00", "app_160125.log", "app_160124.log", "Resultado_Benchmark_160101.txt",
             "app_160125.txt", "20160125.F01"});
    for (const Case& c : cases) {
        // Without this, app_160124.log copied for the first row would still lie there and spoil
        // the second, whose period is the 25th alone.
        std::filesystem::remove_all(machine.native(target));
        machine.makeFolder(target);
        period(c.firstDay, 1, 2016, 25, 1, 2016);
        EXPECT_EQ(selectPeriodLogs(source.c_str(), ComponentKind::client, target.c_str(), chosen),
                  1);
        EXPECT_EQ(copied(), c.expected);
    }
}

// The two-digit year in the names changes from 15 to 16 within the period. The logs of 29 December
// and 3 January lie one day outside either end and must stay.
TEST_F(SelectionTest, WalkCrossesTheYearEnd) {
    sources({"a_151229.log", "a_151230.log", "a_151231.log", "a_160101.log", "a_160102.log",
             "a_160103.log"});
    period(30, 12, 2015, 2, 1, 2016);
    EXPECT_EQ(selectPeriodLogs(source.c_str(), ComponentKind::server, target.c_str(), chosen), 1);
    EXPECT_EQ(copied(), (std::set<std::string>{"a_151230.log", "a_151231.log", "a_160101.log",
                                               "a_160102.log"}));
}

// Gives 14 October 2016 as a_161014.log. The date arithmetic on sys_days knows no time zone, so
// the expected names do not depend on the zone being tested.
std::string dayLogName(std::chrono::sys_days day) {
    std::chrono::year_month_day date{day};
    char name[32];
    std::snprintf(name, sizeof name, "a_%02d%02u%02u.log", static_cast<int>(date.year()) % 100,
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return name;
}

// Every calendar day of the period once, whatever the time zone does around
// midnight. Each row has a log for every day from the day before the period
// to the day after it.
TEST_F(SelectionTest, WalkTakesEveryDayOnceInAnyTimeZone) {
    using namespace std::chrono;
    const struct Row {
        // Either a zone's name or a POSIX rule. In the rule, M10.3.0/0 means the third Sunday of
        // October at 00:00, which in 2016 is the 16th, so five days from the 14th run across the
        // missing midnight.
        const char* zone;
        year_month_day first;
        // Counts both ends of the period, hence the one subtracted when last is computed: 5 days
        // from 14 October end on the 18th.
        int days;
    } rows[] = {
        // Daylight saving time starts at midnight: 00:00 does not exist.
        {"<-03>3<-02>,M10.3.0/0,M2.3.0/0", 2016y / October / 14, 5},  // Sao Paulo
        {"America/Sao_Paulo", 2016y / October / 16, 1},
        {"<-04>4<-03>,M9.1.6/24,M4.1.6/24", 2025y / September / 1, 14},  // Santiago
        // It ends at midnight: 23:00 to 24:00 comes twice.
        {"<-03>3<-02>,M10.3.0/0,M2.3.0/0", 2017y / February / 17, 4},
        {"<-04>4<-03>,M9.1.6/24,M4.1.6/24", 2025y / April / 5, 2},
        // At other hours, and half an hour.
        {"CET-1CEST,M3.5.0,M10.5.0/3", 2016y / March / 20, 90},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 2016y / October / 30, 1},
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 2016y / September / 1, 60},
        // Year end, leap day, and no daylight saving at all.
        {"UTC0", 2015y / December / 30, 4},
        {"UTC0", 2016y / February / 28, 3},
        {"<-03>3<-02>,M10.3.0/0,M2.3.0/0", 2016y / August / 21, 90},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.zone);
        testsupport::TimeZone zone(row.zone);
        // Rows overlap in their dates: 16 October 2016 lies in both of the first two. A copy left
        // from one row could hide that the next failed to take that day.
        std::filesystem::remove_all(machine.native(source));
        std::filesystem::remove_all(machine.native(target));
        machine.makeFolder(source);
        machine.makeFolder(target);
        sys_days first{row.first};
        sys_days last = first + days{row.days - 1};
        // One day is added at each end, so a walk that starts too early or runs too far finds a
        // log to take and fails the comparison.
        for (sys_days day = first - days{1}; day <= last + days{1}; day += days{1})
            sources({dayLogName(day).c_str()});
        year_month_day end{last};
        period(static_cast<unsigned>(row.first.day()), static_cast<unsigned>(row.first.month()),
               static_cast<int>(row.first.year()), static_cast<unsigned>(end.day()),
               static_cast<unsigned>(end.month()), static_cast<int>(end.year()));

        EXPECT_EQ(selectPeriodLogs(source.c_str(), ComponentKind::server, target.c_str(), chosen),
                  1);
        std::set<std::string> expected;
        for (sys_days day = first; day <= last; day += days{1}) expected.insert(dayLogName(day));
        EXPECT_EQ(copied(), expected)
            << static_cast<int>(row.first.year()) << "-" << static_cast<unsigned>(row.first.month())
            << "-" << static_cast<unsigned>(row.first.day());
    }
}

// The period runs from 1 February back to 31 January. Only its end day is taken, and the log of
// its start day stays behind.
TEST_F(SelectionTest, ReversedPeriodVisitsOnlyTheLastDay) {
    sources({"a_160131.log", "a_160201.log"});
    period(1, 2, 2016, 31, 1, 2016);
    EXPECT_EQ(selectPeriodLogs(source.c_str(), ComponentKind::server, target.c_str(), chosen), 1);
    EXPECT_EQ(copied(), (std::set<std::string>{"a_160131.log"}));
}

// A folder without a matching name and a folder that does not exist give the same 0, so a caller
// cannot tell them apart by the result.
TEST_F(SelectionTest, NothingMatchingAndMissingFolderGiveZero) {
    sources({"unrelated.txt"});
    period(25, 1, 2016, 25, 1, 2016);
    EXPECT_EQ(selectPeriodLogs(source.c_str(), ComponentKind::client, target.c_str(), chosen), 0);
    std::string missing = machine.path("Missing");
    EXPECT_EQ(selectPeriodLogs(missing.c_str(), ComponentKind::server, target.c_str(), chosen), 0);
    EXPECT_EQ(copyHistoryFiles(missing.c_str(), target.c_str()), 0);
    EXPECT_TRUE(copied().empty());
}

TEST_F(SelectionTest, ExistingFilesAreNeverOverwritten) {
    sources({"PPfnc_a.log"});
    machine.writeFile(target + "\\PPfnc_a.log", "older copy");
    period(25, 1, 2016, 25, 1, 2016);
    // The result is 1 although nothing was copied: it says that a name matched, not that a file
    // was written. The copy fails because the target exists, and copyEntry then returns without an
    // omission row.
    EXPECT_EQ(selectPeriodLogs(source.c_str(), ComponentKind::client, target.c_str(), chosen), 1);
    EXPECT_EQ(machine.readFile(target + "\\PPfnc_a.log"), "older copy");
}

// walkPeriodLogs adds its own backslash, so the search pattern and source paths here hold two in a
// row, and the file must still be found and copied.
TEST_F(SelectionTest, SourceFolderWithTrailingBackslash) {
    sources({"PPfnc_a.log"});
    period(25, 1, 2016, 25, 1, 2016);
    std::string withSlash = source + "\\";
    EXPECT_EQ(selectPeriodLogs(withSlash.c_str(), ComponentKind::client, target.c_str(), chosen),
              1);
    EXPECT_EQ(copied(), (std::set<std::string>{"PPfnc_a.log"}));
}

// The copy takes no period at all. Term_07.HST shows that the pattern ignores case, and
// term_01.bak that the ending counts.
TEST_F(SelectionTest, HistoryFilesWhateverThePeriod) {
    std::string data = machine.path("Data");
    for (const char* name : {"term_00.hst", "term_50.hst", "term_01.bak", "Term_07.HST"})
        machine.writeFile(data + "\\" + name, name);
    EXPECT_EQ(copyHistoryFiles(data.c_str(), target.c_str()), 1);
    EXPECT_EQ(copied(), (std::set<std::string>{"term_00.hst", "term_50.hst", "Term_07.HST"}));
}

// A history file is copied through its structure, a tunnel log as text; the
// manifest's row says which way each went.
TEST_F(SelectionTest, HistoryFilesMaskedByTheirElementsAndLogsAsText) {
    const std::string visa = "4111111111111111";
    // The 33 spaces and the 16 digits make 49 bytes, which is the length 0x31. The tag after the
    // number reads as a 17th digit when the bytes are taken as text, so the record tests that
    // elements are told apart before digits are looked for.
    historywriter::Record record;
    // Length 0x31 ('1') before the PAN, tag 0x35 ('5') after it.
    record.data =
        historywriter::element(65, std::string(33, ' ') + visa) + historywriter::element(0x35, "x");
    const std::string data = machine.path("Data"), tubrix = machine.path("Tubrix");
    machine.writeFile(data + "\\term_03.hst", historywriter::historyFile({record}));
    machine.writeFile(tubrix + "\\log\\Tubrix.log", "cartao " + visa + "\r\n");
    EXPECT_EQ(copyHistoryFiles(data.c_str(), target.c_str()), 1);
    EXPECT_EQ(copyTubrixLogs(tubrix.c_str(), target.c_str()), 1);
    // For the history file it is enough that the full number is gone. The log is compared exactly:
    // of 16 digits the first six and last four remain, with six asterisks between.
    EXPECT_EQ(machine.readFile(target + "\\term_03.hst").find(visa), std::string::npos);
    EXPECT_EQ(machine.readFile(target + "\\Tubrix.log"), "cartao 411111******1111\r\n");
    ASSERT_TRUE(manifest.write(machine.path("m.txt").c_str()));
    const std::string written = machine.readFile(machine.path("m.txt"));
    EXPECT_NE(written.find("term_03.hst\t\t\t\t1 numero(s) de cartao e 0 trilha(s) mascarados "
                           "modo=historico\t"),
              std::string::npos);
    EXPECT_NE(written.find("Tubrix.log\t\t\t\t1 numero(s) de cartao e 0 trilha(s) mascarados "
                           "modo=texto\t"),
              std::string::npos);
}

// The names are tried one by one in the log subfolder, from .1 to .6, so .7 is never asked for.
// The gaps at .2 to .5 do no harm, because one match is enough for the result 1.
TEST_F(SelectionTest, TunnelLogsAndTheirSixCopies) {
    std::string tubrix = machine.path("Tubrix");
    for (const char* name :
         {"Tubrix.log", "Tubrix.log.1", "Tubrix.log.6", "Tubrix.log.7", "other.log"})
        machine.writeFile(tubrix + "\\log\\" + name, name);
    EXPECT_EQ(copyTubrixLogs(tubrix.c_str(), target.c_str()), 1);
    EXPECT_EQ(copied(), (std::set<std::string>{"Tubrix.log", "Tubrix.log.1", "Tubrix.log.6"}));
    std::string empty = machine.path("Empty");
    EXPECT_EQ(copyTubrixLogs(empty.c_str(), target.c_str()), 0);
}

// The folder's name fits the PPfnc_ pattern, so the walk does find it. It is copyEntry that turns
// it away, by its directory attribute.
TEST_F(SelectionTest, FoldersMatchingAPatternAreNotCopied) {
    machine.makeFolder(source + "\\PPfnc_dir.log");
    sources({"PPfnc_a.log"});
    period(25, 1, 2016, 25, 1, 2016);
    EXPECT_EQ(selectPeriodLogs(source.c_str(), ComponentKind::client, target.c_str(), chosen), 1);
    EXPECT_EQ(copied(), (std::set<std::string>{"PPfnc_a.log"}));
}

TEST_F(SelectionTest, WhatCannotBeTakenIsNamedWithItsReason) {
    machine.makeFolder(source + "\\PPfnc_dir.log");
    sources({"PPfnc_a.log", "PPfnc_locked.log"});
    // A name whose copy would not fit the 260-byte path while the log itself does.
    const std::string longName =
        "PPfnc_" + std::string(pathCapacity - 1 - target.size() - 10, 'x') + ".log";
    // The 10 taken off above is the six characters of PPfnc_ and the four of .log. The copy's path
    // then has exactly pathCapacity characters, which leaves no room for the terminating null. The
    // source folder's name, Log, is four letters shorter than Package, so the log's own path fits.
    ASSERT_EQ((target + "\\" + longName).size(), pathCapacity);
    machine.writeFile(source + "\\" + longName, "long");
    // Another program keeps this log open without sharing.
    const std::string locked = source + "\\PPfnc_locked.log";
    platform::UniqueFile holder = holdUnshared(locked);
    ASSERT_TRUE(holder);
    period(25, 1, 2016, 25, 1, 2016);
    EXPECT_EQ(selectPeriodLogs(source.c_str(), ComponentKind::client, target.c_str(), chosen), 1);
    // Let go only now, because the copy had to meet the sharing violation while the lock was held.
    holder = platform::UniqueFile();
    EXPECT_EQ(copied(), (std::set<std::string>{"PPfnc_a.log"}));

    char first[pathCapacity];
    // The three are the folder, the locked log and the long name.
    EXPECT_EQ(manifest.omissions(first, sizeof first), 3u);
    ASSERT_TRUE(manifest.write(machine.path("m.txt").c_str()));
    const std::string written = machine.readFile(machine.path("m.txt"));
    // The number ending each row is the Windows error. The folder has 0, as no system call failed;
    // 32 is the sharing violation met by the copy; 206 is set by copyEntry itself when the target
    // path does not fit.
    for (const std::string& line :
         {"omitido\t" + source + "\\PPfnc_dir.log\t\t\t\tnao e um arquivo comum\t0\r\n",
          "omitido\t" + locked + "\t\t\t\tbloqueado por outro programa\t32\r\n",
          "omitido\t" + source + "\\" + longName + "\t\t\t\tcaminho longo demais\t206\r\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line;
}

// The client's benchmark results match every day of the period; a result that
// cannot be taken is tried once and named once, not once per day.
TEST_F(SelectionTest, AFileOfEveryDayIsTriedOnce) {
    sources({"Resultado_Benchmark_160101.txt", "app_160125.log"});
    platform::UniqueFile holder = holdUnshared(source + "\\Resultado_Benchmark_160101.txt");
    ASSERT_TRUE(holder);
    // Six days, each of which the benchmark result matches. The walk looks at each name once
    // against the whole period, so the locked file gives one omission below and not six.
    period(20, 1, 2016, 25, 1, 2016);
    EXPECT_EQ(selectPeriodLogs(source.c_str(), ComponentKind::client, target.c_str(), chosen), 1);
    holder = platform::UniqueFile();
    EXPECT_EQ(copied(), (std::set<std::string>{"app_160125.log"}));
    char first[pathCapacity];
    EXPECT_EQ(manifest.omissions(first, sizeof first), 1u);
}

}  // namespace
