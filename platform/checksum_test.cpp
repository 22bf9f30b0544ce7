// A file's SHA-256 from the system's crypto library.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/failures.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"

namespace {

using testsupport::TestMachine;

std::string sha256(const std::string& path) {
    char text[platform::sha256TextSize] = {};
    if (!platform::fileSha256(path.c_str(), text))
        return "failed " + std::to_string(platform::lastError());
    return text;
}

TEST(FileSha256, KnownVectors) {
    TestMachine machine;
    struct Case {
        const char* name;
        std::string content;
        const char* digest;
    } cases[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // Many read chunks and a partial last one.
        {"million", std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        machine.writeFile(machine.path(c.name), c.content);
        EXPECT_EQ(sha256(machine.path(c.name)), c.digest) << c.name;
    }
}

TEST(FileSha256, FailuresSayWhy) {
    TestMachine machine;
    EXPECT_EQ(sha256(machine.path("missing.zip")), "failed 2");
    machine.writeFile(machine.path("file.zip"), std::string(300000, 'x'));
    platform::FailingCalls faults;
    faults.fail(platform::FailingCall::readFile, platform::errorDiskFull, 1);
    EXPECT_EQ(sha256(machine.path("file.zip")), "failed 112");
}

TEST(FileSha256, SameAsTheSystemTool) {
    // sha256sum is a Linux program; the Windows builds are held to the vectors.
    if (*platform::programSuffix != '\0') GTEST_SKIP() << "sha256sum is the Linux build's";
    TestMachine machine;
    std::string file = machine.path("archive.zip");
    std::string bytes;
    for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7919 % 251);
    machine.writeFile(file, bytes);
    std::string report = machine.path("sum.txt");
    std::string native = machine.native(file);
    const char* arguments[] = {native.c_str()};
    platform::ProgramRun run;
    run.program = "sha256sum";
    run.arguments = arguments;
    run.argumentCount = 1;
    run.outputFile = report.c_str();
    uint32_t exitCode = 1;
    ASSERT_EQ(platform::runProgram(run, &exitCode), platform::RunOutcome::finished);
    ASSERT_EQ(exitCode, 0u);
    EXPECT_EQ(sha256(file), machine.readFile(report).substr(0, 64));
}

TEST(FileSha256, PastFourGibibytes) {
    // Wine's SHA-256 takes most of a minute for 4 GiB (longer on the emulated
    // CPU); the read loop it would test is the same on every build.
    if (*platform::programSuffix != '\0') GTEST_SKIP() << "too slow under Wine";
    TestMachine machine;
    std::string file = machine.path("big.zip");
    machine.writeFile(file, "");
    // A sparse file of zeros: no disk space taken.
    std::filesystem::resize_file(machine.native(file), (1ull << 32) + 1);
    EXPECT_EQ(sha256(file), "fbb82f7b353676bb562eb82157fcf0ea42c36492ca13ee56dbf82c08b6802c5c");
}

}  // namespace
