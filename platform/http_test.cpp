#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

// A header's line break would start another header, or the body, of the
// caller's choosing: refused before anything is sent.
TEST(HttpExchange, RefusesALineBreakInAHeader) {
    const platform::HttpHeader broken[][1] = {
        {{"X-ClickHouse-Key", "secret\r\nX-ClickHouse-User: admin"}},
        {{"X-Name\nOther", "value"}},
    };
    for (const auto& headers : broken) {
        platform::HttpRequest request;
        request.host = "127.0.0.1";
        request.port = 9;
        request.headers = headers;
        request.headerCount = 1;
        uint32_t status = 0;
        platform::setLastError(platform::errorSuccess);
        EXPECT_FALSE(platform::httpExchange(request, &status)) << headers[0].name;
        EXPECT_EQ(platform::errorInvalidParameter, platform::lastError()) << headers[0].name;
    }
}

}  // namespace
