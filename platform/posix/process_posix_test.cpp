// Program runs on POSIX: the start's set-up failing, and children waited for
// when the process was started with SIGCHLD ignored. POSIX only: CreateProcessA
// has no separate set-up calls, and Windows has no SIGCHLD.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "platform/failures.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"

namespace {

using platform::ProgramRun;
using platform::RunOutcome;

ProgramRun helperRun(const std::vector<const char*>& arguments) {
    ProgramRun run;
    run.program = "process_helper";
    run.arguments = arguments.data();
    run.argumentCount = static_cast<int>(arguments.size());
    return run;
}

TEST(ProgramStart, EachFailedSetUpCallMeansNotStarted) {
    testsupport::TestMachine machine;
    const std::string report = machine.path("report.txt");
    std::vector<const char*> arguments = {"exit", "4"};
    ProgramRun run = helperRun(arguments);
    run.outputFile = report.c_str();
    run.input = platform::ProgramInput::empty;
    run.timeLimit = 120000;
    // Seven set-up calls: the actions (init, the input, two for the output)
    // and the attributes (init, flags, group).
    for (uint32_t after = 0; after < 7; ++after) {
        platform::FailingCalls faults;
        faults.fail(platform::FailingCall::spawnSetup, platform::errorNotEnoughMemory, after);
        uint32_t exitCode = 12345;
        EXPECT_EQ(platform::runProgram(run, &exitCode), RunOutcome::notStarted) << after;
        EXPECT_EQ(platform::lastError(), platform::errorNotEnoughMemory) << after;
        EXPECT_EQ(exitCode, 12345u);
    }
    uint32_t exitCode = 0;
    EXPECT_EQ(platform::runProgram(run, &exitCode), RunOutcome::finished);
    EXPECT_EQ(exitCode, 4u);
}

// SIGCHLD ignored while the object lives, as a parent may hand it down.
class ChildSignalIgnored {
  public:
    ChildSignalIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGCHLD, &ignore, &before_);
    }
    ~ChildSignalIgnored() { sigaction(SIGCHLD, &before_, nullptr); }
    ChildSignalIgnored(const ChildSignalIgnored&) = delete;
    ChildSignalIgnored& operator=(const ChildSignalIgnored&) = delete;

  private:
    struct sigaction before_ {};
};

TEST(ProgramStart, ExitCodeReachesAProcessStartedWithChildSignalIgnored) {
    ChildSignalIgnored ignored;
    std::vector<const char*> arguments = {"exit", "3"};
    ProgramRun unlimited = helperRun(arguments);
    ProgramRun limited = helperRun(arguments);
    limited.timeLimit = 120000;
    for (const ProgramRun& run : {unlimited, limited}) {
        // The system reaps the child itself: the wait fails, and that is no time-out.
        uint32_t exitCode = 12345;
        EXPECT_EQ(platform::runProgram(run, &exitCode), RunOutcome::lostTrack);
        EXPECT_EQ(platform::lastError(), platform::errorInvalidHandle);
        EXPECT_EQ(exitCode, 12345u);
    }
    platform::prepareProcess();
    for (const ProgramRun& run : {unlimited, limited}) {
        uint32_t exitCode = 0;
        EXPECT_EQ(platform::runProgram(run, &exitCode), RunOutcome::finished);
        EXPECT_EQ(exitCode, 3u);
    }
}

}  // namespace
