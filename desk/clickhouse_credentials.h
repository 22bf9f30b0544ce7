// Who the desk is to ClickHouse: a user and password taken from the
// environment (ZVLEITOR_CLICKHOUSE_USER, ZVLEITOR_CLICKHOUSE_PASSWORD) or
// from a file that ZVLEITOR_CLICKHOUSE_CREDENTIALS names, which only the user
// may read. Never from the command line or the catalogue's address, and never
// printed: no message here or in the client holds the password.
#pragma once

#include <string>

#include "desk/clickhouse_url.h"

struct ClickHouseCredentials {
    std::string user;
    std::string password;
    // Without a user the server's default user is asked for, with no header sent.
    bool given() const { return !user.empty(); }
};

// The environment's values; null where a variable is not set.
struct CredentialSources {
    const char* user = nullptr;
    const char* password = nullptr;
    // A path as the system's own programs take it (the Linux path on POSIX).
    const char* file = nullptr;
};

CredentialSources credentialSourcesFromEnvironment();

// The credentials the sources give. The file holds "user=NAME" and
// "password=SECRET" lines (a line feed or CR LF ends each, blank lines and
// lines starting with # are skipped) and wins over the variables. False with
// *why when the file cannot be read, is open to others, or is not of that form,
// or a value holds a line break.
bool loadClickHouseCredentials(const CredentialSources& sources, ClickHouseCredentials* credentials,
                               std::string* why);

// Whether the credentials may go to the target: over https, or to a loopback
// address. False with *why otherwise.
bool credentialsMayTravel(const ClickHouseTarget& target, const ClickHouseCredentials& credentials,
                          std::string* why);
