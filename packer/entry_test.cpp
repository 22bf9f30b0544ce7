/*
 * Runs the whole packer in-process on a made-up machine and checks its exit status, its console
 * text and the files it leaves. Each EntryTest starts with an installed server and one log, and
 * its run helper turns a list of arguments into a call of runZvZipLog at a fixed "now" while both
 * output streams are captured. Tests set today before a run and read packerRun after it. Several
 * runs in one test share the same Desktop, so a test that judges a single run's archive has to
 * empty the Desktop or look only at what that run changed. Two tests do without the fixture: one
 * needs a machine with no component, the other calls the number readers directly.
 */
#include "packer/entry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/clock.h"
#include "packer/calendar.h"
#include "packer/run_lock.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"

namespace {

using platform::RegistryRoot;
using testsupport::localTime;
using testsupport::TestMachine;

struct Outcome {
    int status;
    std::string out;
    // On Linux this holds the text of message boxes too, not only the usage line.
    std::string err;
};

// Runs the packer in-process on a machine with a server installed.
class EntryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A log of every period, so that each run packs something and succeeds.
        machine.writeFile(machine.path("Zelvo\\Log\\PPfnc_1.log"), "log");
        // This value is what makes the server count as installed. Without it a run would end at
        // the "no application found" box, before the banner.
        machine.setRegistryString(RegistryRoot::localMachine, "Software\\ORVEL\\Zelvo Servidor",
                                  "AppData", machine.path("Zelvo"));
        desktop = machine.makeDesktop();
        machine.makeCurrent();
    }
    // The arguments come by value because argv needs writable char pointers into strings that live
    // until the call returns.
    Outcome run(std::vector<std::string> arguments) {
        std::vector<char*> argv;
        std::string program = "ZVZipLog";
        argv.push_back(program.data());
        for (auto& argument : arguments) argv.push_back(argument.data());
        // The closing null is not counted: run({"7"}) builds three pointers and passes argc 2,
        // which runZvZipLog takes as one argument.
        argv.push_back(nullptr);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        // The clock is made from today at this moment, so a test that changes the date must do so
        // before calling run. packerRun is reset inside the call, except when the argument count
        // is refused: that return comes before the reset.
        int status = runZvZipLog(static_cast<int>(argv.size() - 1), argv.data(),
                                 testsupport::clockAt(today), &packerRun);
        // Both captures have to be ended here, since a stream can have only one capture at a time
        // and the next run starts new ones.
        std::string err = ::testing::internal::GetCapturedStderr();
        return {status, ::testing::internal::GetCapturedStdout(), err};
    }

    TestMachine machine;
    std::string desktop;
    PackerRun packerRun;
    // The runs' "now".
    std::time_t today = localTime(2016, 11, 18);
};

// Gives the text between "Periodo: " (9 characters, hence the offsets) and the waiting note. A run
// that never announced a period gives an empty string, so the comparison fails instead of substr
// throwing.
std::string periodLine(const std::string& out) {
    size_t start = out.find("Periodo: ");
    if (start == std::string::npos) return "";
    size_t end = out.find(" - (aguarde...)", start);
    return out.substr(start + 9, end - start - 9);
}

// A count includes today, so N days start N - 1 days back: 90 days up to 18/11/2016 go back 89, to
// 21/08/2016. The three days up to 01/03/2016 start on 28/02 because 2016 has a 29 February. The "
// +3" row shows that a leading blank and a plus sign are accepted.
TEST_F(EntryTest, PeriodTexts) {
    struct Case {
        std::time_t today;
        std::vector<std::string> arguments;
        const char* period;
    } cases[] = {
        {localTime(2016, 11, 18), {"1"}, "[De: 18/11/2016 Ate: 18/11/2016]"},
        {localTime(2016, 11, 18), {"90"}, "[De: 21/08/2016 Ate: 18/11/2016]"},
        {localTime(2016, 11, 18), {"30"}, "[De: 20/10/2016 Ate: 18/11/2016]"},
        {localTime(2016, 3, 1), {"3"}, "[De: 28/02/2016 Ate: 01/03/2016]"},
        {localTime(2016, 3, 1), {" +3"}, "[De: 28/02/2016 Ate: 01/03/2016]"},
        {localTime(2017, 1, 2), {"4"}, "[De: 30/12/2016 Ate: 02/01/2017]"},
        // Dates stand as typed, also beyond the month's end.
        {localTime(2016, 11, 18),
         {"32", "1", "2016", "5", "2", "2016"},
         "[De: 32/01/2016 Ate: 05/02/2016]"},
    };
    for (const Case& c : cases) {
        // Must come before run, which builds its clock from this member.
        today = c.today;
        Outcome result = run(c.arguments);
        EXPECT_EQ(result.status, 0) << c.period;
        EXPECT_EQ(periodLine(result.out), c.period);
    }
}

