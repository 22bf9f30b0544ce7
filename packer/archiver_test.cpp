// The archiver's limits: what ZVZIPLOG_ARCHIVER_TIMEOUT may set, and the
// defaults when it sets nothing.
#include "packer/archiver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

TEST(ArchiverLimits, OnlyAWholeNumberOfSecondsFromOneUpIsASetting) {
    struct Case {
        const char* text;
        std::optional<uint32_t> seconds;
    };
    const Case cases[] = {
        {"1", 1u},   {"3", 3u},  {"0042", 42u}, {"3999999", 3999999u}, {nullptr, {}},
        {"", {}},    {"0", {}},  {"-5", {}},    {"abc", {}},           {"2s", {}},
        {"2.9", {}}, {" 2", {}}, {"+2", {}},    {"4000000", {}},       {"99999999999", {}},
    };
    for (const Case& row : cases)
        EXPECT_EQ(archiverTimeoutSetting(row.text), row.seconds) << (row.text ? row.text : "null");
}

TEST(ArchiverLimits, DefaultsAStallOfMinutesAndATestAtAQuarterMBASecond) {
    if (std::getenv("ZVZIPLOG_ARCHIVER_TIMEOUT")) GTEST_SKIP() << "the setting is in force";
    EXPECT_EQ(archiverStallSeconds(), 180u);
    EXPECT_EQ(archiverTestSeconds(0), 60u);
    // 70 MB at 0.25 MB/s.
    EXPECT_EQ(archiverTestSeconds(70ull * 1024 * 1024), 340u);
    EXPECT_EQ(archiverTestSeconds(~0ull), 3999999u);
}

}  // namespace
