// Where each entry lies: from its local header to the end of its data and
// descriptor. Sorted by where they begin, the entries, the directory and the
// end records must follow one another without sharing a byte or leaving one
// out. Entries that share a local header are told apart without reading it
// again, so a directory of many rows over one entry costs what its rows do.
#include <algorithm>
#include <cstdio>
#include <numeric>

#include "reader/shown_text.h"
#include "reader/zip_format_checks.h"

namespace {

std::string hex8(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

// What of the local header differs from the directory row, as a list; empty when all agree.
std::string disagreement(const ZipStoredEntry& row, const ZipLocalHeader& local,
                         const ZipDescriptor* descriptor) {
    std::string what;
    auto note = [&](const std::string& part) { what += (what.empty() ? "" : ", ") + part; };
    if (local.name != row.name) note("nome (" + local.name + ")");
    if (local.unicodeName != row.unicodeName) note("nome Unicode");
    if (local.method != row.method) note("m\xE9todo (" + std::to_string(local.method) + ")");
    if ((local.flags & 0x0001) != (row.flags & 0x0001)) note("cifra");
    const uint32_t crc = descriptor ? descriptor->crc32 : local.crc32;
    const uint64_t size = descriptor ? descriptor->size : local.size;
    const uint64_t packed = descriptor ? descriptor->compressedSize : local.compressedSize;
    if (crc != row.crc32) note("CRC-32 (" + hex8(crc) + ")");
    if (size != row.size) note("tamanho (" + std::to_string(size) + " bytes)");
    if (packed != row.compressedSize)
        note("tamanho comprimido (" + std::to_string(packed) + " bytes)");
    return what;
}

struct Walk {
    const Bundle& bundle;
    FormatFindings* findings;
    FormatFailures overlaps, headers, gaps, cards;
    uint64_t end = 0;          // where the entries so far end, at the furthest
    size_t last = SIZE_MAX;    // the entry that ends there
    size_t before = SIZE_MAX;  // the entry just before in the order of the file

    void cardText(const std::string& text) {
        ++findings->textsWithCards;
        cards.add(text);
    }
};

std::string nameOf(const Walk& walk, size_t entry) {
    return walk.bundle.names[entry];
}

// The end of the entry's span, or 0 with a failure when its header is not there.
uint64_t spanEnd(Walk& walk, size_t entry) {
    const ZipStoredEntry& row = walk.bundle.entries[entry];
    ZipLocalHeader local;
    if (row.localHeaderOffset >= walk.bundle.directory.fileSize ||
        !readZipLocalHeader(walk.bundle.file.get(), row.localHeaderOffset, &local)) {
        walk.headers.refuse(entry, nameOf(walk, entry) +
                                       ": sem cabe\xE7"
                                       "alho local onde o diret\xF3rio diz (byte " +
                                       std::to_string(row.localHeaderOffset) +
                                       "); n\xE3o foi lida");
        return 0;
    }
    // A card number in a name the directory also gives is said once, by the directory's.
    if ((local.name != row.name && holdsCardNumber(local.name)) ||
        (local.unicodeName != row.unicodeName && holdsCardNumber(local.unicodeName)))
        walk.cardText(nameOf(walk, entry) +
                      ": n\xFAmero de cart\xE3o em claro no nome do cabe\xE7"
                      "alho local");
    uint64_t end = local.dataOffset + row.compressedSize;
    ZipDescriptor descriptor;
    const bool described = (local.flags & 0x0008) != 0;
    if (described && readZipDescriptor(walk.bundle.file.get(), end,
                                       local.zip64 || row.size > 0xFFFFFFFEu, &descriptor))
        end += descriptor.length;
    const std::string what = disagreement(row, local, described ? &descriptor : nullptr);
    if (!what.empty())
        walk.headers.refuse(entry, nameOf(walk, entry) +
                                       ": o cabe\xE7"
                                       "alho local difere do diret\xF3rio em " +
                                       what + "; n\xE3o foi lida");
    return end;
}

// One entry in the order of the file, after those before it.
void place(Walk& walk, size_t entry) {
    const uint64_t start = walk.bundle.entries[entry].localHeaderOffset;
    const bool sameHeader =
        walk.before != SIZE_MAX && walk.bundle.entries[walk.before].localHeaderOffset == start;
    const uint64_t end = sameHeader ? walk.end : spanEnd(walk, entry);
    if (walk.last != SIZE_MAX && start < walk.end) {
        walk.overlaps.refuse(entry, nameOf(walk, entry) +
                                        ": os dados se sobrep\xF5"
                                        "em aos de " +
                                        nameOf(walk, walk.last) + "; n\xE3o foi lida");
        walk.findings->data[walk.last] = EntryData::refused;
    } else if (start > walk.end && end > 0) {
        walk.gaps.add(std::to_string(start - walk.end) + " byte(s) " +
                      (walk.last == SIZE_MAX
                           ? std::string("antes da primeira entrada (como num "
                                         "autoextra\xEDvel)")
                           : "entre " + nameOf(walk, walk.last) + " e " + nameOf(walk, entry)) +
                      ", que nenhuma entrada descreve");
    }
    walk.before = entry;
    if (end > walk.end || walk.last == SIZE_MAX) {
        walk.end = std::max(end, walk.end);
        walk.last = entry;
    }
}

// The directory and the end records after the last entry.
void placeDirectory(Walk& walk) {
    const ZipDirectory& directory = walk.bundle.directory;
    if (walk.last != SIZE_MAX && walk.end > directory.directoryOffset)
        walk.overlaps.refuse(walk.last, nameOf(walk, walk.last) +
                                            ": os dados avan\xE7"
                                            "am sobre o diret\xF3rio do zip; n\xE3o foi lida");
    else if (directory.directoryOffset > walk.end)
        walk.gaps.add(std::to_string(directory.directoryOffset - walk.end) +
                      " byte(s) antes do diret\xF3rio do zip, que nenhuma entrada descreve");
    const uint64_t directoryEnd = directory.directoryOffset + directory.directorySize;
    if (directoryEnd != directory.endOffset)
        walk.gaps.add(
            "o diret\xF3rio do zip n\xE3o termina onde come\xE7"
            "a o seu registro final (" +
            std::to_string(directoryEnd) + " e " + std::to_string(directory.endOffset) + ")");
    const uint64_t zipEnd = directory.endRecordOffset + 22 + directory.comment.size();
    if (zipEnd < directory.fileSize)
        walk.gaps.add(std::to_string(directory.fileSize - zipEnd) +
                      " byte(s) depois do fim do zip, que nenhuma entrada descreve");
}

}  // namespace

void checkZipLayout(const Bundle& bundle, FormatFindings* findings) {
    std::vector<size_t> order(bundle.entries.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return bundle.entries[a].localHeaderOffset < bundle.entries[b].localHeaderOffset;
    });
    Walk walk{bundle,
              findings,
              {findings, "entrada(s) sobrepostas"},
              {findings,
               "entrada(s) cujo cabe\xE7"
               "alho local n\xE3o confere"},
              {findings, "trecho(s) de bytes que nenhuma entrada descreve"},
              {findings,
               "nome(s) de cabe\xE7"
               "alho local com n\xFAmero de cart\xE3o"}};
    for (size_t entry : order) place(walk, entry);
    placeDirectory(walk);
}
