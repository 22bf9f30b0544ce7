/*
 * Picks the engine by how the location begins: the two ClickHouse schemes go to a server, with
 * credentials from the environment, and anything else is opened as an SQLite file.
 */
#include <cstring>

#include "desk/catalogue_store.h"
#include "desk/clickhouse_store.h"
#include "desk/sqlite_store.h"

namespace {

bool startsWith(const std::string& text, const char* prefix) {
    // A text shorter than the prefix simply compares unequal.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

OpenedCatalogue openCatalogue(const std::string& location, CatalogueOpening opening,
                              const std::string& workFolder) {
    if (startsWith(location, "clickhouse://") || startsWith(location, "clickhouse+https://"))
        return openClickHouseCatalogue(location, opening, credentialSourcesFromEnvironment(),
                                       clickHouseTimeoutMilliseconds);
    return openSqliteCatalogue(location, opening, workFolder, catalogueBusyMilliseconds);
}
