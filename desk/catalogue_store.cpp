/*
 * Gives engines a plain storeAll: one store() per record, returning at the first failure before
 * its outcome is added, so outcomes holds only the successes.
 */
#include "desk/catalogue_store.h"

CatalogueAnswer CatalogueStore::storeAll(const std::vector<const CatalogueRecord*>& records,
                                         std::vector<StoreOutcome>* outcomes) {
    outcomes->clear();
    for (const CatalogueRecord* record : records) {
        StoreOutcome outcome = StoreOutcome::alreadyKnown;
        const CatalogueAnswer answer = store(*record, &outcome);
        if (!answer.ok()) return answer;
        outcomes->push_back(outcome);
    }
    return {};
}
