/*
 * Runs two catalogue commands: adding bundles and forgetting one by its SHA-256. Each resolves the
 * catalogue's location, makes a work folder and opens the store, and returns the unreadable status
 * at the first of these that fails. Adding also expands folders into zip paths beforehand, then
 * alternates between prepareBundle and storePrepared in batches sized by the engine.
 */
#include "desk/catalogue_command.h"

#include <string>
#include <vector>

#include "common/paths.h"
#include "desk/bundle_ingest.h"
#include "desk/catalogue_location.h"
#include "desk/catalogue_store.h"
#include "platform/platform.h"
#include "reader/page_file.h"
#include "reader/reader_status.h"
#include "reader/shown_text.h"
#include "reader/work_folder.h"

namespace {

void say(const std::string& text) {
    platform::consoleWrite((text + "\n").c_str());
}

void sayError(const std::string& text) {
    platform::consoleWriteError(("ZVLeitor: " + text + "\n").c_str());
}

// The *.zip of a folder, by name.
void addFolderBundles(const std::string& folder, std::vector<std::string>* bundles) {
    // Subfolders are not searched, and a folder that is itself named like a zip is skipped. A
    // folder without zips adds nothing and is no error.
    platform::FindData found;
    platform::UniqueSearch search((folder + "\\*.zip").c_str(), &found);
    for (bool more = search.valid(); more; more = search.next(&found))
        if (!(found.attributes & platform::fileAttributeDirectory))
            bundles->push_back(folder + "\\" + found.name);
}

bool bundlePaths(const char* const* inputs, int count, std::vector<std::string>* bundles) {
    char path[pathCapacity];
    for (int at = 0; at < count; ++at) {
        if (!platform::pathFromArgument(inputs[at], path, sizeof path)) return false;
        // A path that does not exist is kept as a bundle: prepareBundle then says its line, and
        // the other bundles are still read.
        const uint32_t attributes = platform::fileAttributes(path);
        if (attributes != platform::invalidFileAttributes &&
            (attributes & platform::fileAttributeDirectory))
            addFolderBundles(path, bundles);
        else
            bundles->push_back(path);
    }
    return true;
}

// Says the error itself, so a caller that gets true only has to return.
bool catalogueIsABundle(const std::string& catalogue, const std::vector<std::string>& bundles) {
    for (const std::string& bundle : bundles) {
        if (!outputIsTheBundle(catalogue.c_str(), bundle.c_str())) continue;
        sayError(shownPath(catalogue.c_str()) +
                 " \xE9 um dos pacotes lidos; o cat\xE1logo precisa de outro nome.");
        return true;
    }
    return false;
}

// Each bundle read in turn, and stored as many at once as the engine takes.
int catalogueAll(CatalogueStore& store, const std::vector<std::string>& bundles) {
    int status = readerStatusWhole;
    std::vector<PreparedBundle> waiting;
    // Clearing waiting keeps a bundle from being stored twice. status only goes from whole to
    // failed, so a later good batch cannot hide an earlier failure.
    const auto flush = [&] {
        if (storePrepared(store, waiting) != readerStatusWhole) status = readerStatusFailed;
        waiting.clear();
    };
    for (size_t at = 0; at < bundles.size() && !platform::stopRequested(); ++at) {
        if (bundles.size() > 1)
            say("Pacote " + std::to_string(at + 1) + " de " + std::to_string(bundles.size()) +
                ": " + shownPath(bundles[at].c_str()));
        waiting.push_back(prepareBundle(store, bundles[at]));
        // Bundles that are not ready count towards the batch too. With 3 per exchange, 7 bundles
        // are flushed after the third and the sixth, and the last one after the loop.
        if (waiting.size() >= store.bundlesPerExchange()) flush();
    }
    // A stop drops the batch still waiting, while batches flushed earlier stay stored. Only ready
    // bundles are counted, since the others had nothing to store.
    if (platform::stopRequested()) {
        size_t unstored = 0;
        for (const PreparedBundle& bundle : waiting) unstored += bundle.ready ? 1 : 0;
        if (unstored != 0)
            say("Interrompido: " + std::to_string(unstored) +
                " pacote(s) lido(s) por \xFAltimo n\xE3o foram gravados.");
        return readerStatusFailed;
    }
    flush();
    return status;
}

}  // namespace

int catalogueBundlesCommand(const char* catalogue, const char* const* inputs, int count) {
    std::string location;
    std::vector<std::string> bundles;
    if (!catalogueLocation(catalogue, &location) || !bundlePaths(inputs, count, &bundles)) {
        sayError("caminho longo demais.");
        return readerStatusUnreadable;
    }
    // Has to precede openCatalogue, which may create or open the file at that location. A
    // ClickHouse location is no file, so there is nothing to compare.
    if (!isClickHouse(location) && catalogueIsABundle(location, bundles))
        return readerStatusUnreadable;
    // Declared before the store, so it is destroyed after it: the store was given this folder's
    // path.
    ReaderWorkFolder work;
    if (!work.makeOrSay()) return readerStatusUnreadable;
    OpenedCatalogue opened =
        openCatalogue(location, CatalogueOpening::createIfMissing, work.path());
    if (!opened.store) {
        sayError(opened.error);
        return readerStatusUnreadable;
    }
    return catalogueAll(*opened.store, bundles);
}

int forgetBundleCommand(const char* catalogue, const char* sha256) {
    std::string location;
    if (!catalogueLocation(catalogue, &location)) {
        sayError("caminho longo demais.");
        return readerStatusUnreadable;
    }
    ReaderWorkFolder work;
    if (!work.makeOrSay()) return readerStatusUnreadable;
    // Opens only what exists: forgetting a bundle must not leave a new, empty catalogue behind.
    OpenedCatalogue opened = openCatalogue(location, CatalogueOpening::existing, work.path());
    if (!opened.store) {
        sayError(opened.error);
        return readerStatusUnreadable;
    }
    std::string key(sha256);
    // Adds 32 to A to F alone ('A' 65 becomes 'a' 97), so AB12 and ab12 name the same bundle.
    // Other characters pass unchanged, and a key that matches nothing ends in the message that it
    // is not there.
    for (char& c : key) c = static_cast<char>(c >= 'A' && c <= 'F' ? c + 32 : c);
    bool removed = false;
    const CatalogueAnswer answer = opened.store->forget(key, &removed);
    if (!answer.ok()) {
        sayError(answer.text);
        return readerStatusUnreadable;
    }
    say(removed ? "Esquecido: " + key + "; os dias que ele tinha passam ao pacote seguinte."
                : "O pacote " + shownText(key) + " n\xE3o est\xE1 no cat\xE1logo; nada mudou.");
    // A missing bundle gives failed rather than unreadable, which is kept for a catalogue that
    // could not be opened or gave an error.
    return removed ? readerStatusWhole : readerStatusFailed;
}
