// The client against a real server, which tests/support/clickhouse_server.sh
// starts for this program and names in CLICKHOUSE_PORT (and
// CLICKHOUSE_HTTPS_PORT, with a certificate of its own); its user "zelvo" has
// the password CLICKHOUSE_TEST_PASSWORD, and nothing listens on
// CLICKHOUSE_CLOSED_PORT.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "desk/clickhouse_client.h"
#include "desk/tab_separated.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Gives 0 for a variable that is not set and for text that does not start with a number;
// SetUpTestSuite takes 0 as a sign that the script did not start this program.
uint16_t portFrom(const char* variable) {
    const char* text = std::getenv(variable);
    return text ? static_cast<uint16_t>(std::atoi(text)) : 0;
}

// The default port is read from the environment at each call that leaves it out. The scheme keeps
// its default; the certificate test sets https itself.
ClickHouseTarget localTarget(const char* database, uint16_t port = portFrom("CLICKHOUSE_PORT")) {
    ClickHouseTarget target;
    target.host = "127.0.0.1";
    target.port = port;
    target.database = database;
    return target;
}

// Rows that arrived before a failure are returned too, so a caller must look at status before
// trusting them to be complete. The test of an answer that breaks off relies on getting them.
Rows selectRows(const ClickHouseClient& client, const std::string& query,
                const ExternalTable* values, ClickHouseStatus* status) {
    Rows rows;
    *status = client.select(
        query, values, [&](const std::vector<std::string>& fields) { rows.push_back(fields); });
    return rows;
}

// The database is dropped and made anew once for the whole suite, not for each test, so a table
// made by one test is still there for the next: tests need table names of their own. Each test
// does get its own client_.
class ClickHouseServer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_NE(0, portFrom("CLICKHOUSE_PORT"))
            << "run through tests/support/clickhouse_server.sh";
        // Connects to the database "default", since zv_client_test may not exist yet and is itself
        // dropped here.
        const ClickHouseClient server(localTarget("default"), {});
        ASSERT_TRUE(server.run("DROP DATABASE IF EXISTS zv_client_test").ok());
        const ClickHouseStatus made = server.run("CREATE DATABASE zv_client_test");
        ASSERT_TRUE(made.ok()) << made.message;
    }
    ClickHouseClient client_{localTarget("zv_client_test"), {}};
};

// Every byte a shop's text may hold, and text written to break a statement.
const std::vector<std::string> awkwardValues = {
    "tab\there",
    "line\nbreak",
    "back\\slash\\",
    "cr\r\nlf",
    "'); DROP TABLE vendas; --",
    "\"aspas\" e 'apostrofos'",
    "S\xE3o Jos\xE9 \xC7"
    "a\xE7"
    "ador\x80",
    std::string("nul\0byte", 8),
    "\\N",
    "",
    "Code: 60, e.displayText() = DB::Exception: mimic",
};

// Sends each awkward value through both ways in, an insert and an external table, and compares
// what comes back byte for byte. Two of them aim at the reading side: \N is the null mark of
// TabSeparated and must return as two characters of text, and the value that looks like a server
// exception must not be taken for a failure.
TEST_F(ClickHouseServer, AwkwardValuesGoInAndComeBackThroughAnExternalTable) {
    ASSERT_TRUE(client_
                    .run("CREATE TABLE vendas (d Date, n UInt32, v String) ENGINE = MergeTree "
                         "PARTITION BY toYYYYMM(d) ORDER BY (d, n)")
                    .ok());
    ClickHouseInserter inserter(client_, "vendas", 64);
    for (size_t i = 0; i < awkwardValues.size(); ++i) {
        // Odd numbers fall in December 2026 and even ones in January 2027, so the rows have to end
        // up in the partitions 202612 and 202701 checked below.
        const std::string n = std::to_string(i), day = i % 2 ? "2026-12-31" : "2027-01-01";
        ASSERT_TRUE(inserter.add({day, n, awkwardValues[i]}).ok());
    }
    ASSERT_TRUE(inserter.finish().ok());

    // The values travel as data beside the query, whose text stays constant, so quotes in them
    // cannot end a string literal.
    ExternalTable wanted{"wanted", "v String", ""};
    for (const std::string& value : awkwardValues) appendTabSeparatedRow(&wanted.rows, {value});
    ClickHouseStatus status;
    const Rows rows =
        selectRows(client_, "SELECT n, v FROM vendas WHERE v IN (SELECT v FROM wanted) ORDER BY n",
                   &wanted, &status);
    ASSERT_TRUE(status.ok()) << status.message;
    ASSERT_EQ(awkwardValues.size(), rows.size());
    // n is a UInt32, so ORDER BY n sorts by number and 10 comes after 9; row i is therefore
    // awkwardValues[i].
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ((std::vector<std::string>{std::to_string(i), awkwardValues[i]}), rows[i]);

    // DISTINCT because one partition may hold several parts, depending on how many inserts went in
    // and what has been merged since.
    const Rows parts =
        selectRows(client_,
                   "SELECT DISTINCT partition FROM system.parts WHERE "
                   "database = currentDatabase() AND table = 'vendas' ORDER BY partition",
                   nullptr, &status);
    ASSERT_TRUE(status.ok()) << status.message;
    EXPECT_EQ((Rows{{"202612"}, {"202701"}}), parts);
    const Rows count = selectRows(client_, "SELECT count() FROM vendas", nullptr, &status);
    EXPECT_EQ((Rows{{std::to_string(awkwardValues.size())}}), count);
}

