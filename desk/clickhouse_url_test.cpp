#include "desk/clickhouse_url.h"

#include <gtest/gtest.h>

namespace {

using platform::HttpScheme;

TEST(ClickHouseUrl, ReadsTheServerAndDatabase) {
    struct Case {
        const char* text;
        HttpScheme scheme;
        const char* host;
        uint16_t port;
        const char* database;
    } cases[] = {
        {"clickhouse://127.0.0.1:8123/desk", HttpScheme::http, "127.0.0.1", 8123, "desk"},
        {"clickhouse://ch.example.com/frota_1", HttpScheme::http, "ch.example.com", 8123,
         "frota_1"},
        {"clickhouse+https://ch-1.example.com/desk", HttpScheme::https, "ch-1.example.com", 8443,
         "desk"},
        {"clickhouse+https://ch:9443/desk", HttpScheme::https, "ch", 9443, "desk"},
        {"clickhouse://[::1]:18123/desk", HttpScheme::http, "::1", 18123, "desk"},
    };
    for (const Case& c : cases) {
        ClickHouseTarget target;
        std::string why;
        ASSERT_TRUE(namesClickHouse(c.text)) << c.text;
        ASSERT_TRUE(parseClickHouseUrl(c.text, &target, &why)) << c.text << ": " << why;
        EXPECT_EQ(c.scheme, target.scheme) << c.text;
        EXPECT_EQ(c.host, target.host) << c.text;
        EXPECT_EQ(c.port, target.port) << c.text;
        EXPECT_EQ(c.database, target.database) << c.text;
    }
}

TEST(ClickHouseUrl, RefusesCredentialsAndAnythingThatIsNotAPlainName) {
    const char* refused[] = {
        "clickhouse://user:secret@127.0.0.1:8123/desk",
        "clickhouse://user@127.0.0.1/desk",
        "clickhouse://127.0.0.1:8123/",
        "clickhouse://127.0.0.1:8123",
        "clickhouse://127.0.0.1:8123/desk?user=x",
        "clickhouse://127.0.0.1:8123/desk;DROP",
        "clickhouse://127.0.0.1:8123/1desk",
        "clickhouse://127.0.0.1:0/desk",
        "clickhouse://127.0.0.1:65536/desk",
        "clickhouse://127.0.0.1:/desk",
        "clickhouse://127.0.0.1:80x/desk",
        "clickhouse://ho st/desk",
        "clickhouse:///desk",
        "clickhouse://[::1/desk",
        "https://127.0.0.1/desk",
    };
    for (const char* text : refused) {
        ClickHouseTarget target;
        std::string why;
        EXPECT_FALSE(parseClickHouseUrl(text, &target, &why)) << text;
        EXPECT_FALSE(why.empty()) << text;
        EXPECT_EQ(std::string::npos, why.find("secret")) << why;
    }
    ClickHouseTarget target;
    std::string why;
    parseClickHouseUrl("clickhouse://user:secret@127.0.0.1:8123/desk", &target, &why);
    EXPECT_NE(std::string::npos, why.find("ZVLEITOR_CLICKHOUSE_USER")) << why;
    EXPECT_FALSE(namesClickHouse("C:\\desk\\catalogo.db"));
}

TEST(ClickHouseUrl, LoopbackIsTheComputerItself) {
    for (const char* host : {"localhost", "127.0.0.1", "127.1.2.3", "::1"})
        EXPECT_TRUE(isLoopbackHost(host)) << host;
    for (const char* host : {"127.0.0.1.example.com", "127.0.0", "128.0.0.1", "10.0.0.1",
                             "localhost.example.com", "127.0.0.256", "::2", ""})
        EXPECT_FALSE(isLoopbackHost(host)) << host;
}

}  // namespace
