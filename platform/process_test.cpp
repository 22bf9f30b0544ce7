// Program runs: exit codes as before, output kept off the console, empty
// input, and a time limit that ends the program. The program started is
// process_helper, built beside this test, so the same rows run on every build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/test_machine.h"

namespace {

using platform::ProgramRun;
using platform::RunOutcome;
using testsupport::TestMachine;

// Found where each system looks for a program named without a folder: ctest
// starts this test in its own folder (POSIX), beside its own program (Windows).
const std::string helper = std::string("process_helper") + platform::programSuffix;

ProgramRun helperRun(const std::vector<const char*>& arguments) {
    ProgramRun run;
    run.program = helper.c_str();
    run.arguments = arguments.data();
    run.argumentCount = static_cast<int>(arguments.size());
    return run;
}

bool heldByAnother(const std::string& path) {
    platform::FileHandle file = platform::createFile(
        path.c_str(), platform::genericRead, platform::shareNone, platform::openExisting, 0);
    if (file == platform::invalidFile)
        return platform::lastError() == platform::errorSharingViolation;
    platform::closeFile(file);
    return false;
}

TEST(ProgramRun, ExitCodesAndPrograms) {
    std::vector<const char*> arguments = {"exit", "3"};
    uint32_t exitCode = 0;
    ASSERT_TRUE(platform::runProgram(helper.c_str(), arguments.data(), 2, false, &exitCode));
    EXPECT_EQ(exitCode, 3u);

    std::vector<const char*> seven = {"exit", "7"};
    ProgramRun run = helperRun(seven);
    run.timeLimit = 120000;
    exitCode = 0;
    EXPECT_EQ(platform::runProgram(run, &exitCode), RunOutcome::finished);
    EXPECT_EQ(exitCode, 7u);

    run.program = "no_such_program_here";
    EXPECT_EQ(platform::runProgram(run, &exitCode), RunOutcome::notStarted);
    EXPECT_EQ(platform::lastError(), platform::errorFileNotFound);
    EXPECT_FALSE(platform::runProgram("no_such_program_here", nullptr, 0, false, &exitCode));
}

TEST(ProgramRun, OutputGoesToTheFileAndInputIsEmpty) {
    TestMachine machine;
    std::string report = machine.path("report.txt");
    machine.writeFile(report, "an older report, longer than the new one will be\n");
    std::vector<const char*> arguments = {"exit", "5"};
    ProgramRun run = helperRun(arguments);
    run.outputFile = report.c_str();
    run.input = platform::ProgramInput::empty;
    uint32_t exitCode = 0;
    ASSERT_EQ(platform::runProgram(run, &exitCode), RunOutcome::finished);
    EXPECT_EQ(exitCode, 5u);
    std::string text = machine.readFile(report);
    EXPECT_NE(text.find("to standard output"), std::string::npos) << text;
    EXPECT_NE(text.find("to standard error"), std::string::npos) << text;
    EXPECT_EQ(text.find("older"), std::string::npos) << text;

    // A program that reads its input to the end is not kept waiting.
    std::vector<const char*> reading = {"read"};
    ProgramRun reader = helperRun(reading);
    reader.outputFile = report.c_str();
    reader.input = platform::ProgramInput::empty;
    reader.timeLimit = 120000;
    ASSERT_EQ(platform::runProgram(reader, &exitCode), RunOutcome::finished);
    EXPECT_EQ(exitCode, 0u);
    EXPECT_NE(machine.readFile(report).find("0 bytes read"), std::string::npos);

    std::string nowhere = machine.path("missing\\report.txt");
    run.outputFile = nowhere.c_str();
    EXPECT_EQ(platform::runProgram(run, &exitCode), RunOutcome::notStarted);
    EXPECT_EQ(platform::lastError(), platform::errorPathNotFound);
}

// Runs the helper with a time limit until it got as far as holding its file
// before the limit (a loaded machine may start it slowly): the limit grows.
void runUntilHeld(const TestMachine& machine, const char* mode, const std::string& held,
                  const std::string& mark) {
    std::vector<const char*> arguments = {mode, held.c_str(), mark.c_str()};
    for (uint32_t limit = 1000; limit <= 64000; limit *= 4) {
        ProgramRun run = helperRun(arguments);
        run.timeLimit = limit;
        uint32_t exitCode = 12345;
        ASSERT_EQ(platform::runProgram(run, &exitCode), RunOutcome::timedOut) << mode;
        EXPECT_EQ(exitCode, 12345u);
        if (machine.exists(mark)) return;
    }
    FAIL() << "the helper never held its file";
}

TEST(ProgramRun, ProgramPastItsLimitIsEnded) {
    TestMachine machine;
    std::string held = machine.path("held.txt"), mark = machine.path("held.mark");
    runUntilHeld(machine, "hold", held, mark);
    EXPECT_FALSE(heldByAnother(held));
}

TEST(ProgramRun, WhatItStartedIsEndedToo) {
    TestMachine machine;
    std::string held = machine.path("held.txt"), mark = machine.path("held.mark");
    runUntilHeld(machine, "parent", held, mark);
    // The grandchild was ended with its process group (POSIX) or its job
    // (Windows); it goes a moment later.
    bool free = false;
    for (int attempt = 0; attempt < 200 && !free; ++attempt) {
        free = !heldByAnother(held);
        if (!free) platform::sleepMilliseconds(50);
    }
    EXPECT_TRUE(free);
}

// A program that keeps a watched file (or its output) growing runs past the
// stall limit; one that changes nothing is ended at it. The limits leave a
// slow emulated start a few seconds.
TEST(ProgramRun, ProgressKeepsAProgramRunningAndAStallEndsIt) {
    TestMachine machine;
    const std::string grown = machine.path("grown.bin"), report = machine.path("report.txt");
    const char* watched[] = {grown.c_str()};
    struct Case {
        std::vector<const char*> arguments;
        RunOutcome outcome;
    };
    const Case cases[] = {
        {{"grow", grown.c_str(), "7"}, RunOutcome::finished},
        {{"grow", "-", "7"}, RunOutcome::finished},
        {{"nap"}, RunOutcome::stalled},
    };
    for (const Case& row : cases) {
        ProgramRun run = helperRun(row.arguments);
        run.outputFile = report.c_str();
        run.watchedFiles = watched;
        run.watchedFileCount = 1;
        run.stallLimit = 4000;
        uint32_t exitCode = 12345;
        const uint32_t start = platform::tickCount();
        EXPECT_EQ(platform::runProgram(run, &exitCode), row.outcome) << row.arguments[0];
        if (row.outcome == RunOutcome::finished) {
            EXPECT_EQ(exitCode, 0u) << row.arguments[0];
        } else {
            // The nap would last 30 s: the stall ends it well before.
            EXPECT_LT(platform::tickCount() - start, 20000u);
            EXPECT_EQ(exitCode, 12345u);
        }
    }
    EXPECT_EQ(machine.readFile(grown).size(), 28u);
}

TEST(ProgramRun, CommandInItsOwnConsolePastItsLimitIsEnded) {
    // Ends within the limit, long before the helper's nap would.
    EXPECT_EQ(platform::runCommandInNewConsole(helper.c_str(), "nap", 1000),
              platform::CommandOutcome::timedOut);
    EXPECT_EQ(platform::runCommandInNewConsole(helper.c_str(), "help", 120000),
              platform::CommandOutcome::finished);
}

// The command's current folder is the one asked, and the caller's stays its
// own; the batch file that starts it on Windows goes from that folder too.
TEST(ProgramRun, CommandInItsOwnConsoleWorksInTheFolderAsked) {
    testsupport::TestMachine machine;
    char current[platform::pathCapacity];
    ASSERT_GT(platform::currentDirectory(current, sizeof current), 0u);
    char program[platform::pathCapacity * 2];
    ASSERT_TRUE(platform::commandProgramText((std::string(current) + "\\" + helper).c_str(),
                                             program, sizeof program));
    const std::string folder = machine.path("trabalho");
    machine.makeFolder(folder);
    EXPECT_EQ(platform::runCommandInNewConsole(program, "here", 120000, folder.c_str()),
              platform::CommandOutcome::finished);
    EXPECT_TRUE(machine.exists(folder + "\\here.txt"));
    EXPECT_FALSE(machine.exists(folder + "\\temp.bat"));
    char after[platform::pathCapacity];
    platform::currentDirectory(after, sizeof after);
    EXPECT_STREQ(after, current);
    EXPECT_FALSE(machine.exists(std::string(current) + "\\here.txt"));
}

}  // namespace
