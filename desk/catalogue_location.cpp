/*
 * Tells a ClickHouse address from a file by its prefix, and converts only the file's path.
 */
#include "desk/catalogue_location.h"

#include "common/paths.h"
#include "platform/platform.h"

bool isClickHouse(const std::string& location) {
    return location.rfind("clickhouse://", 0) == 0 || location.rfind("clickhouse+https://", 0) == 0;
}

bool catalogueLocation(const char* argument, std::string* location) {
    if (isClickHouse(argument)) {
        *location = argument;
        return true;
    }
    char path[pathCapacity];
    // On failure location keeps what it held.
    if (!platform::pathFromArgument(argument, path, sizeof path)) return false;
    *location = path;
    return true;
}