// The day logs the run put into its archive.
std::set<std::string> archivedDayLogs(const TestMachine& machine, const std::string& desktop) {
    // A set, so that a log found in more than one archive counts once and the order of entries
    // does not matter.
    std::set<std::string> names;
    std::error_code error;
    // Matches only the srv_ logs the tests lay out by day. The fixture's PPfnc_1.log and whatever
    // else the packer adds are left out of the comparison.
    const std::regex dayLog("srv_[0-9]{6}\\.log");
    // With the error code, a Desktop that cannot be opened gives an empty range, and so an empty
    // set, instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(machine.native(desktop), error)) {
        if (entry.path().extension() != ".zip") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The parentheses around the first iterator keep this from being parsed as a function
        // declaration.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const std::string& name : testsupport::zipEntryNames(bytes)) {
            // Entries are compared by file name alone, whichever slash they use. In a name without
            // a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
            // name.
            std::string file = name.substr(name.find_last_of("/\\") + 1);
            if (std::regex_match(file, dayLog)) names.insert(file);
        }
    }
    return names;
}

// Six-argument periods: what is refused, and which days the others collect.
TEST_F(EntryTest, SixArgumentPeriods) {
    // The rows below keep c_str() pointers into this string and the next one, so both must outlive
    // the table.
    const std::string range =
        "E obrigatorio fornecer datas validas entre 01/01/1980 e 31/12/2107\n";
    const std::string reversed =
        "A data inicial do periodo deve ser anterior ou igual a data final\n";
    // Logs of days around every row's bounds.
    const char* const logDays[] = {"791231", "800101", "800102", "800103", "071230", "071231",
                                   "080101", "150228", "150301", "150302", "160130", "160131",
                                   "160201", "160202", "160203", "160228", "160229", "160301",
                                   "160302", "390101", "390102", "390103", "390104", "381231"};
    // The names carry two-digit years, so 071231 serves as 31/12/2107 and 791231 as the day before
    // the accepted range. Logs just outside a row's bounds are there to show up if a period is
    // collected one day too wide.
    for (const char* day : logDays)
        machine.writeFile(machine.path(std::string("Zelvo\\Log\\srv_") + day + ".log"), day);
    // Refusal goes by the day a date really falls on, not by its typed parts: 0/1/1980 is
    // 31/12/1979 and 32/12/2107 is 01/01/2108, both out of range, while 32/1/2016 is simply 1
    // February. The year 99999999999 is held at INT_MAX by the reader and so is refused rather
    // than wrapped into a plausible year.
    const struct Row {
        std::vector<std::string> arguments;
        const char* error;  // nullptr: collected
        const char* period;
        std::set<std::string> days;  // empty: not looked at
    } rows[] = {
        {{"1", "1", "-2147483648", "18", "11", "2016"}, range.c_str(), nullptr, {}},
        {{"1", "-2147483648", "2016", "18", "11", "2016"}, range.c_str(), nullptr, {}},
        {{"1", "1", "2016", "2147483647", "1", "2016"}, range.c_str(), nullptr, {}},
        {{"-2147483648", "1", "2016", "1", "1", "2016"}, range.c_str(), nullptr, {}},
        {{"1", "1", "2016", "1", "2147483647", "2016"}, range.c_str(), nullptr, {}},
        {{"1", "1", "2016", "2", "1", "99999999999"}, range.c_str(), nullptr, {}},
        {{"1", "1", "2016", "31", "12", "9999"}, range.c_str(), nullptr, {}},
        {{"31", "12", "1979", "2", "1", "1980"}, range.c_str(), nullptr, {}},
        {{"0", "1", "1980", "2", "1", "1980"}, range.c_str(), nullptr, {}},
        {{"31", "12", "2107", "1", "1", "2108"}, range.c_str(), nullptr, {}},
        {{"1", "1", "2107", "32", "12", "2107"}, range.c_str(), nullptr, {}},
        {{"18", "11", "2016", "1", "11", "2016"}, reversed.c_str(), nullptr, {}},
        {{"1", "2", "2016", "31", "1", "2016"}, reversed.c_str(), nullptr, {}},
        {{"1", "1", "1980", "2", "1", "1980"},
         nullptr,
         "[De: 01/01/1980 Ate: 02/01/1980]",
         {"srv_800101.log", "srv_800102.log"}},
        {{"30", "12", "2107", "31", "12", "2107"},
         nullptr,
         "[De: 30/12/2107 Ate: 31/12/2107]",
         {"srv_071230.log", "srv_071231.log"}},
        // The whole range a zip entry can date: both ends are collected.
        {{"1", "1", "1980", "31", "12", "2107"}, nullptr, "[De: 01/01/1980 Ate: 31/12/2107]", {}},
        {{"31", "12", "2038", "3", "1", "2039"},
         nullptr,
         "[De: 31/12/2038 Ate: 03/01/2039]",
         {"srv_381231.log", "srv_390101.log", "srv_390102.log", "srv_390103.log"}},
        {{"28", "2", "2016", "1", "3", "2016"},
         nullptr,
         "[De: 28/02/2016 Ate: 01/03/2016]",
         {"srv_160228.log", "srv_160229.log", "srv_160301.log"}},
        // 29 February of a common year is 1 March.
        {{"29", "2", "2015", "1", "3", "2015"},
         nullptr,
         "[De: 29/02/2015 Ate: 01/03/2015]",
         {"srv_150301.log"}},
        {{"28", "2", "2015", "29", "2", "2015"},
         nullptr,
         "[De: 28/02/2015 Ate: 29/02/2015]",
         {"srv_150228.log", "srv_150301.log"}},
        // Day 0 is the last day of the month before; day 32 of January is 1 February.
        {{"0", "3", "2016", "1", "3", "2016"},
         nullptr,
         "[De: 00/03/2016 Ate: 01/03/2016]",
         {"srv_160229.log", "srv_160301.log"}},
        {{"32", "1", "2016", "2", "2", "2016"},
         nullptr,
         "[De: 32/01/2016 Ate: 02/02/2016]",
         {"srv_160201.log", "srv_160202.log"}},
        {{"30", "1", "2016", "32", "1", "2016"},
         nullptr,
         "[De: 30/01/2016 Ate: 32/01/2016]",
         {"srv_160130.log", "srv_160131.log", "srv_160201.log"}},
    };
    for (const Row& row : rows) {
        std::string typed;
        for (const auto& argument : row.arguments) typed += argument + " ";
        SCOPED_TRACE(typed);
        // The Desktop is made anew for each row: an archive of the row before would add its days
        // to this one's, and a refused row could not be checked for leaving the folder empty.
        std::filesystem::remove_all(machine.native(desktop));
        machine.makeFolder(desktop);
        Outcome result = run(row.arguments);
        if (row.error) {
            EXPECT_EQ(result.status, 1);
            EXPECT_NE(result.out.find(row.error), std::string::npos) << result.out;
            // The search is case-sensitive on purpose: the reversed-period message itself contains
            // "periodo" in lower case, while the line that announces the packing has a capital P.
            EXPECT_EQ(result.out.find("Periodo"), std::string::npos);
            // A refusal comes before the run lock is taken, so not even a lock file may appear.
            EXPECT_TRUE(std::filesystem::is_empty(machine.native(desktop)));
            continue;
        }
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(periodLine(result.out), row.period);
        std::set<std::string> days = archivedDayLogs(machine, desktop);
        // The row over the whole range lists no days, as nearly every log laid out falls within
        // it. Only its first and last day are checked.
        if (row.days.empty()) {
            EXPECT_EQ(days.count("srv_800101.log"), 1u);
            EXPECT_EQ(days.count("srv_071231.log"), 1u);
        } else {
            EXPECT_EQ(days, row.days);
        }
    }
}

