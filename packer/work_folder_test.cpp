// The run's work folder takes the first name nobody uses and goes whole.
#include "packer/work_folder.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_machine.h"

namespace {

using testsupport::TestMachine;

TEST(WorkFolder, TakesTheFirstFreeNameAndLeavesTheUsersAlone) {
    TestMachine machine;
    const std::string desktop = machine.makeDesktop();
    machine.writeFile(desktop + "\\ZVZipLog.tmp", "do usuario");
    // A file and a folder both block a name, so the plain name and number 1 are passed over.
    machine.makeFolder(desktop + "\\ZVZipLog.tmp1");
    ArchiveNames names;
    ASSERT_TRUE(makeWorkFolder(&names, desktop.c_str()));
    EXPECT_EQ(std::string(names.workFolder), desktop + "\\ZVZipLog.tmp2");
    // With a file inside, removing just an empty folder would not be enough. The checks below also
    // show that the two blocking entries outlive the removal.
    machine.writeFile(desktop + "\\ZVZipLog.tmp2\\7za.txt", "relatorio");
    removeWorkFolder(&names);
    EXPECT_STREQ(names.workFolder, "");
    EXPECT_FALSE(machine.exists(desktop + "\\ZVZipLog.tmp2"));
    EXPECT_EQ(machine.readFile(desktop + "\\ZVZipLog.tmp"), "do usuario");
    EXPECT_TRUE(machine.exists(desktop + "\\ZVZipLog.tmp1"));
}

}  // namespace
