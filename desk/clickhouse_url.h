// A catalogue named as a ClickHouse server: clickhouse://host:port/database
// over HTTP, clickhouse+https://host:port/database over HTTPS.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

struct ClickHouseTarget {
    platform::HttpScheme scheme = platform::HttpScheme::http;
    // A name or an IPv4 address, or an IPv6 address without its brackets.
    std::string host;
    uint16_t port = 0;
    // A name of letters, digits and underscores, so that it can stand in a statement.
    std::string database;
};

// Whether the catalogue's text names a ClickHouse server (and not a file).
bool namesClickHouse(std::string_view catalogue);

// The server the text names. The port may be left out (8123, or 8443 for
// https). A user or password in the text is refused: they come from the
// environment only. False with *why, a line for the console, when the text
// is no such name.
bool parseClickHouseUrl(std::string_view text, ClickHouseTarget* target, std::string* why);

// Letters, digits and underscores, not starting with a digit: a name of ours
// that may stand in a statement's text (a database, a table).
bool isPlainName(std::string_view name);

// localhost, 127.0.0.0/8 or ::1: where a password may go without TLS.
bool isLoopbackHost(std::string_view host);
