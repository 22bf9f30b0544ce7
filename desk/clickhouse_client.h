// A ClickHouse server over its HTTP interface, in what old (18.16) and
// current servers share: statements, rows in and out as TabSeparated, and
// the values a query needs sent beside it as an external table (old servers
// know no query parameters). No value is ever written into a statement's
// text: statements are the caller's constants, and a table's name is one of
// ours, checked to be a plain name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desk/clickhouse_answer.h"
#include "desk/clickhouse_credentials.h"
#include "desk/clickhouse_url.h"

enum class ClickHouseFailure {
    none,
    // Nothing was sent: the catalogue's address or credentials are not usable.
    refused,
    unreachable,
    timedOut,
    loginRefused,
    serverError,
    // A 200 answer that ended in an exception or was cut short.
    brokenAnswer,
};

// What a call came to, with a line for the console (never a password).
struct ClickHouseStatus {
    ClickHouseFailure failure = ClickHouseFailure::none;
    std::string message;
    bool ok() const { return failure == ClickHouseFailure::none; }
};

// Values a query reads as a table of its own: name and structure are ours
// ("wanted", "sha256 String, day Date"), rows their TabSeparated text.
struct ExternalTable {
    std::string name;
    std::string structure;
    std::string rows;
};

class ClickHouseClient {
  public:
    ClickHouseClient(ClickHouseTarget target, ClickHouseCredentials credentials,
                     uint32_t timeoutMilliseconds = 30000)
        : target_(std::move(target)),
          credentials_(std::move(credentials)),
          timeoutMilliseconds_(timeoutMilliseconds) {}

    const ClickHouseTarget& target() const { return target_; }

    // A statement without an answer's rows (CREATE, DROP, ALTER).
    ClickHouseStatus run(const std::string& statement) const;
    // One batch of rows, rows their TabSeparated text, sent with its length.
    ClickHouseStatus insert(const std::string& table, std::string_view rows) const;
    // A query's answer row by row, the values (when given) as an external
    // table. After a failure the rows given to sink are to be dropped.
    ClickHouseStatus select(const std::string& query, const ExternalTable* values,
                            const RowSink& sink) const;

  private:
    struct Call;
    ClickHouseStatus exchange(const Call& call, const RowSink& sink) const;
    ClickHouseTarget target_;
    ClickHouseCredentials credentials_;
    uint32_t timeoutMilliseconds_;
};

// The client of a catalogue's address, with the environment's credentials;
// refused (nothing sent) when the address, the credentials or where they
// would go are not right.
ClickHouseStatus connectClickHouse(std::string_view catalogue, const CredentialSources& sources,
                                   uint32_t timeoutMilliseconds,
                                   std::optional<ClickHouseClient>* client);

// Rows gathered into batches of about batchBytes, each sent as one insert.
class ClickHouseInserter {
  public:
    ClickHouseInserter(const ClickHouseClient& client, std::string table,
                       size_t batchBytes = 8u << 20)
        : client_(client), table_(std::move(table)), batchBytes_(batchBytes) {}
    ClickHouseStatus add(const std::vector<std::string_view>& fields);
    // Sends what is left.
    ClickHouseStatus finish();

  private:
    const ClickHouseClient& client_;
    std::string table_;
    size_t batchBytes_;
    std::string batch_;
};
