#include "history/history_copy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "history/tag_shapes_testing.h"
#include "tests/support/test_machine.h"
#include "tools/history_writer.h"

namespace {

using historywriter::element;
using historywriter::historyFile;
using historywriter::Record;
using testsupport::TestMachine;

const std::string visa = "4111111111111111";
const std::string master = "5555555555554444";
const std::string visa13 = "4222222222222";
// A merchant code padded to fifteen digits, as card messages carry it.
const std::string merchantCode = "000001029384756";
const std::string nfeKey = "35161112345678000190550010000012341000012349";

std::string maskedPan(const std::string& pan) {
    return pan.substr(0, 6) + std::string(pan.size() - 10, '*') + pan.substr(pan.size() - 4);
}

// The source with every occurrence of the given PANs masked.
std::string withMasked(std::string bytes, const std::vector<std::string>& pans) {
    for (const std::string& pan : pans)
        for (size_t at = bytes.find(pan); at != std::string::npos; at = bytes.find(pan, at))
            bytes.replace(at, pan.size(), maskedPan(pan));
    return bytes;
}

size_t occurrences(const std::string& bytes, const std::string& pan) {
    size_t count = 0;
    for (size_t at = bytes.find(pan); at != std::string::npos; at = bytes.find(pan, at + 1))
        ++count;
    return count;
}

struct Copied {
    bool ok;
    std::string bytes;
    MaskedCopy copy;
};

Copied copyThroughStructure(const TestMachine& machine, const std::string& source) {
    const std::string from = machine.path("term_03.hst"), to = machine.path("copy.hst");
    machine.writeFile(from, source);
    Copied out{};
    out.ok = copyHistoryFileMasked(from.c_str(), to.c_str(), &out.copy);
    if (out.ok) out.bytes = machine.readFile(to);
    return out;
}

// Values whose neighbours are ASCII: the length 0x31 ('1') before them, the
// tags 0x35 ('5'), 0x4A ('J') and 0x50 ('P') after them. 49 bytes each.
Record probeRecord() {
    Record record;
    record.data = element(0x41, visa + std::string(17, ' ') + master) +  // message 65
                  element(0x35, master + std::string(17, ' ') + visa) +  // unknown tag 53
                  element(0x4A, std::string(33, ' ') + visa) +           // card name 74
                  element(0x50, merchantCode) + element(6, nfeKey) + element(66, "123456") +
                  element(69, "161118093000");
    return record;
}

TEST(HistoryCopy, MasksEachValueOnItsOwnAndKeepsTheStructure) {
    TestMachine machine;
    const std::string source = historyFile({probeRecord()});
    ASSERT_EQ(occurrences(source, visa) + occurrences(source, master), 5u);
    const Copied out = copyThroughStructure(machine, source);
    ASSERT_TRUE(out.ok);
    // Length, tags, lengths, the merchant code, the NF-e key and the
    // identifiers as they were: only the PANs' middle digits changed.
    EXPECT_EQ(out.bytes, withMasked(source, {visa, master}));
    EXPECT_EQ(out.copy.size, source.size());
    EXPECT_EQ(out.copy.counts.numbers, 5u);
    EXPECT_EQ(out.copy.counts.tracks, 0u);
}

// Each case puts a PAN where no element value the walk reaches holds it.
struct OutsideCase {
    const char* name;
    std::string (*build)();
    std::string pan;
};

// Records around the one a case changes: an identifier and an NF-e key.
std::string threeRecords(const Record& middle, std::vector<uint32_t>* offsets) {
    Record first, last;
    first.data = element(65, "APROVADA") + element(80, merchantCode);
    last.data = element(74, "VISA") + element(6, nfeKey);
    return historyFile({first, middle, last}, offsets);
}

std::string plainThree(std::vector<uint32_t>* offsets) {
    Record middle;
    middle.data = element(65, "PENDENTE");
    return threeRecords(middle, offsets);
}

// Every kept tag: a PAN in it is masked as text; a value of its shape, its
// digits a card number's or not, stays as it is.
TEST(HistoryCopy, AKeptTagKeepsOnlyAValueOfItsShape) {
    Record holdingPans, shaped;
    const std::vector<uint16_t> kept = keptHistoryTags();
    for (uint16_t tag : kept) {
        holdingPans.data += element(tag, visa);
        shaped.data += element(tag, shapedValue(historyTagShape(tag)));
    }
    TestMachine machine;
    const std::string withPans = historyFile({holdingPans});
    const Copied masked = copyThroughStructure(machine, withPans);
    ASSERT_TRUE(masked.ok);
    EXPECT_EQ(masked.bytes, withMasked(withPans, {visa}));
    EXPECT_EQ(masked.copy.counts.numbers, kept.size());

    TestMachine other;
    const std::string whole = historyFile({shaped});
    const Copied untouched = copyThroughStructure(other, whole);
    ASSERT_TRUE(untouched.ok);
    EXPECT_EQ(untouched.bytes, whole);
    EXPECT_EQ(untouched.copy.counts.numbers, 0u);
}

// The bytes outside the values get the text rules as well: a number grouped
// or in UTF-16LE there, which no run of digits shows, is masked.
TEST(HistoryCopy, MasksGroupedAndWideNumbersOutsideTheValues) {
    using namespace std::string_literals;
    const std::string grouped = "4111 1111 1111 1111", groupedMasked = "4111 11** **** 1111";
    std::string wide, wideMasked;
    for (char c : visa) wide += c + "\0"s;
    for (char c : maskedPan(visa)) wideMasked += c + "\0"s;
    struct Case {
        const char* name;
        std::string file;
        size_t at;
        std::string masked;
    };
    const std::string plain = plainThree(nullptr);
    Record middle;
    middle.data = element(65, "CARTAO " + grouped);
    std::vector<uint32_t> offsets;
    std::string unreached = threeRecords(middle, &offsets);
    historywriter::setLink(&unreached, offsets[2], offsets[0]);
    const std::vector<Case> cases = {
        {"in a record the chain does not reach", unreached, unreached.find(grouped), groupedMasked},
        {"past the records", plain + " " + wide + "\r\0\n\0"s, plain.size() + 1, wideMasked},
        {"past the records, across the copy's buffers",
         plain + std::string(65536 - plain.size() - 10, ' ') + grouped + " ", 65536 - 10,
         groupedMasked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMachine machine;
        const Copied out = copyThroughStructure(machine, c.file);
        ASSERT_TRUE(out.ok);
        std::string expected = c.file;
        expected.replace(c.at, c.masked.size(), c.masked);
        EXPECT_EQ(out.bytes, expected);
        EXPECT_EQ(out.copy.counts.numbers, 1u);
    }
}

TEST(HistoryCopy, MasksAPanOutsideTheReachedValuesByTheStrictRule) {
    const std::vector<OutsideCase> cases = {
        {"in the file header", [] { return plainThree(nullptr).replace(0, 16, visa); }, visa},
        {"in a record header's unread bytes",
         [] {
             std::vector<uint32_t> offsets;
             return plainThree(&offsets).replace(offsets[1] + 3, visa13.size(), visa13);
         },
         visa13},
        {"past the records", [] { return plainThree(nullptr) + "A1" + visa + "5"; }, visa},
        {"in a record the chain does not reach",
         [] {
             Record middle;
             middle.data = element(0x41, visa + std::string(33, ' '));
             std::vector<uint32_t> offsets;
             std::string file = threeRecords(middle, &offsets);
             historywriter::setLink(&file, offsets[2], offsets[0]);
             return file;
         },
         visa},
        {"in an element cut by its record's end",
         [] {
             Record middle;
             middle.data = element(65, "OK") + "A1" + visa;  // a length of 49, 16 bytes there
             return threeRecords(middle, nullptr);
         },
         visa},
        {"in a record's bytes past the 16384 the walk reads",
         [] {
             Record middle;
             middle.data = element(0x62, std::string(16382, 'R')) + "A1" + visa;
             return threeRecords(middle, nullptr);
         },
         visa},
    };
    for (const OutsideCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestMachine machine;
        const std::string source = c.build();
        ASSERT_EQ(occurrences(source, c.pan), 1u);
        const Copied out = copyThroughStructure(machine, source);
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(out.bytes, withMasked(source, {c.pan}));
        EXPECT_EQ(out.copy.counts.numbers, 1u);
    }
}

// Records over several 64 KiB reads, so that some are held back across a
// buffer's end: the copy is the whole file's masking, whatever the cut.
TEST(HistoryCopy, RecordsAcrossBuffersAndTheCopysRules) {
    TestMachine machine;
    std::vector<Record> records;
    for (uint32_t seed = 1; seed <= 120; ++seed) {
        Record record = historywriter::realisticRecord(seed);
        record.data += element(58, "EV " + visa) + element(0x41, visa + std::string(33, ' '));
        if (seed % 7 == 0) record.data += element(0x62, std::string(9000 + seed, 'R'));
        records.push_back(record);
    }
    const std::string source = historyFile(records);
    ASSERT_GT(source.size(), 3u * 65536u);
    const std::string from = machine.path("term_03.hst"), to = machine.path("copy.hst");
    machine.writeFile(from, source);
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 40);
    std::filesystem::last_write_time(machine.native(from), old);

    MaskedCopy copy;
    ASSERT_TRUE(copyHistoryFileMasked(from.c_str(), to.c_str(), &copy));
    EXPECT_EQ(machine.readFile(to), withMasked(source, {visa}));
    EXPECT_EQ(copy.counts.numbers, 240u);
    EXPECT_EQ(std::filesystem::last_write_time(machine.native(to)),
              std::filesystem::last_write_time(machine.native(from)));

    // A target that is there stays; a source that is not fails.
    machine.writeFile(to, "earlier");
    EXPECT_FALSE(copyHistoryFileMasked(from.c_str(), to.c_str(), &copy));
    EXPECT_EQ(platform::lastError(), static_cast<uint32_t>(platform::errorFileExists));
    EXPECT_EQ(machine.readFile(to), "earlier");
    EXPECT_FALSE(copyHistoryFileMasked(machine.path("term_09.hst").c_str(), to.c_str(), &copy));
    EXPECT_EQ(platform::lastError(), static_cast<uint32_t>(platform::errorFileNotFound));
}

// A damaged chain: a record whose data length runs over the next record.
// Every byte gets one reading; no PAN stays whole.
TEST(HistoryCopy, OverlappingRecordsLeaveNoPanWhole) {
    TestMachine machine;
    Record low, high;
    low.data = element(0x41, std::string(33, ' ') + visa);
    high.data = element(74, visa) + element(80, merchantCode) + "A1" + master;
    std::vector<uint32_t> offsets;
    std::string source = historyFile({low, high}, &offsets);
    historywriter::setDataLength(&source, offsets[0], 300);
    source += std::string(400, '\xFF');
    const Copied out = copyThroughStructure(machine, source);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.bytes.size(), source.size());
    EXPECT_EQ(out.bytes, withMasked(source, {visa, master}));
}

