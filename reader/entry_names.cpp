// Each entry's name as a Windows desk would unpack it, what kind of thing the
// entry is, the form its data is stored in, and the texts a person reads in
// an archiver (names, comments) scanned for card numbers.
#include <unordered_map>
#include <vector>

#include "reader/shown_text.h"
#include "reader/windows_names.h"
#include "reader/zip_format_checks.h"

namespace {

// A name's UTF-16 units as Windows would read them, by the entry's code
// page. Where this system cannot read that page (POSIX reads only ASCII as
// OEM), each byte outside ASCII stands for a letter of its own: no reserved
// character, and two names stay two.
enum class NameDecoding { byCodePage, byteForByte };

std::u16string wideName(const std::string& bytes, platform::CodePage page,
                        NameDecoding* decoding = nullptr) {
    const uint32_t length = static_cast<uint32_t>(bytes.size());
    std::u16string wide(length + 1, u'\0');
    uint32_t count = 0;
    if (decoding) *decoding = NameDecoding::byCodePage;
    if (length == 0) return u"";
    if (platform::wideFromCodePage(page, bytes.data(), length, wide.data(), length + 1, &count)) {
        wide.resize(count);
        return wide;
    }
    if (decoding) *decoding = NameDecoding::byteForByte;
    wide.clear();
    for (char byte : bytes) {
        const unsigned char unit = static_cast<unsigned char>(byte);
        wide += static_cast<char16_t>(unit < 0x80 ? unit : 0xE000 + unit);
    }
    return wide;
}

const char* faultText(WindowsNameFault fault) {
    switch (fault) {
        case WindowsNameFault::device:
            return "nome reservado de dispositivo (como CON, NUL ou COM1, com qualquer "
                   "extens\xE3o)";
        case WindowsNameFault::stream:
            return "o ':' abre um fluxo alternativo do arquivo";
        case WindowsNameFault::trailingDotOrBlank:
            return "uma parte termina em ponto ou espa\xE7o, que o Windows descarta";
        case WindowsNameFault::reservedCharacter:
            return "caractere que o Windows n\xE3o aceita num nome (< > \" | ? * \\ ou de "
                   "controle)";
        case WindowsNameFault::partTooLong:
            return "uma parte com mais de 255 caracteres";
        case WindowsNameFault::pathTooLong:
            return "mais de 259 caracteres";
        case WindowsNameFault::none:
            break;
    }
    return "";
}

// The method's name, for the methods other archivers write.
std::string methodName(uint16_t method) {
    struct Known {
        uint16_t method;
        const char* name;
    };
    static const Known known[] = {{1, "Shrink"},     {6, "Implode"},    {9, "Deflate64"},
                                  {10, "Implode"},   {12, "BZip2"},     {14, "LZMA"},
                                  {20, "Zstandard"}, {93, "Zstandard"}, {95, "XZ"},
                                  {96, "JPEG"},      {97, "WavPack"},   {98, "PPMd"}};
    for (const Known& each : known)
        if (each.method == method) return std::to_string(method) + ", " + each.name;
    return std::to_string(method);
}

std::string cipherName(const ZipStoredEntry& entry) {
    if (entry.method == 99) return "AES";
    return entry.flags & 0x0040 ? "cifra forte" : "ZipCrypto";
}

// A Unix mode's file type, when the row was made on Unix: 0 otherwise.
uint32_t unixType(const ZipStoredEntry& entry) {
    return (entry.madeBy >> 8) == 3 ? (entry.externalAttributes >> 16) & 0170000u : 0;
}

// A folder's key: the first length units of its entry's key.
struct FolderPlace {
    size_t entry, length;
};

struct NameWalk {
    const Bundle& bundle;
    FormatFindings* findings;
    FormatFailures names, kinds, forms, cards, twins;
    std::unordered_map<uint64_t, size_t> files;  // a file's key hash: its entry
    std::unordered_map<uint64_t, FolderPlace> folders;
    std::vector<uint64_t> fileHashes;  // by entry; 0 for a folder