// A day count ends today, counted in calendar days, whatever daylight saving
// time did in between.
TEST_F(EntryTest, DayCountsAcrossDaylightSavingChanges) {
    // Each "now" lies shortly after midnight with a clock change inside the period, where
    // subtracting 24-hour days would land on the wrong date. In the last row, 24 hours before
    // 00:15 on 28/03/2016 is 23:15 on 26/03, because the clocks went forward on the 27th, yet two
    // days must start on 27/03.
    const struct Row {
        const char* zone;
        int year, month, day, hour, minute;  // now, in that zone
        const char* days;
        const char* period;
    } rows[] = {
        {"America/Sao_Paulo", 2016, 11, 18, 0, 30, "40", "[De: 10/10/2016 Ate: 18/11/2016]"},
        {"<-03>3<-02>,M10.3.0/0,M2.3.0/0", 2016, 11, 18, 0, 30, "90",
         "[De: 21/08/2016 Ate: 18/11/2016]"},
        {"<-04>4<-03>,M9.1.6/24,M4.1.6/24", 2025, 9, 10, 0, 10, "5",
         "[De: 06/09/2025 Ate: 10/09/2025]"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 2016, 3, 28, 0, 15, "2", "[De: 27/03/2016 Ate: 28/03/2016]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.zone);
        // Set before localTime, which has to read the row's hour in this zone, and kept until the
        // end of the iteration so that the run works in the same one.
        testsupport::TimeZone zone(row.zone);
        today = localTime(row.year, row.month, row.day, row.hour, row.minute);
        Outcome result = run({row.days});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(periodLine(result.out), row.period);
    }
}

// The first comparison takes everything up to the first "BenchMark", so it also fails if anything
// is printed before the banner or between the banner and that line.
TEST_F(EntryTest, PrintsBannerThenPeriod) {
    Outcome result = run({"1"});
    // Between them, the line that says no BenchMark was found.
    EXPECT_EQ(result.out.substr(0, result.out.find("BenchMark")),
              " ==============================================================================\n"
              " ========= ZVZipLog - Compactador de arquivos de log do Zelvo ================\n"
              " ======================================================= [Versao 18/Nov/2016]==\n"
              "\n");
    EXPECT_NE(result.out.find("Compactando logs do Zelvo \n"
                              "Periodo: [De: 18/11/2016 Ate: 18/11/2016] - (aguarde...)\n"),
              std::string::npos);
    // The name is worked out from the run's date as yymmdd, whether or not such a file exists.
    EXPECT_EQ(std::string(packerRun.results.benchmarkResultName), "Resultado_Benchmark_161118.txt");
}

// Ninety days before 18/11/2016 is 20/08, one day earlier than the start of a 90-day count, which
// includes today. The window is computed from "now" before the arguments are read, and
// choosePeriod changes only the period's two ends, so a period in 2010 must not move it.
TEST_F(EntryTest, HistoryWindowIsNinetyDaysBackWhateverThePeriod) {
    // The first element names its type so that auto can deduce a list of string vectors. The bare
    // braces after it then convert.
    for (auto arguments : {std::vector<std::string>{"7"}, {"1", "1", "2010", "2", "1", "2010"}}) {
        run(arguments);
        EXPECT_EQ(packerRun.period.historyWindowStart.year, 2016);
        EXPECT_EQ(packerRun.period.historyWindowStart.month, 8);
        EXPECT_EQ(packerRun.period.historyWindowStart.day, 20);
    }
}

// The counts sit next to the accepted 0, 1 and 6. An empty standard output shows that the run
// ended before the banner, as the usage goes to the error stream.
TEST_F(EntryTest, OtherArgumentCountsShowUsageAndStartNothing) {
    for (auto arguments : {std::vector<std::string>{"1", "2"},
                           {"1", "2", "3", "4", "5"},
                           {"1", "2", "3", "4", "5", "6", "7"}}) {
        Outcome result = run(arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("Uso: ZVZipLog"), std::string::npos);
    }
}

// The prompt reads its typed line as the command line reads its argument,
// so the two agree on every input: no wrap around 2^32 at the prompt.
TEST(DayCountReading, PromptAndArgumentAgree) {
    // 4294967303 is 2^32 + 7, which would turn into a valid 7 if it wrapped. The reader caps its
    // magnitude after each digit, so even 32 nines cannot overflow it, while 2147483648 stays
    // below the cap and gives INT_MIN exactly. In "- 7" the blank after the sign ends the number
    // before any digit, which leaves 0.
    struct Case {
        const char* text;
        int days;
    } cases[] = {
        {"7", 7},
        {"7x", 7},
        {"  +7", 7},
        {"\t-5", -5},
        {"abc", 0},
        {"", 0},
        {"- 7", 0},
        {"4294967303", INT_MAX},
        {"-4294967303", INT_MIN},
        {"99999999999999999999999999999999", INT_MAX},
        {"00000000000000000000000000000007", 7},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
    };
    std::string lines;
    // One line per case in table order, so the prompt's reader stays in step with the loop below
    // only if it consumes each line whole. The "x" left over from "7x" would otherwise be read as
    // the next case.
    for (const Case& c : cases) lines += std::string(c.text) + "\n";
    lines += "12";  // a last line without its line break
    TestMachine machine;
    machine.writeFile(machine.path("typed.txt"), lines);
    // fopen needs the host's own form of the path, which native gives.
    std::FILE* typed = std::fopen(machine.native(machine.path("typed.txt")).c_str(), "r");
    ASSERT_NE(typed, nullptr);
    for (const Case& c : cases) {
        EXPECT_EQ(readDayCountArgument(c.text), c.days) << c.text;
        EXPECT_EQ(readTypedDayCount(typed), c.days) << c.text;
    }
    EXPECT_EQ(readTypedDayCount(typed), 12);
    // At the end of the input there are no digits, so the result is 0, which choosePeriod refuses
    // as it does any count below 1.
    EXPECT_EQ(readTypedDayCount(typed), 0);
    std::fclose(typed);
}

// A component found whose data folder is not there: the archive is made of
// the others, and the box says what it lacks instead of plain success.
TEST_F(EntryTest, AComponentWithoutItsDataFolderIsSaid) {
    // Registers a client whose folder is never created. The component is then found, but has
    // nothing to pack.
    machine.setRegistryString(RegistryRoot::localMachine, "Software\\ORVEL\\Zelvo Cliente",
                              "AppData", machine.path("SemCliente"));
    Outcome result = run({"7"});
    // Status 2 tells an archive that was made but is incomplete from a failed run, which gives 1.
    EXPECT_EQ(result.status, 2);
    // Only ASCII is compared: the Windows build writes the box's 1252 text as it is.
    EXPECT_NE(result.err.find("mas incompleto:"), std::string::npos) << result.err;
    // The text starts at the "o" of "não" because the letter before it is not ASCII.
    EXPECT_NE(result.err.find("o foi encontrada: " + machine.path("SemCliente")), std::string::npos)
        << result.err;
}

// Does not use the fixture, whose SetUp would install a server. The real clock will do, since the
// run ends before it works out any date.
TEST(EntryNoComponent, EndsWithStatusOneBeforeTheBanner) {
    TestMachine machine;
    std::string program = "ZVZipLog", days = "7";
    char* argv[] = {program.data(), days.data(), nullptr};
    ::testing::internal::CaptureStdout();
    PackerRun run;
    int status = runZvZipLog(2, argv, systemTime, &run);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(status, 1);
}

TEST_F(EntryTest, ResultOfABenchmarkStartedAfterMidnightIsPacked) {
    // Only the next day's name exists, as when BenchMark starts after midnight in a run begun on
    // the 18th. That the file is gone afterwards is the sign that the run took it.
    machine.writeFile(machine.path("Resultado_Benchmark_161119.txt"), "next day");
    EXPECT_EQ(run({"1"}).status, 0);
    EXPECT_FALSE(machine.exists(machine.path("Resultado_Benchmark_161119.txt")));

    // The packer's own day comes first; only one result goes into the archive.
    machine.writeFile(machine.path("Resultado_Benchmark_161118.txt"), "today");
    // With both names present, the result of the 18th must be taken and this one left where it is.
    machine.writeFile(machine.path("Resultado_Benchmark_161119.txt"), "next day");
    EXPECT_EQ(run({"1"}).status, 0);
    EXPECT_FALSE(machine.exists(machine.path("Resultado_Benchmark_161118.txt")));
    EXPECT_TRUE(machine.exists(machine.path("Resultado_Benchmark_161119.txt")));
}

// A folder named like the result (as left by a BenchMark that could not save
// its result) is not a result: it is neither packed nor touched.
TEST_F(EntryTest, AFolderNamedLikeTheResultIsNotPacked) {
    // Writing a file beneath the name makes the name itself a folder.
    machine.writeFile(machine.path("Resultado_Benchmark_161118.txt\\inside.txt"), "x");
    EXPECT_EQ(run({"1"}).status, 0);
    EXPECT_EQ(machine.readFile(machine.path("Resultado_Benchmark_161118.txt\\inside.txt")), "x");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(machine.native(desktop))) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const std::string& name : testsupport::zipEntryNames(bytes)) names.push_back(name);
    }
    // Guards against an empty pass: if no entries were read, the loop would check nothing and the
    // missing result would prove nothing.
    bool logPacked = false;
    for (const std::string& name : names) {
        logPacked = logPacked || name.find("PPfnc_1.log") != std::string::npos;
        EXPECT_EQ(name.find("Resultado_Benchmark"), std::string::npos) << name;
    }
    EXPECT_TRUE(logPacked);
}

