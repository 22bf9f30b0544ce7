/*
 * Covers how the text of a settings file becomes limits and a jump rule: which values count as
 * whole numbers, what a file that does not exist gives, and where the rule falls back on its
 * starting values. Two of the tests write their own file through TestMachine; the other reads
 * kit/ZVLeitor.ini under the folder that ZV_SOURCE_DIR names, so it fails when that variable is
 * not set.
 */
#include "reader/desk_limits.h"

#include <gtest/gtest.h>

#include "tests/support/test_machine.h"

namespace {

using testsupport::TestMachine;

TEST(DeskLimits, WholeNumbersOnlyAnythingElseStaysUnknown) {
    TestMachine machine;
    const std::string path = machine.path("ZVLeitor.ini");
    // Blanks around '=' are accepted (6 is read), while a word, a negative number, an empty value
    // and a fraction each leave their limit unknown.
    machine.writeFile(path,
                      "[BenchMark]\r\nNotaMinimaCriptografia = 6\r\nNotaMinimaEscrita=cinco\r\n"
                      "NotaMinimaLeitura=-1\r\nEspacoLivreMinimoMB=2048\r\n"
                      "MemoriaLivreMinimaMB=\r\n[Transacoes]\r\nPercentualMaximoNaoOk=12.5\r\n");
    const DeskLimits limits = readDeskLimits(path.c_str());
    EXPECT_TRUE(limits.fileFound);
    EXPECT_TRUE(limits.grades[0].known);
    EXPECT_EQ(limits.grades[0].value, 6);
    EXPECT_FALSE(limits.grades[1].known);
    EXPECT_FALSE(limits.grades[2].known);
    EXPECT_EQ(limits.diskFreeMegabytes.value, 2048);
    EXPECT_FALSE(limits.memoryFreeMegabytes.known);
    EXPECT_FALSE(limits.failedPercent.known);

    const DeskLimits missing = readDeskLimits(machine.path("falta.ini").c_str());
    EXPECT_FALSE(missing.fileFound);
    // The path looked for is kept even when no file is there.
    EXPECT_EQ(missing.file, machine.path("falta.ini"));
    EXPECT_FALSE(missing.grades[0].known);
}

TEST(DeskLimits, TheShippedFileGivesEveryThreshold) {
    const char* source = std::getenv("ZV_SOURCE_DIR");
    // Must stop the test here: building a std::string from a null pointer is undefined.
    ASSERT_NE(source, nullptr);
    char path[platform::pathCapacity];
    ASSERT_TRUE(platform::pathFromArgument((std::string(source) + "/kit/ZVLeitor.ini").c_str(),
                                           path, sizeof path));
    const DeskLimits limits = readDeskLimits(path);
    for (const DeskLimit& grade : limits.grades) EXPECT_TRUE(grade.known);
    EXPECT_TRUE(limits.diskFreeMegabytes.known);
    EXPECT_TRUE(limits.memoryFreeMegabytes.known);
    EXPECT_TRUE(limits.failedPercent.known);
}

TEST(DeskLimits, TheJumpRuleKeepsItsStartingValueWhereTheFileGivesNone) {
    TestMachine machine;
    const std::string path = machine.path("ZVLeitor.ini");
    machine.writeFile(path, "[Redes]\r\nMinimoLojas=5\r\nMinimoRegistros=vinte\r\nDiasBase=7\r\n");
    // "vinte" is treated like a missing key, so leastRecords stays 20, while 5 and 7 replace the
    // starting 3 and 30.
    const JumpRule rule = readJumpRule(path.c_str());
    EXPECT_EQ(rule.leastShops, 5);
    EXPECT_EQ(rule.baselineDays, 7);
    EXPECT_EQ(rule.leastRecords, JumpRule{}.leastRecords);
    EXPECT_EQ(rule.leastSharePercent, 20);
}

}  // namespace
