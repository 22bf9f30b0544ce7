// libFuzzer target: arbitrary bytes as one record's data for the element
// readers, and as a whole terminal history file for the walk and the export.
// The indexed lookups are checked against the scan from the record's start on
// every input. The masked copy's filter keeps the length, changes digits to
// '*' only, and gives the same bytes whatever the reads' sizes. Built and run
// by fuzz/run_all.sh.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "common/bounded.h"
#include "common/retry_open.h"
#include "fuzz/property.h"
#include "history/history_copy.h"
#include "history/history_export.h"
#include "history/history_reader.h"
#include "tests/support/test_machine.h"

namespace {

// The scratch folders and paths shared by every input. It is built once per process, so each input
// overwrites the same history file rather than making new folders.
struct Machine {
    testsupport::TestMachine machine;
    std::string historyPath;
    std::string dataFolder;
    std::string exportFolder;
    std::string exportPath;
    // One stream serves every walk. It is rewound but never truncated, so bytes of an earlier,
    // longer walk can remain past the current position.
    std::FILE* lines = std::tmpfile();
    ApplicationNames networkNames = {};

    Machine() {
        const std::string desktop = machine.makeDesktop();
        exportFolder = desktop + "\\log_ZVSERV_FUZZ";
        machine.makeFolder(exportFolder);
        dataFolder = machine.path("Data");
        machine.makeFolder(dataFolder);
        historyPath = dataFolder + "\\term_00.hst";
        // The name has to match what exportHistory writes for terminal 0 and the range passed to
        // it below: 27 October 2015 gives 151027 and 25 January 2016 gives 160125. Change the
        // dates and this path together.
        exportPath = exportFolder + "\\term00_ZV_151027_160125.txt";
        copyBounded(networkNames[1], applicationNameCapacity, "CIELO");
    }
};

// Runs one lookup through both readers and requires the same result. Values are compared as
// offsets from each reader's own record data, so the two need not share an address. After a failed
// lookup the lengths and pointers are not compared.
void compareLookups(HistoryReader& scanned, HistoryReader& reader, uint16_t tag) {
    uint16_t lengths[2] = {0, 0};
    const uint8_t* values[2] = {nullptr, nullptr};
    const int16_t results[2] = {findElement(scanned, tag, 0, &lengths[0], &values[0]),
                                findElement(reader, tag, 0, &lengths[1], &values[1])};
    check(results[0] == results[1]);
    if (results[0] == historyOk)
        check(lengths[0] == lengths[1] &&
              values[0] - currentRecordData(scanned) == values[1] - currentRecordData(reader));
}

void readRecord(const uint8_t* data, size_t size) {
    HistoryReader scanned(ElementIndexing::off);
    HistoryReader reader(ElementIndexing::on);
    loadCurrentRecord(scanned, data, size);
    loadCurrentRecord(reader, data, size);
    for (unsigned tag = 0; tag < 256; ++tag)
        compareLookups(scanned, reader, static_cast<uint16_t>(tag));
    // The input's first two bytes are also tried as a big-endian tag, so 0x9F 0x02 looks up
    // 0x9F02, beyond the one-byte tags of the loop.
    if (size >= 2) compareLookups(scanned, reader, static_cast<uint16_t>(data[0] << 8 | data[1]));

    uint32_t number = 0;
    char text[100];
    uint8_t bytes[100];
    uint16_t length = 0;
    HistoryDateTime when{};
    for (uint16_t tag : {1, 3, 4, 50, 69, 73, 76, 77}) {
        readNumber(reader, tag, &number);
        // The capacities run from no room at all up to 100, the full size of text; a larger one
        // would let the reader pass the array. Results are ignored here, as these calls look for
        // crashes.
        for (int capacity : {-1, 0, 1, 7, 13, 100}) readText(reader, tag, text, capacity);
        readDateTime(reader, tag, &when);
        for (uint16_t capacity : {0, 16, 100}) readBytes(reader, tag, bytes, capacity, &length);
        findElement(reader, tag, 1, &length, nullptr);
    }
    transactionTypeName(reader, text, sizeof text);
    if (readText(reader, 4, text, sizeof text) == historyOk) {
        char amount[100];
        formatAmount(amount, sizeof amount, text, false);
        formatAmount(amount, 5, text, true);
    }
}

// What writeLine needs, passed through the walk's untyped context. It holds references, so the
// reader and names must outlive the walk.
struct LineWalk {
    HistoryReader& reader;
    std::FILE* stream;
    const ApplicationNames& names;
};

void writeLine(void* context, const uint8_t* header, unsigned terminal) {
    const LineWalk& walk = *static_cast<const LineWalk*>(context);
    writeHistoryLine(walk.stream, walk.reader, header, terminal, walk.names);
}

// The walk with the export's record action, into a scratch stream.
std::string walkToLines(const std::string& historyPath, std::FILE* stream,
                        const ApplicationNames& names, ElementIndexing indexing) {
    platform::FileHandle file =
        platform::createFile(historyPath.c_str(), platform::genericRead, platform::shareNone,
                             platform::openExisting, platform::fileFlagWriteThrough);
    check(file != platform::invalidFile);
    std::rewind(stream);
    HistoryReader reader(indexing);
    LineWalk walk = {reader, stream, names};
    walkHistoryFile(reader, file, 0, writeLine, &walk);
    platform::closeFile(file);
    // The position after the walk, counted from the rewind, is the length of this walk's output;
    // the end of the file could include older bytes. The rewind that follows is also what C
    // requires between writing and reading one stream.
    const long size = std::ftell(stream);
    std::string text(static_cast<size_t>(size), '\0');
    std::rewind(stream);
    check(std::fread(text.data(), 1, text.size(), stream) == text.size());
    return text;
}

// The copy loop of copyFileThrough over source with reads of at most chunk
// bytes, through the history filter of the places given.
std::string maskedCopy(const std::string& source, const std::vector<HistoryRecordPlace>& places,
                       size_t chunk) {
    HistoryCopyState state;
    state.places = places;
    const platform::CopyFilter filter = historyCopyFilter(&state);
    std::vector<char> buffer(filter.mostHeld + 64);
    std::string out;
    size_t offset = 0, held = 0;
    for (;;) {
        // A read is limited by the free space, the chunk and what is left of source. As held never
        // exceeds mostHeld, at least 64 bytes are free, so with a nonzero chunk a zero here means
        // source is used up.
        size_t got = buffer.size() - held;
        if (got > chunk) got = chunk;
        if (got > source.size() - offset) got = source.size() - offset;
        if (got == 0) break;
        std::memcpy(buffer.data() + held, source.data() + offset, got);
        offset += got;
        // The filter finishes the first ready bytes and keeps the rest for the next call. With 5
        // held, 7 read and 9 ready, 9 go out and 3 move to the front; those ranges can overlap,
        // hence memmove.
        const size_t ready =
            filter.pass(filter.context, buffer.data(), held + got, platform::CopyEnd::more);
        check(ready <= held + got);
        out.append(buffer.data(), ready);
        held = held + got - ready;
        check(held <= filter.mostHeld);
        std::memmove(buffer.data(), buffer.data() + ready, held);
    }
    // No more bytes will follow, so everything still held is written out whatever the filter
    // returns.
    filter.pass(filter.context, buffer.data(), held, platform::CopyEnd::last);
    out.append(buffer.data(), held);
    return out;
}

// The places come from the file on disk but are applied to source, so both must hold the same
// bytes.
void checkMaskedCopy(const std::string& historyPath, const std::string& source) {
    std::vector<HistoryRecordPlace> places;
    check(findHistoryRecords(historyPath.c_str(), &places));
    // The extra 1 keeps the chunk above zero for an empty source. Reads are then limited by the
    // buffer alone.
    const std::string whole = maskedCopy(source, places, source.size() + 1);
    check(whole.size() == source.size());
    for (size_t i = 0; i < source.size(); ++i)
        check(whole[i] == source[i] || (whole[i] == '*' && source[i] >= '0' && source[i] <= '9'));
    // One-byte reads split every record across calls, which tests what the filter carries from one
    // call to the next.
    for (size_t chunk : {size_t{1}, size_t{7}, size_t{4096}})
        check(maskedCopy(source, places, chunk) == whole);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<Machine> fixture = std::make_unique<Machine>();
    readRecord(data, size);

    // The walks, the record search and the export all read this file, so it must be written before
    // them.
    fixture->machine.writeFile(fixture->historyPath,
                               std::string(reinterpret_cast<const char*>(data), size));
    // The walk and the lines, indexed and scanned, must agree byte for byte.
    std::string lines[2];
    for (ElementIndexing indexing : {ElementIndexing::off, ElementIndexing::on})
        lines[indexing == ElementIndexing::on] =
            walkToLines(fixture->historyPath, fixture->lines, fixture->networkNames, indexing);
    check(lines[0] == lines[1]);
    checkMaskedCopy(fixture->historyPath, std::string(reinterpret_cast<const char*>(data), size));
    // The whole export now and then: it opens fifty names, which is slow.
    static unsigned runs = 0;
    if (++runs % 64 == 0) {
        exportHistory(
            {fixture->dataFolder.c_str(),
             fixture->exportFolder.c_str(),
             {2015, 10, 27},
             {2016, 1, 25},
             &fixture->networkNames,
             {nullptr, [](void*, const char*, HistorySkip, uint32_t) {},
              [](void*, const char*, const char*, uint32_t, const char*, const CardMaskCounts&) {}},
             ElementIndexing::on,
             [](uint32_t) {}});
        // A lower bound on size alone: the export must hold at least as many bytes as the walk's
        // lines, but their contents are not compared.
        check(fixture->machine.readFile(fixture->exportPath).size() >= lines[1].size());
    }
    return 0;
}