// The chain walked, then the file grew: what was added lies past the known
// records and is masked by the strict rule.
TEST(HistoryCopy, AFileThatGrewAfterItsWalk) {
    TestMachine machine;
    const std::string from = machine.path("term_03.hst"), to = machine.path("copy.hst");
    const std::string walked = historyFile({probeRecord()});
    machine.writeFile(from, walked);
    HistoryCopyState state;
    ASSERT_TRUE(findHistoryRecords(from.c_str(), &state.places));
    ASSERT_EQ(state.places.size(), 1u);
    Record added;
    added.data = element(0x41, visa + std::string(33, ' '));
    const std::string grown = walked + historywriter::recordHeader(0, 1, 24, 51) + added.data;
    machine.writeFile(from, grown);
    MaskedCopy copy;
    ASSERT_TRUE(copyHistoryThrough(&state, from.c_str(), to.c_str(), &copy));
    EXPECT_EQ(machine.readFile(to), withMasked(grown, {visa, master}));
}

// A copy whose source grew while it was read ends cut: a trailing run that
// begins like a card number is masked from its seventh digit. Any end other
// than more and last is such an end.
TEST(HistoryCopy, ACutEndMasksATrailingNumberStart) {
    const std::string file = historyFile({probeRecord()}) + "A1" + visa.substr(0, 15);
    for (int end : {static_cast<int>(platform::CopyEnd::last), 2}) {
        HistoryCopyState state;
        state.places = {{24, static_cast<uint32_t>(file.size() - 24 - 17)}};
        std::string buffer = file;
        const platform::CopyFilter filter = historyCopyFilter(&state);
        filter.pass(filter.context, buffer.data(), buffer.size(),
                    static_cast<platform::CopyEnd>(end));
        const std::string tail = buffer.substr(buffer.size() - 15);
        EXPECT_EQ(tail, end == 2 ? "411111*********" : visa.substr(0, 15));
    }
}

}  // namespace