TEST_F(EntryTest, OneRunAtATimePerDesktop) {
    // Another run holds the Desktop's lock as the packer does.
    const std::string lock = desktop + "\\" + runLockName;
    // Sharing nothing is what keeps the second run out, not the mere existence of the file.
    // Delete-on-close removes it once the handle is closed.
    platform::FileHandle other = platform::createFile(
        lock.c_str(), platform::genericRead | platform::genericWrite, platform::shareNone,
        platform::openAlways, platform::fileFlagDeleteOnClose);
    ASSERT_NE(other, platform::invalidFile);
    // Taken with the lock file already there, so that it appears in both snapshots and any
    // difference comes from the refused run.
    const auto before = machine.snapshot(machine.root());
    Outcome second = run({"1"});
    EXPECT_EQ(second.status, 1);
    // Linux shows boxes on stderr; Windows shows a window, which the test cannot read.
    if (*platform::programSuffix == '\0') {
        EXPECT_NE(second.err.find("Outra execu"), std::string::npos) << second.err;
    }
    EXPECT_EQ(machine.snapshot(machine.root()), before);
    // Releases the lock and deletes its file, so the next run can take the Desktop.
    platform::closeFile(other);

    EXPECT_EQ(run({"1"}).status, 0);
    // A run that succeeds leaves no lock file behind on the Desktop.
    EXPECT_FALSE(machine.exists(lock));
}

