/*
 * Checks the file and continued CRCs against one direct zlib call over the same bytes, then the
 * failure path for a missing file.
 */
#include "common/file_crc.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "platform/platform.h"
#include "tests/support/test_machine.h"

namespace {

using testsupport::TestMachine;

TEST(FileCrc, AFileReadOnceAndAPieceContinued) {
    TestMachine machine;
    std::string bytes;
    // 200000 bytes exceed three 65536-byte pieces (196608), so the file takes at least four reads
    // and the CRC must carry across them.
    for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7 % 251);
    const std::string path = machine.path("Resultado_Benchmark_161118.txt");
    machine.writeFile(path, bytes);
    const uint32_t expected = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));

    uint32_t crc = 0;
    uint64_t size = 0;
    ASSERT_TRUE(fileCrc32(path.c_str(), &crc, &size));
    EXPECT_EQ(crc, expected);
    EXPECT_EQ(size, bytes.size());
    // The second call starts from the first one's result, over the remaining 130000 bytes.
    EXPECT_EQ(crc32Continued(crc32Continued(0, bytes.data(), 70000), bytes.data() + 70000,
                             bytes.size() - 70000),
              expected);

    EXPECT_FALSE(fileCrc32(machine.path("nada.txt").c_str(), &crc, &size));
    EXPECT_EQ(platform::lastError(), platform::errorFileNotFound);
}

}  // namespace
