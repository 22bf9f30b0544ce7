/*
 * Takes bundle files into the catalogue in two phases. prepareBundle verifies and sums up one
 * file, and ends either with a record marked ready or with a status whose line was already said;
 * storePrepared then hands the ready records to the store together and says their lines. A stop
 * request is the exception: prepareBundle then returns not ready, with the failed status and no
 * line.
 */
#include "desk/bundle_ingest.h"

#include "platform/platform.h"
#include "reader/reader_status.h"
#include "reader/shown_text.h"
#include "reader/summary.h"
#include "reader/work_folder.h"

namespace {

void say(const std::string& text) {
    platform::consoleWrite((text + "\n").c_str());
}

// What the file was when it was opened, to tell whether it stayed so.
struct FileState {
    platform::FileIdentity identity{};
    platform::FileInfo info{};
    // The identity tells of another file put at the same path, the size and write time of one
    // rewritten in place.
    bool operator==(const FileState& other) const {
        return identity == other.identity && info.size == other.info.size &&
               info.lastWriteTime == other.info.lastWriteTime;
    }
};

// state is complete only when this returns true; the second query is skipped if the first fails.
bool fileStateOf(const std::string& path, FileState* state) {
    return platform::fileIdentity(path.c_str(), &state->identity) &&
           platform::fileInfo(path.c_str(), &state->info);
}

// The line for what was stored, and the bundle's status for the run.
int sayStored(const std::string& name, const CatalogueRecord& record, StoreOutcome outcome) {
    const CatalogueBundle& b = record.bundle;
    // Must come before kind is looked at: for a known bundle prepareBundle passes a record with
    // only its SHA-256 filled in.
    if (outcome == StoreOutcome::alreadyKnown) {
        say(name + ": j\xE1 estava no cat\xE1logo (" + b.sha256 + "); nada mudou.");
        return readerStatusWhole;
    }
    switch (b.kind) {
        case BundleKind::whole:
            say(name + ": catalogado (" + b.sha256 + ").");
            return readerStatusWhole;
        // The record is stored, yet the status is failed, so the run as a whole reports that a
        // bundle did not verify.
        case BundleKind::failed:
            say(name + ": catalogado s\xF3 com as falhas da verifica\xE7\xE3o (" +
                std::to_string(b.failures) + " falha(s)).");
            return readerStatusFailed;
        case BundleKind::cardBearing:
            break;
    }
    say(name + ": catalogado s\xF3 pelo SHA-256, tamanho, data e contagem, pois tem " +
        std::to_string(b.cardNumbers) +
        " n\xFAmero(s) de cart\xE3o em claro; nada mais dele foi guardado.");
    return readerStatusFailed;
}

int notStored(const std::string& name, const std::string& why) {
    say(name + ": n\xE3o foi catalogado: " + why);
    return readerStatusFailed;
}

}  // namespace

PreparedBundle prepareBundle(CatalogueStore& store, const std::string& path) {
    PreparedBundle prepared;
    prepared.name = shownPath(path.c_str());
    const std::string& name = prepared.name;
    // Set first so that each early return carries it; only a bundle already known replaces it. For
    // a ready bundle storePrepared ignores it.
    prepared.status = readerStatusFailed;
    FileState before, after;
    // Taken before the bundle is opened, so that a change at any point of the reading shows in the
    // second look below.
    if (!fileStateOf(path, &before)) {
        notStored(name,
                  "n\xE3o foi encontrado (erro " + std::to_string(platform::lastError()) + ").");
        return prepared;
    }
    Bundle bundle;
    if (openBundleForCommand(path.c_str(), &bundle) != readerStatusWhole) {
        // The literal is split because d and e are hex digits and would otherwise be read as part
        // of the \xF4 escape.
        notStored(name,
                  "n\xE3o p\xF4"
                  "de ser lido.");
        return prepared;
    }
    ReaderWorkFolder work;
    if (!work.makeOrSay()) {
        notStored(name, "sem pasta de trabalho.");
        return prepared;
    }
    const Verification verification = verifyBundle(bundle, work, nullptr);
    // Asked before the result is examined, so that a stopped run is not reported as an unreadable
    // SHA-256.
    if (platform::stopRequested()) return prepared;
    if (verification.sha256.empty()) {
        notStored(name,
                  "o SHA-256 n\xE3o p\xF4"
                  "de ser lido.");
        return prepared;
    }
    bool known = false;
    // Asked as soon as the SHA-256 is there, which spares a known bundle the summary.
    const CatalogueAnswer answer = store.knows(verification.sha256, &known);
    if (!answer.ok()) {
        notStored(name, answer.text);
        return prepared;
    }
    if (known) {
        prepared.record.bundle.sha256 = verification.sha256;
        prepared.status = sayStored(name, prepared.record, StoreOutcome::alreadyKnown);
        return prepared;
    }
    RecordCollector collected;
    const TransactionSink sink = collected.sink();
    // Stays as constructed when card numbers were found: the summary is skipped, the collector
    // receives nothing, and the record rests on the verification.
    BundleSummary summary;
    // The summary's flags without limits: those are drawn when a view is.
    if (verification.cardNumbers == 0)
        summary = summarizeBundle(bundle, verification, DeskLimits{}, &sink);
    if (platform::stopRequested()) return prepared;
    if (!fileStateOf(path, &after) || !(after == before)) {
        notStored(name, "o arquivo mudou ou sumiu enquanto era lido; nada dele foi gravado.");
        return prepared;
    }
    prepared.record = catalogueRecordOf(bundle, verification, summary, collected,
                                        {before.info.size, before.info.lastWriteTime});
    prepared.ready = true;
    return prepared;
}

// The records are pointers into prepared, which must stay unchanged until storeAll returns.
// Outcomes follow the ready bundles only: with A ready, B not and C ready, C's outcome is number
// 1, which is why next advances apart from the loop.
int storePrepared(CatalogueStore& store, const std::vector<PreparedBundle>& prepared) {
    std::vector<const CatalogueRecord*> records;
    for (const PreparedBundle& bundle : prepared)
        if (bundle.ready) records.push_back(&bundle.record);
    std::vector<StoreOutcome> outcomes;
    // With nothing ready the store is not called.
    const CatalogueAnswer answer =
        records.empty() ? CatalogueAnswer{} : store.storeAll(records, &outcomes);
    int status = readerStatusWhole;
    size_t next = 0;
    for (const PreparedBundle& bundle : prepared) {
        int said = bundle.status;
        if (bundle.ready) {
            // A ready bundle beyond the end of outcomes was not stored, and gets the store's error
            // as its reason.
            said = next < outcomes.size() ? sayStored(bundle.name, bundle.record, outcomes[next])
                                          : notStored(bundle.name, answer.text);
            ++next;
        }
        if (said != readerStatusWhole) status = readerStatusFailed;
    }
    return status;
}