// A lock that cannot be taken ends the run before anything is made, and the
// box names it; a plain file left by a run that died is taken over.
TEST_F(EntryTest, ALockThatCannotBeTakenEndsTheRun) {
    const std::string lock = desktop + "\\" + runLockName;
    struct Case {
        const char* what;
        bool folder, readOnly;
    } cases[] = {{"read-only file", false, true}, {"folder", true, false}};
    for (const Case& c : cases) {
        // Wine, run as root here, opens a read-only file for writing as Linux lets root.
        if (c.readOnly && *platform::programSuffix != '\0') continue;
        if (c.folder)
            machine.makeFolder(lock);
        else
            machine.writeFile(lock, "");
        if (c.readOnly) platform::setFileAttributes(lock.c_str(), platform::fileAttributeReadOnly);
        // Covers the whole machine, not only the Desktop, and is taken after the obstacle is in
        // place.
        const auto before = machine.snapshot(machine.root());
        Outcome outcome = run({"1"});
        EXPECT_EQ(outcome.status, 1) << c.what;
        if (*platform::programSuffix == '\0') {
            EXPECT_NE(outcome.err.find("trava " + lock), std::string::npos) << outcome.err;
        }
        EXPECT_EQ(machine.snapshot(machine.root()), before) << c.what;
        // The attribute is cleared first because Windows does not delete a read-only file. The
        // obstacle then has to go, as the next case makes its own under the same name.
        platform::setFileAttributes(lock.c_str(), platform::fileAttributeNormal);
        if (c.folder)
            platform::removeDirectory(lock.c_str());
        else
            platform::deleteFile(lock.c_str());
    }
    // No handle holds this file, so its presence alone must not count as a run in progress.
    machine.writeFile(lock, "left by a run that died");
    EXPECT_EQ(run({"1"}).status, 0);
    EXPECT_FALSE(machine.exists(lock));
}

// The first pass deletes the unnumbered pair and the second finds only Log.zip.tmp1. One file of a
// pair is enough to go on to the next number, so number 2 is tried as well.
TEST_F(EntryTest, LeftoverTemporaryArchivesAreDeletedPairByPair) {
    for (const char* name : {"Log.zip.tmp", "Data.zip.tmp", "Log.zip.tmp1", "Log.zip.tmp3"})
        machine.writeFile(desktop + "\\" + name, "x");
    cleanTemporaryArchives();
    EXPECT_FALSE(machine.exists(desktop + "\\Log.zip.tmp"));
    EXPECT_FALSE(machine.exists(desktop + "\\Data.zip.tmp"));
    EXPECT_FALSE(machine.exists(desktop + "\\Log.zip.tmp1"));
    // The pass for number 2 found neither name, so the search stopped there.
    EXPECT_TRUE(machine.exists(desktop + "\\Log.zip.tmp3"));
}

}  // namespace
