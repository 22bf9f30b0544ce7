#include <cstring>

#include "desk/catalogue_store.h"
#include "desk/sqlite_store.h"

namespace {

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

OpenedCatalogue openCatalogue(const std::string& location, CatalogueOpening opening,
                              const std::string& workFolder) {
    if (startsWith(location, "clickhouse://") || startsWith(location, "clickhouse+https://")) {
        OpenedCatalogue opened;
        opened.error = "cat\xE1logos no ClickHouse ainda n\xE3o fazem parte deste ZVLeitor.";
        return opened;
    }
    return openSqliteCatalogue(location, opening, workFolder, catalogueBusyMilliseconds);
}