// Blocks of 1000 rows let the server send some 300 of them before number 300000 throws, and the
// limit of 400000 lies beyond that point, so the answer cannot end well. By then the HTTP status
// has gone out as a success; the client has to notice the failure in the body.
TEST_F(ClickHouseServer, AnAnswerThatFailsAfterItsFirstRowsIsAFailure) {
    ClickHouseStatus status;
    const Rows rows = selectRows(client_,
                                 "SELECT number, throwIf(number = 300000) FROM system.numbers "
                                 "LIMIT 400000 SETTINGS max_block_size = 1000",
                                 nullptr, &status);
    EXPECT_EQ(ClickHouseFailure::brokenAnswer, status.failure) << status.message;
    EXPECT_NE(std::string::npos, status.message.find("395")) << status.message;
    EXPECT_GT(rows.size(), 0u) << "the server should have sent rows before it failed";
}

TEST_F(ClickHouseServer, FailuresBeforeTheAnswerSayWhatWentWrong) {
    const std::string password = std::getenv("CLICKHOUSE_TEST_PASSWORD");
    // The wrong password begins with the right one, so the search for password in the message
    // below would find either of them.
    const ClickHouseClient wrongPassword(localTarget("zv_client_test"), {"zelvo", password + "x"});
    ClickHouseStatus status = wrongPassword.run("SELECT 1");
    EXPECT_EQ(ClickHouseFailure::loginRefused, status.failure) << status.message;
    EXPECT_EQ(std::string::npos, status.message.find(password)) << status.message;
    EXPECT_NE(std::string::npos, status.message.find("193")) << status.message;

    // The same user and database with the right password must succeed, which shows that the
    // refusal above was about the password alone.
    const ClickHouseClient rightPassword(localTarget("zv_client_test"), {"zelvo", password});
    status = rightPassword.run("SELECT 1");
    EXPECT_TRUE(status.ok()) << status.message;

    status = client_.run("SELECT * FROM no_such_table");
    EXPECT_EQ(ClickHouseFailure::serverError, status.failure) << status.message;
    EXPECT_NE(std::string::npos, status.message.find("no_such_table")) << status.message;
}

TEST_F(ClickHouseServer, AServerThatIsDownOrSlowIsNamedSo) {
    const ClickHouseClient stopped(
        localTarget("zv_client_test", portFrom("CLICKHOUSE_CLOSED_PORT")), {});
    ClickHouseStatus status = stopped.run("SELECT 1");
    EXPECT_EQ(ClickHouseFailure::unreachable, status.failure) << status.message;
    EXPECT_NE(std::string::npos, status.message.find("recusada")) << status.message;

    ClickHouseTarget nowhere = localTarget("zv_client_test");
    // The top-level domain .invalid is reserved and never resolves, so this fails at the name
    // lookup, before any connection.
    nowhere.host = "name-not-found.invalid";
    status = ClickHouseClient(nowhere, {}).run("SELECT 1");
    EXPECT_EQ(ClickHouseFailure::unreachable, status.failure) << status.message;
    EXPECT_NE(std::string::npos, status.message.find("nome do servidor")) << status.message;

    // The client may wait 1000 ms while the server sleeps for 3 s. Ending within 2900 ms shows
    // that the client gave up by itself and did not sit out the sleep.
    const ClickHouseClient impatient(localTarget("zv_client_test"), {}, 1000);
    const auto started = std::chrono::steady_clock::now();
    status = impatient.run("SELECT sleep(3)");
    EXPECT_EQ(ClickHouseFailure::timedOut, status.failure) << status.message;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2900));
}

// The login is the right one, so the certificate is the only thing left to refuse. That counts as
// unreachable, not as a refused login, and the message has to mention TLS.
TEST_F(ClickHouseServer, ACertificateNobodyVouchesForIsRefused) {
    ClickHouseTarget target = localTarget("zv_client_test", portFrom("CLICKHOUSE_HTTPS_PORT"));
    target.scheme = platform::HttpScheme::https;
    const ClickHouseClient client(target, {"zelvo", std::getenv("CLICKHOUSE_TEST_PASSWORD")});
    const ClickHouseStatus status = client.run("SELECT 1");
    EXPECT_EQ(ClickHouseFailure::unreachable, status.failure) << status.message;
    EXPECT_NE(std::string::npos, status.message.find("TLS")) << status.message;
}

// A measurement, not a check: CLICKHOUSE_INSERT_ROWS short rows in batches.
TEST_F(ClickHouseServer, DISABLED_InsertRate) {
    // The DISABLED_ prefix keeps GoogleTest from running this unless disabled tests are asked for.
    // Without the variable it sends ten million rows.
    const char* asked = std::getenv("CLICKHOUSE_INSERT_ROWS");
    const long total = asked ? std::atol(asked) : 10000000;
    ASSERT_TRUE(client_
                    .run("CREATE TABLE registros (d Date, n UInt32, rede String, status String) "
                         "ENGINE = MergeTree PARTITION BY toYYYYMM(d) ORDER BY (d, n)")
                    .ok());
    ClickHouseInserter inserter(client_, "registros", 16u << 20);
    const auto started = std::chrono::steady_clock::now();
    // The days alternate between two months, so the rows are spread over two partitions as they go
    // in.
    for (long i = 0; i < total; ++i) {
        const std::string n = std::to_string(i);
        const ClickHouseStatus status =
            inserter.add({i % 2 ? "2026-12-30" : "2027-01-02", n, "REDE", "aprovada"});
        ASSERT_TRUE(status.ok()) << status.message;
    }
    ASSERT_TRUE(inserter.finish().ok());
    // Taken after finish(), so the time includes sending the last, partly filled batch.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%ld rows in %.2f s: %.0f rows/s\n", total, seconds, total / seconds);
    ClickHouseStatus status;
    EXPECT_EQ((Rows{{std::to_string(total)}}),
              selectRows(client_, "SELECT count() FROM registros", nullptr, &status));
}

}  // namespace
