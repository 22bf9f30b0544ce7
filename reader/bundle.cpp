/*
 * Opens a zip, keeps its file handle and entry list in a Bundle, spells the entry names in
 * Windows-1252 and reads back the manifest, if there is one. openBundle does the work and gives a
 * BundleOpening. openBundleForCommand turns that into a console line and a status. names and
 * entries share their indexes, so an index from findBundleEntry serves both, and the lookup works
 * only once names is filled. The last two functions judge a single entry: its storage form and its
 * name.
 */
#include "reader/bundle.h"

#include <cstring>

#include "reader/reader_status.h"
#include "reader/shown_text.h"

namespace {

// Goes through UTF-16, from the entry's own code page to the ANSI one. A name that cannot be
// decoded becomes one '?' per stored byte, so the entry still has its place in names.
std::string ansiName(const ZipStoredEntry& entry) {
    const uint32_t length = static_cast<uint32_t>(entry.name.size());
    std::u16string wide(length + 1, u'\0');
    uint32_t count = 0;
    std::string text(2 * (length + 1), '\0');
    if (length == 0) return "";
    if (!platform::wideFromCodePage(entry.page, entry.name.data(), length, wide.data(), length + 1,
                                    &count))
        return std::string(length, '?');
    text.resize(platform::ansiFromWide(wide.data(), count, text.data(),
                                       static_cast<uint32_t>(text.size())));
    return text;
}

struct ManifestBytes {
    std::string text;
    bool tooLong = false;
};

// Receives the data piece by piece. The size is checked before the append, so text never passes
// bundleManifestMostBytes, whatever size the directory claims; exactly that many bytes still fit.
// Returning false refuses the piece.
bool collect(void* context, const char* data, size_t size) {
    ManifestBytes& bytes = *static_cast<ManifestBytes*>(context);
    if (bytes.text.size() + size > bundleManifestMostBytes) {
        bytes.tooLong = true;
        return false;
    }
    bytes.text.append(data, size);
    return true;
}

}  // namespace

BundleOpening openBundle(const char* path, Bundle* bundle) {
    bundle->path = path;
    bundle->file = platform::UniqueFile(platform::createFile(
        path, platform::genericRead, platform::shareRead, platform::openExisting, 0));
    if (!bundle->file) return BundleOpening::unreadable;
    switch (readZipDirectory(bundle->file.get(), &bundle->directory)) {
        case ZipDirectoryReading::read:
            break;
        case ZipDirectoryReading::notZip:
            return BundleOpening::notZip;
        case ZipDirectoryReading::tooLarge:
            return BundleOpening::directoryTooLarge;
    }
    // The entries are moved, not copied. A moved-from vector has no promised content, hence the
    // clear that follows.
    bundle->entries = std::move(bundle->directory.entries);
    bundle->directory.entries.clear();
    bundle->names.clear();
    // Must keep the order of entries, a failed name included: findBundleEntry's result is used to
    // index entries.
    for (const ZipStoredEntry& entry : bundle->entries) bundle->names.push_back(ansiName(entry));
    const int64_t at = findBundleEntry(*bundle, manifestName);
    bundle->hasManifest = at >= 0;
    if (!bundle->hasManifest) return BundleOpening::opened;
    // A manifest that is there but cannot be decoded does not fail the opening. hasManifest turns
    // false, and manifestForm tells this case from a zip without one.
    if (!isReadableForm(bundle->entries[static_cast<size_t>(at)])) {
        bundle->hasManifest = false;
        bundle->manifestForm = ManifestForm::unreadable;
        return BundleOpening::opened;
    }
    ManifestBytes bytes;
    // The text is parsed only when the data was read without error; either failure gives the same
    // result.
    if (readZipEntryData(bundle->file.get(), bundle->entries[static_cast<size_t>(at)], collect,
                         &bytes) != ZipDataError::none ||
        !readManifestText(bytes.text.data(), bytes.text.size(), &bundle->manifest))
        return BundleOpening::manifestUnreadable;
    return BundleOpening::opened;
}

int openBundleForCommand(const char* path, Bundle* bundle) {
    std::string why;
    switch (openBundle(path, bundle)) {
        case BundleOpening::opened:
            return readerStatusWhole;
        case BundleOpening::unreadable:
            // The error number is taken right after openBundle returns, before another system call
            // can replace it.
            why = "n\xE3o foi poss\xEDvel abrir o arquivo (erro " +
                  std::to_string(platform::lastError()) + ")";
            break;
        case BundleOpening::notZip:
            why = "n\xE3o \xE9 um zip leg\xEDvel (diret\xF3rio ausente, cortado ou danificado)";
            break;
        case BundleOpening::directoryTooLarge:
            // This case has its own wording and status, so it returns here instead of reaching the
            // shared line below. The shift by 20 turns bytes into whole megabytes, rounding down.
            platform::consoleWriteError(
                ("ZVLeitor: " + shownPath(path) + ": FALHA: o diret\xF3rio do zip tem " +
                 std::to_string(bundle->directory.directorySize >> 20) + " MB, mais do que os " +
                 std::to_string(zipDirectoryMostBytes >> 20) +
                 " MB que o leitor l\xEA; nenhuma entrada foi lida.\n")
                    .c_str());
            return readerStatusFailed;
        case BundleOpening::manifestUnreadable:
            // The literal is broken after \xF4 and \xE7 because a hex escape takes in every hex
            // digit that follows: the "de" and the "a" would become part of the character.
            why = std::string("o manifesto (") + manifestName +
                  ") n\xE3o p\xF4"
                  "de ser lido: sem a linha de cabe\xE7"
                  "alho, danificado ou grande "
                  "demais";
            break;
    }
    platform::consoleWriteError(("ZVLeitor: " + shownPath(path) + ": " + why + ".\n").c_str());
    return readerStatusUnreadable;
}

// Compares byte by byte, case included; when a name is repeated, the first entry wins.
int64_t findBundleEntry(const Bundle& bundle, const std::string& name) {
    for (size_t at = 0; at < bundle.names.size(); ++at)
        if (bundle.names[at] == name) return static_cast<int64_t>(at);
    return -1;
}

// Bit 0 of a zip entry's flags marks encryption; method 0 is stored, 8 is deflate.
bool isReadableForm(const ZipStoredEntry& entry) {
    return !(entry.flags & 0x0001) && (entry.method == 0 || entry.method == 8);
}

bool isSafeEntryName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    size_t start = 0;
    // Whole parts are compared, so "x..y" passes. For "a/../x" the parts are "a", then "..", which
    // refuses the name. With <=, a name ending in a separator gets its empty last part, after
    // which start is size + 1 and the loop ends.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        // A folder's name ends in "/": its last part is empty.
        if (part == ".." || part == ".") return false;
        start = end + 1;
    }
    return true;
}