    void cardText(const std::string& text) {
        ++findings->textsWithCards;
        cards.add(text);
    }
};

void checkForm(NameWalk& walk, size_t entry, const std::string& name) {
    const ZipStoredEntry& row = walk.bundle.entries[entry];
    if (row.flags & 0x0001 || row.method == 99)
        walk.forms.refuse(entry, name + ": entrada cifrada (" + cipherName(row) +
                                     "), o que o kit nunca faz; n\xE3o foi lida");
    else if (!isReadableForm(row))
        walk.forms.refuse(entry, name + ": comprimida pelo m\xE9todo " + methodName(row.method) +
                                     ", que o kit nunca usa; n\xE3o foi lida");
}

void checkKind(NameWalk& walk, size_t entry, const std::string& name) {
    const ZipStoredEntry& row = walk.bundle.entries[entry];
    const uint32_t type = unixType(row);
    const bool dosLink = (row.madeBy >> 8) != 3 && (row.externalAttributes & 0x400);
    if (type == 0120000u || dosLink)
        walk.kinds.refuse(
            entry, name + ": liga\xE7\xE3o simb\xF3lica, n\xE3o um arquivo; n\xE3o foi lida");
    else if (type != 0 && type != 0100000u && type != 0040000u)
        walk.kinds.refuse(entry, name +
                                     ": entrada de um tipo especial (dispositivo, fifo ou "
                                     "socket), n\xE3o um arquivo; n\xE3o foi lida");
    else if (!row.name.empty() && row.name.back() == '/' && row.size > 0)
        walk.kinds.add(name + ": pasta com dados (" + std::to_string(row.size) + " bytes)");
}

void checkWindowsName(NameWalk& walk, const std::string& name, const std::u16string& wide,
                      const std::string& which) {
    const WindowsNameFault fault = judgeWindowsName(wide);
    if (fault != WindowsNameFault::none)
        walk.names.add(name + ": " + which +
                       "que o Windows n\xE3o descompacta como est\xE1: " + faultText(fault));
}

// The key Windows compares the entry's name by.
std::u16string keyOf(const Bundle& bundle, size_t entry) {
    const ZipStoredEntry& row = bundle.entries[entry];
    return windowsNameKey(wideName(row.name, row.page));
}

// Keys are held by their hash, so that a directory of many rows costs eight
// bytes a row here; a hash met twice is compared by the keys themselves.
uint64_t keyHash(const std::u16string& key, size_t length) {
    uint64_t hash = 14695981039346656037ull;
    for (size_t at = 0; at < length; ++at) hash = (hash ^ key[at]) * 1099511628211ull;
    return hash;
}

// Two names Windows takes for one, or a file where a folder of the name is.
void checkTwins(NameWalk& walk, size_t entry, const std::u16string& wide, const std::string& name) {
    const std::u16string key = windowsNameKey(wide);
    const bool folder = !wide.empty() && wide.back() == u'/';
    for (size_t cut = key.find(u'/'); cut != std::u16string::npos; cut = key.find(u'/', cut + 1))
        walk.folders.emplace(keyHash(key, cut), FolderPlace{entry, cut});
    if (folder) {
        walk.folders.emplace(keyHash(key, key.size()), FolderPlace{entry, key.size()});
        return;
    }
    walk.fileHashes[entry] = keyHash(key, key.size());
    const auto [at, added] = walk.files.emplace(walk.fileHashes[entry], entry);
    if (!added && keyOf(walk.bundle, at->second) == key)
        walk.twins.add(name + ": o Windows o toma pelo mesmo nome que " +
                       walk.bundle.names[at->second] +
                       " (mai\xFAsculas e min\xFAsculas n\xE3o contam)");
}

// Files that are also folders, once every name is known.
void checkFilesAsFolders(NameWalk& walk) {
    for (size_t entry = 0; entry < walk.fileHashes.size(); ++entry) {
        const auto folder = walk.fileHashes[entry] == 0 ? walk.folders.end()
                                                        : walk.folders.find(walk.fileHashes[entry]);
        if (folder == walk.folders.end() ||
            keyOf(walk.bundle, folder->second.entry).substr(0, folder->second.length) !=
                keyOf(walk.bundle, entry))
            continue;
        walk.twins.add(walk.bundle.names[entry] + ": um arquivo e uma pasta (" +
                       walk.bundle.names[folder->second.entry] + ") com o mesmo nome");
    }
}

void checkTexts(NameWalk& walk, size_t entry, const std::string& name) {
    const ZipStoredEntry& row = walk.bundle.entries[entry];
    if (holdsCardNumber(row.name))
        walk.cardText(name + ": n\xFAmero de cart\xE3o em claro no nome");
    if (holdsCardNumber(row.unicodeName))
        walk.cardText(name + ": n\xFAmero de cart\xE3o em claro no nome Unicode (campo extra)");
    if (holdsCardNumber(row.comment))
        walk.cardText(name + ": n\xFAmero de cart\xE3o em claro no coment\xE1rio da entrada");
}

bool isArchiveName(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return false;
    std::string extension;
    for (char c : name.substr(dot + 1))
        extension += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (const char* each :
         {"zip", "gz", "tgz", "7z", "rar", "tar", "bz2", "xz", "cab", "jar", "z"})
        if (extension == each) return true;
    return false;
}

void checkEntry(NameWalk& walk, FormatFindings* findings, size_t entry) {
    const ZipStoredEntry& row = walk.bundle.entries[entry];
    const std::string& name = walk.bundle.names[entry];
    NameDecoding decoding;
    const std::u16string wide = wideName(row.name, row.page, &decoding);
    checkForm(walk, entry, name);
    checkKind(walk, entry, name);
    checkWindowsName(walk, name, wide, "nome ");
    if (!row.unicodeName.empty()) {
        const std::u16string unicode = wideName(row.unicodeName, platform::CodePage::utf8);
        if (!isSafeEntryName(row.unicodeName))
            walk.names.add(name + ": o nome Unicode (campo extra) sairia da pasta ao descompactar");
        checkWindowsName(walk, name, unicode, "nome Unicode (campo extra) ");
        // Compared only where this system reads the name's own code page.
        if (decoding == NameDecoding::byCodePage && unicode != wide)
            walk.names.add(name +
                           ": o nome Unicode (campo extra), que um descompactador usa no "
                           "lugar do nome, \xE9 outro");
    }
    checkTwins(walk, entry, wide, name);
    checkTexts(walk, entry, name);
    if (isArchiveName(name)) ++findings->nestedArchives;
}

}  // namespace

void checkEntryNames(const Bundle& bundle, FormatFindings* findings) {
    NameWalk walk{bundle,
                  findings,
                  {findings, "nome(s) que o Windows n\xE3o descompacta como est\xE3o"},
                  {findings, "entrada(s) que n\xE3o s\xE3o arquivos"},
                  {findings, "entrada(s) num formato que o kit nunca grava"},
                  {findings, "nome(s) ou coment\xE1rio(s) com n\xFAmero de cart\xE3o"},
                  {findings, "nome(s) que o Windows toma por outro"},
                  {},
                  {},
                  std::vector<uint64_t>(bundle.entries.size())};
    for (size_t entry = 0; entry < bundle.entries.size(); ++entry)
        checkEntry(walk, findings, entry);
    checkFilesAsFolders(walk);
    if (holdsCardNumber(bundle.directory.comment))
        walk.cardText("coment\xE1rio do zip: n\xFAmero de cart\xE3o em claro");
}
