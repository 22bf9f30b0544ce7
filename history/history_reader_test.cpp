/*
 * Checks the history reader on files and records built in memory. The walk tests write a built
 * file to the test machine, open it, let walkHistoryFile call back once per record and close it;
 * the callback's context refers to the same reader, because the record's data is found there and
 * not in the callback's arguments. Where the file does not matter, bytes are loaded straight into
 * the current record and then asked for by tag. The last test feeds the same records to a scanning
 * and an indexing reader and compares their answers. A lookup answers for the record loaded last,
 * so a load or a walk has to come before it.
 */
#include "history/history_reader.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/test_machine.h"
#include "tools/history_writer.h"

namespace {

using historywriter::element;
using historywriter::historyFile;
using historywriter::Record;
using testsupport::TestMachine;

// Takes ints so that values above 127 can be written without a cast, and appends byte by byte so
// that zero bytes stay in the string; a plain literal would end at the first of them.
std::string bytes(std::initializer_list<int> values) {
    std::string text;
    for (int value : values) text += static_cast<char>(value);
    return text;
}

void load(HistoryReader& reader, const std::string& data) {
    loadCurrentRecord(reader, reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

// ---- The walk ----------------------------------------------------------------

struct Visit {
    unsigned networkIndex;
    // The length of the record as loaded, not the header's figure, so a record of 20000 bytes
    // shows here as 16384.
    unsigned dataLength;
    bool operator==(const Visit&) const = default;
};

// GoogleTest finds this by its name and argument type and uses it to print a failed comparison of
// visits readably.
void PrintTo(const Visit& visit, std::ostream* out) {
    *out << "{" << visit.networkIndex << ", " << visit.dataLength << "}";
}

// The context of recordVisit. The reader must be the one handed to walkHistoryFile, or the lengths
// noted would be those of some other record.
struct Visits {
    const HistoryReader& reader;
    std::vector<Visit> seen;
};

void recordVisit(void* context, const uint8_t* header, unsigned terminal) {
    // The number that walk() passes to walkHistoryFile, to see that it reaches the action
    // unchanged.
    EXPECT_EQ(terminal, 7u);
    Visits& visits = *static_cast<Visits*>(context);
    visits.seen.push_back({historyNetworkIndex(header), currentRecordLength(visits.reader)});
}

// Returns the visits in the order of the walk. The reader is the caller's, so after the return the
// caller can still look at the record that the walk left in it.
std::vector<Visit> walk(const TestMachine& machine, const std::string& file,
                        HistoryReader& reader) {
    const std::string path = machine.path("term_07.hst");
    machine.writeFile(path, file);
    platform::FileHandle handle =
        platform::createFile(path.c_str(), platform::genericRead, platform::shareNone,
                             platform::openExisting, platform::fileFlagWriteThrough);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with a
    // result does not allow.
    EXPECT_NE(handle, platform::invalidFile);
    Visits visits = {reader, {}};
    walkHistoryFile(reader, handle, 7, recordVisit, &visits);
    platform::closeFile(handle);
    return visits.seen;
}

// A record whose content is only filler bytes; the walk cases look at its index and length alone.
Record record(uint8_t networkIndex, size_t dataLength) {
    Record made;
    made.networkIndex = networkIndex;
    made.data = std::string(dataLength, '\0');
    return made;
}

// Records at 24, 100 and 200, the file header naming 200, 200 -> 100 -> 24,
// and 24 pointing back up to 200.
std::string chain200_100_24() {
    // A record takes its 24-byte header plus its data. The first starts at 24 behind the file
    // header and needs 52 bytes of data to end at 100; the second starts there and needs 76 to end
    // at 200.
    std::vector<Record> records = {record(1, 100 - 24 - 24), record(2, 200 - 100 - 24),
                                   record(3, 10)};
    // The oldest record points up to the newest. Only the rule that offsets must fall ends this
    // walk; following the link would go round for ever.
    records[0].link = 200;
    std::vector<uint32_t> offsets;
    std::string file = historyFile(records, &offsets);
    // The case rests on these exact offsets, so the layout is confirmed here before the file is
    // used.
    EXPECT_EQ(offsets, (std::vector<uint32_t>{24, 100, 200}));
    return file;
}

struct WalkCase {
    const char* name;
    std::string file;
    std::vector<Visit> visits;
};

std::vector<WalkCase> walkCases() {
    std::vector<WalkCase> cases;
    // Headers at 24, 53 and 83 (24 + 24 + 5, then 53 + 24 + 6), 114 bytes in all. The sums further
    // down that add up 24s, 5 and 6 are these offsets.
    const std::string three = historyFile({record(1, 5), record(2, 6), record(3, 7)});
    cases.push_back({"well-formed chain, newest first", three, {{3, 7}, {2, 6}, {1, 5}}});
    // One byte less than a header, so not even the link to the first record can be read.
    cases.push_back({"shorter than a header", std::string(23, '\0'), {}});
    cases.push_back({"no record", historyFile({}), {}});
    std::string unlinked = three;
    historywriter::setLink(&unlinked, 0, 0xFFFFFFFFu);
    cases.push_back({"file header link 0xFFFFFFFF", unlinked, {}});
    cases.push_back({"200, 100, 24", chain200_100_24(), {{3, 10}, {2, 76}, {1, 52}}});

    // A link to 0 reads the file header as a record header: its data length
    // of 0 ends the walk; with a length it is a record, and nothing lies below.
    std::string toZero = historyFile({record(1, 5), record(2, 6)});
    // Changes the link of the second record, at 53. Offset 0 is lower than 53, so the link still
    // counts as falling and is followed.
    historywriter::setLink(&toZero, 24 + 24 + 5, 0);
    cases.push_back({"link to the file header", toZero, {{2, 6}}});
    historywriter::setDataLength(&toZero, 0, 4);
    cases.push_back({"link to a file header with data", toZero, {{2, 6}, {0, 4}}});

    // The oversized record stands in the middle to show that cutting its data does not stop the
    // walk: record 1 is still reached.
    std::vector<Record> big = {record(1, 5), record(2, 20000), record(3, 4)};
    cases.push_back(
        {"data length 20000 cut to 16384", historyFile(big), {{3, 4}, {2, 16384}, {1, 5}}});

    // The length is a signed 16-bit field: 0x8000 reads as -32768 and 0xFFFF as -1. Neither these
    // nor 0 make a record, and the walk does not go on to record 1 behind the damaged one.
    for (uint16_t length : {0x8000, 0xFFFF, 0}) {
        std::vector<Record> records = {record(1, 5), record(2, 6), record(3, 7)};
        records[1].dataLength = length;
        cases.push_back({"bad data length ends the walk", historyFile(records), {{3, 7}}});
    }
    // The missing byte belongs to the newest record, which the walk meets first, so the intact
    // older ones are not visited either.
    std::string cut = three.substr(0, three.size() - 1);
    cases.push_back({"data cut short", cut, {}});
    std::string cutHeader = historyFile({record(1, 5), record(2, 6)});
    // Only 20 of the 24 header bytes are there: the link at 16 to 19 is complete, but the data
    // length at 20 is missing.
    cutHeader += historywriter::recordHeader(3, 1, 24 + 24 + 5, 7).substr(0, 20);
    historywriter::setLink(&cutHeader, 0, 24 + 24 + 5 + 24 + 6);
    cases.push_back({"header cut short", cutHeader, {}});
    std::string beyond = three;
    historywriter::setLink(&beyond, 0, 100000);
    cases.push_back({"link past the end", beyond, {}});
    // Both offsets have the top bit set and would be negative as signed 32-bit numbers.
    for (uint32_t link : {0x80000000u, 0xFFFFFFFEu}) {
        std::string far = three;
        historywriter::setLink(&far, 0, link);
        cases.push_back({"link beyond 2 GiB", far, {}});
    }
    std::string upward = three;
    // The newest record, at 83, names itself. An equal offset is not a falling one, so the record
    // is visited once and the walk ends.
    historywriter::setLink(&upward, 24 + 24 + 5 + 24 + 6, 24 + 24 + 5 + 24 + 6);
    cases.push_back({"record linking to itself", upward, {{3, 7}}});
    return cases;
}

TEST(HistoryWalk, FollowsTheChainAndEndsAtTheFirstDamage) {
    TestMachine machine;
    for (const WalkCase& each : walkCases()) {
        SCOPED_TRACE(each.name);
        // A new reader for each case: the file is written under the same path each time, and
        // nothing held from the previous one may answer for it.
        HistoryReader reader;
        EXPECT_EQ(walk(machine, each.file, reader), each.visits);
    }
}

TEST(HistoryWalk, RecordCutTo16384ReadsElementsInsideTheCut) {
    TestMachine machine;
    Record big;
    big.networkIndex = 2;
    big.data = element(3, bytes({5}));
    // Sized so that element 66 ends at 16379. Element 3 takes 3 bytes, and the 4 is the tag, 0x82
    // and two length bytes, so the value has 16360 bytes and ends at 16367; the 12 bytes of
    // element 66 follow.
    big.data += element(65, std::string(16379 - 12 - big.data.size() - 4, 'a'));
    big.data += element(66, "0123456789");  // ends 5 bytes before the cut
    // Starts at 16379: tag, length and three characters of the value lie before the cut at 16384,
    // the rest beyond it. The lookup must report the element as truncated and not give the three
    // characters.
    big.data += element(67, "across the cut");
    big.data += std::string(20000 - big.data.size(), 'z');
    HistoryReader reader;
    ASSERT_EQ(walk(machine, historyFile({big}), reader), (std::vector<Visit>{{2, 16384}}));
    char text[100];
    EXPECT_EQ(readText(reader, 66, text, sizeof text), historyOk);
    EXPECT_STREQ(text, "0123456789");
    EXPECT_EQ(readText(reader, 67, text, sizeof text), historyTruncated);
}

// A file many times the size of one read: every record arrives whole, the
// large ones cut to 16384 bytes, newest first.
struct LongWalk {
    const HistoryReader& reader;
    std::vector<Record> records;
    // Counts down from the number of records, because the list is oldest first and the walk newest
    // first. It is the index just above the record expected next.
    size_t next;
};

void checkRecord(void* context, const uint8_t*, unsigned) {
    auto* walk = static_cast<LongWalk*>(context);
    // Guards the decrement below from wrapping if the walk delivers more records than were
    // written. A fatal assertion leaves only this callback, and the walk goes on.
    ASSERT_GT(walk->next, 0u);
    const std::string& data = walk->records[--walk->next].data;
    const std::string expected = data.substr(0, 16384);
    ASSERT_EQ(currentRecordLength(walk->reader), expected.size()) << "record " << walk->next;
    // Compares inside ASSERT_TRUE so that a failure names the record without printing up to 16 KB
    // of binary data twice.
    ASSERT_TRUE(std::string(reinterpret_cast<const char*>(currentRecordData(walk->reader)),
                            currentRecordLength(walk->reader)) == expected)
        << "record " << walk->next;
}

TEST(HistoryWalk, LongFileArrivesRecordByRecord) {
    TestMachine machine;
    HistoryReader reader;
    LongWalk expected = {reader, {}, 0};
    for (uint32_t i = 0; i < 1500; ++i) {
        Record made = historywriter::realisticRecord(i);
        // Longer than the 16384-byte buffer whatever the record held before, so these records must
        // arrive cut.
        if (i % 97 == 5) made.data += std::string(17000 + i, static_cast<char>(i));
        // Exactly the size of the buffer, cut or padded with zeros to it: the longest record that
        // must arrive whole.
        if (i % 89 == 7) made.data.resize(16384);
        expected.records.push_back(made);
    }
    const std::string path = machine.path("term_00.hst");
    machine.writeFile(path, historyFile(expected.records));
    platform::FileHandle handle =
        platform::createFile(path.c_str(), platform::genericRead, platform::shareNone,
                             platform::openExisting, platform::fileFlagWriteThrough);
    ASSERT_NE(handle, platform::invalidFile);
    // Set only now that the list is complete, since checkRecord takes one off before it looks.
    expected.next = expected.records.size();
    walkHistoryFile(reader, handle, 0, checkRecord, &expected);
    platform::closeFile(handle);
    // The callback cannot notice a walk that stops early; only a count run down to 0 shows that
    // the oldest record was reached.
    EXPECT_EQ(expected.next, 0u);
}

TEST(HistoryWalk, CurrentRecordIsEmptyAfterAFailedDataRead) {
    TestMachine machine;
    HistoryReader reader;
    // Gives the reader a record with tag 3. If it outlived the failed read, its fields would be
    // taken for those of the damaged record.
    load(reader, element(3, bytes({5})));
    const std::string file = historyFile({record(1, 5)});
    // Leaves three of the five data bytes, so the header is read and the data is not.
    EXPECT_TRUE(walk(machine, file.substr(0, file.size() - 2), reader).empty());
    EXPECT_EQ(currentRecordLength(reader), 0);
    uint32_t number = 0;
    EXPECT_EQ(readNumber(reader, 3, &number), historyNotFound);
}

// ---- Elements ----------------------------------------------------------------

TEST(HistoryElements, NextElementYieldsTagLengthValueAndTagStart) {
    // Two filler bytes, the two-byte tag 0x1F22 with the value AB, then tag 3 with the value 5.
    // The first element therefore starts at 2, has its value at 5 and ends at 7, with 3 of the 10
    // bytes left.
    const std::string data = bytes({0x00, 0xFF, 0x1F, 0x22, 0x02, 'A', 'B', 0x03, 0x01, 0x05});
    const uint8_t* start = reinterpret_cast<const uint8_t*>(data.data());
    const uint8_t* cursor = start;
    uint32_t remaining = static_cast<uint32_t>(data.size());
    uint16_t tag = 0, length = 0;
    const uint8_t *value = nullptr, *tagStart = nullptr;
    ASSERT_EQ(nextElement(&cursor, &remaining, false, &tag, &length, &value, &tagStart), 0);
    EXPECT_EQ(tag, 0x1F22);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(value, start + 5);
    EXPECT_EQ(tagStart, start + 2);
    EXPECT_EQ(cursor, start + 7);
    EXPECT_EQ(remaining, 3u);

    // The value-skip flag stops at the value and gives no value position.
    value = nullptr;
    // Takes only tag and length, 2 of the 3 bytes left, so the cursor stands on the value at 9.
    ASSERT_EQ(nextElement(&cursor, &remaining, true, &tag, &length, &value, nullptr), 0);
    EXPECT_EQ(tag, 3);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(cursor, start + 9);
    EXPECT_EQ(remaining, 1u);

    // Outputs are optional; a failure leaves cursor and count as they were.
    const uint8_t* end = start + data.size();
    // Nothing left is the ordinary end, -2; the cut element below is damage, -3. A caller stepping
    // through elements tells the two apart by this.
    uint32_t none = 0;
    EXPECT_EQ(nextElement(&end, &none, false, nullptr, nullptr, nullptr, nullptr), -2);
    const std::string cut = bytes({0x44, 0x05, 'A'});
    const uint8_t* at = reinterpret_cast<const uint8_t*>(cut.data());
    uint32_t left = 3;
    EXPECT_EQ(nextElement(&at, &left, false, nullptr, nullptr, nullptr, nullptr), -3);
    EXPECT_EQ(at, reinterpret_cast<const uint8_t*>(cut.data()));
    EXPECT_EQ(left, 3u);
    // With the value skipped a short value is not looked at.
    EXPECT_EQ(nextElement(&at, &left, true, &tag, &length, nullptr, nullptr), 0);
    // The length is given as written, 5, though only one byte is left. Whoever skips values has to
    // compare it with the remaining count before using it.
    EXPECT_EQ(length, 5);
}

struct ElementCase {
    const char* name;
    std::string data;
    uint16_t tag;
    int16_t result;
    uint32_t number;   // readNumber's answer when result is 0
    std::string text;  // readText's answer (capacity 100) when result is 0
};

TEST(HistoryElements, ReadersFollowTheEncoding) {
    HistoryReader reader;
    // The value has five bytes, and as a number only the last four remain: BCDE, 0x42434445.
    const std::string long83 = bytes({0x44, 0x83, 0x00, 0x00, 0x05}) + "ABCDE";
    // A length byte of 0x80 or more says how many length bytes follow. 32768 is refused as too
    // long (-4) whatever the data holds; 32767 passes that limit and fails only because the data
    // ends first (-3). Damage hides what lies behind it, since the next element is found through
    // the length of the one before, but not what lies in front.
    const ElementCase cases[] = {
        {"filler before a tag", bytes({0x00, 0xFF, 0x03, 0x01, 0x05}), 3, 0, 5, "\x05"},
        {"absent tag", bytes({0x00, 0xFF, 0x03, 0x01, 0x05}), 4, -2, 0, ""},
        {"empty record", "", 3, -2, 0, ""},
        {"only filler", bytes({0x00, 0xFF, 0x00}), 3, -2, 0, ""},
        {"two-byte tag", bytes({0x1F, 0x22, 0x02, 'A', 'B'}), 7970, 0, 0x4142, "AB"},
        {"two-byte tag is not its first byte", bytes({0x1F, 0x22, 0x02, 'A', 'B'}), 0x1F, -2, 0,
         ""},
        {"second tag byte missing", bytes({0x9F}), 0x9F02, -3, 0, ""},
        {"length byte missing", bytes({0x03}), 3, -3, 0, ""},
        {"long form length 3", bytes({0x44, 0x82, 0x00, 0x03, 'A', 'B', 'C'}), 68, 0, 0x414243,
         "ABC"},
        {"long form 0x80 is length 0", bytes({0x44, 0x80}), 68, 0, 0, ""},
        {"0x83 00 00 05", long83, 68, 0, 0x42434445, "ABCDE"},
        {"0x83 00 80 00 is too long", bytes({0x44, 0x83, 0x00, 0x80, 0x00}), 68, -4, 0, ""},
        {"0x82 7F FF is 32767, more than any record",
         bytes({0x44, 0x82, 0x7F, 0xFF}) + std::string(100, 'x'), 68, -3, 0, ""},
        {"0x82 80 00 is too long", bytes({0x44, 0x82, 0x80, 0x00}), 68, -4, 0, ""},
        {"length bytes cut", bytes({0x44, 0x82, 0x00}), 68, -3, 0, ""},
        {"value cut", bytes({0x44, 0x03, 'A', 'B'}), 68, -3, 0, ""},
        {"damage in front of the tag", bytes({0x44, 0x83, 0x00, 0x80, 0x00, 0x03, 0x01, 0x05}), 3,
         -4, 0, ""},
        {"damage behind the tag does not matter", bytes({0x03, 0x01, 0x05, 0x44, 0x09}), 3, 0, 5,
         "\x05"},
        {"six-byte number keeps the last four bytes",
         bytes({0x08, 0x06, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06}), 8, 0, 50595078,
         bytes({1, 2, 3, 4, 5, 6})},
        {"zero-length number is 0", bytes({0x05, 0x00}), 5, 0, 0, ""},
        {"same tag twice: the first", element(66, "first") + element(66, "second"), 66, 0,
         0x69727374, "first"},
        {"values are not searched", element(65, bytes({0x03, 0x01, 0x07})), 3, -2, 0, ""},
    };
    for (const ElementCase& each : cases) {
        SCOPED_TRACE(each.name);
        load(reader, each.data);
        // A value that no case expects, so where 0 is the right answer it must really have been
        // written.
        uint32_t number = 0xDEADBEEF;
        EXPECT_EQ(readNumber(reader, each.tag, &number), each.result);
        if (each.result == 0) {
            EXPECT_EQ(number, each.number);
        }
        char text[100];
        // The second lookup in the same record. For a one-byte tag it is answered from the index
        // that readNumber's lookup had built, so both ways have to give the result in the table.
        EXPECT_EQ(readText(reader, each.tag, text, sizeof text), each.result);
        if (each.result == 0) {
            EXPECT_EQ(std::string(text), each.text);
        }
    }
}

TEST(HistoryElements, FindElementCountsOccurrences) {
    HistoryReader reader;
    load(reader, element(66, "a") + element(3, bytes({1})) + element(66, "bc") + element(66, ""));
    uint16_t length = 0;
    const uint8_t* value = nullptr;
    // An occurrence above 0 is not answered from the index, which holds one place per tag.
    ASSERT_EQ(findElement(reader, 66, 1, &length, &value), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(value), length), "bc");
    ASSERT_EQ(findElement(reader, 66, 2, &length, &value), 0);
    // An empty value is still an occurrence: the result is 0 with length 0, unlike the -2 for the
    // fourth.
    EXPECT_EQ(length, 0);
    EXPECT_EQ(findElement(reader, 66, 3, &length, &value), -2);
}

TEST(HistoryElements, ReadTextCutsAtCapacity) {
    HistoryReader reader;
    const std::string hundred(100, 'x');
    // 100 and 99 characters against a capacity of 100, which includes the terminator: the first
    // loses one character and gives -12, the second just fits. The text is terminated in both
    // cases.
    load(reader, element(65, hundred) + element(66, hundred.substr(1)));
    char text[100];
    EXPECT_EQ(readText(reader, 65, text, 100), -12);
    EXPECT_EQ(std::string(text), hundred.substr(1));
    EXPECT_EQ(readText(reader, 66, text, 100), 0);
    EXPECT_EQ(std::string(text), hundred.substr(1));
    EXPECT_EQ(readText(reader, 65, text, 1), -12);
    EXPECT_EQ(text[0], '\0');
    for (int capacity : {0, -1}) EXPECT_EQ(readText(reader, 65, text, capacity), -8);
    load(reader, element(65, ""));
    // The capacity is refused even where there is nothing to copy, because the terminator needs
    // its byte.
    EXPECT_EQ(readText(reader, 65, text, 0), -8);
    EXPECT_EQ(readText(reader, 65, text, 1), 0);
}

struct DateTimeCase {
    std::string text;
    int16_t result;
    HistoryDateTime expected;
};

TEST(HistoryElements, ReadDateTimeTakesTwelveCharacters) {
    HistoryReader reader;
    // Six groups of two characters, the year counted from 2000: 16 gives 116 and 99 gives 199.
    // Ranges are not checked, so month 0 passes. In the third case the groups 99, 12, "x1", " 5",
    // "aa" and "+7" give 199, 12, 0, 5, 0 and 7. Thirteen characters give -12 as a cut text does,
    // and twelve bytes ending in zero count as eleven characters.
    const DateTimeCase cases[] = {
        {"160125143005", 0, {116, 1, 25, 14, 30, 5}},
        {"000000000000", 0, {100, 0, 0, 0, 0, 0}},
        // Groups read as atoi does: blanks and a sign, then leading digits.
        {"9912x1 5aa+7", 0, {199, 12, 0, 5, 0, 7}},
        {"16012514300", -3, {}},
        {"1601251430051", -12, {}},
        {std::string("16012514300\0", 12), -3, {}},
        {"", -3, {}},
    };
    for (const DateTimeCase& each : cases) {
        SCOPED_TRACE(each.text);
        load(reader, element(69, each.text));
        HistoryDateTime when{};
        ASSERT_EQ(readDateTime(reader, 69, &when), each.result);
        // After a failure there is no date-time to compare.
        if (each.result != 0) continue;
        EXPECT_EQ(when.years, each.expected.years);
        EXPECT_EQ(when.month, each.expected.month);
        EXPECT_EQ(when.day, each.expected.day);
        EXPECT_EQ(when.hour, each.expected.hour);
        EXPECT_EQ(when.minute, each.expected.minute);
        EXPECT_EQ(when.second, each.expected.second);
    }
    // A missing tag gives -2, whereas the empty value in the table gives -3: the field is there
    // but too short.
    load(reader, "");
    HistoryDateTime when{};
    EXPECT_EQ(readDateTime(reader, 69, &when), -2);
}

TEST(HistoryElements, ReadBytesRefusesAValueLongerThanTheBuffer) {
    HistoryReader reader;
    // Sixteen bytes ending in a zero: the zero belongs to the value and must be counted, and with
    // no terminator added a buffer of 16 is enough.
    load(reader, element(50, std::string("ABCDEFGHIJKLMNO\0", 16)));
    uint8_t buffer[16];
    uint16_t length = 0;
    ASSERT_EQ(readBytes(reader, 50, buffer, 16, &length), 0);
    EXPECT_EQ(length, 16);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 16),
              std::string("ABCDEFGHIJKLMNO\0", 16));
    // One byte short is an error here; the value is not cut to fit as readText does.
    EXPECT_EQ(readBytes(reader, 50, buffer, 15, &length), -4);
    EXPECT_EQ(readBytes(reader, 51, buffer, 16, &length), -2);
}

// ---- The tag index against the plain scan ----------------------------------

// Realistic records, then the same records damaged: cut anywhere, bytes
// changed, a long length put in front.
std::vector<std::string> variedRecords() {
    std::vector<std::string> records;
    // A fixed start gives the same records on every run, so a failure can be repeated. It must not
    // be 0, from which the shifts and exclusive-ors below would never get away.
    uint32_t state = 12345;
    auto random = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (uint32_t seed = 0; seed < 300; ++seed) {
        std::string data = historywriter::realisticRecord(seed).data;
        records.push_back(data);
        // Keeps from 0 to size - 1 bytes, so the cut can fall inside a tag, a length or a value,
        // or leave an empty record.
        records.push_back(data.substr(0, random() % data.size()));
        std::string changed = data;
        // The right side is evaluated first, so the new byte is drawn before its position.
        // Positions may repeat.
        for (int i = 0; i < 4; ++i)
            changed[random() % changed.size()] = static_cast<char>(random());
        records.push_back(changed);
        // Tag 0x41 with the length 0x010000, 65536, which is above 32767: the damage comes before
        // the first real element, so no tag can be found in this record.
        records.push_back(bytes({0x41, 0x83, 0x01, 0x00, 0x00}) + data);
        std::string noise(random() % 64, '\0');
        // About one byte in seven is set to 0x1F, the start of a two-byte tag, which plain random
        // bytes would rarely give. The noise is read as elements, so the real record behind it may
        // be entered in the middle of an element.
        for (char& c : noise) c = static_cast<char>(random() % 7 == 0 ? 0x1F : random());
        records.push_back(noise + data);
    }
    return records;
}

TEST(HistoryElementIndex, AnswersAsTheScanFromTheStartDoes) {
    std::vector<uint16_t> tags;
    for (uint16_t tag = 0; tag < 256; ++tag) tags.push_back(tag);
    // Tags of two bytes have no slot in the index and go to the scan in both readers; 0x0100 is
    // the first value past the 256 slots.
    for (uint16_t tag : {0x1F22, 0x9F02, 0x5F2A, 0xFFFF, 0x0100}) tags.push_back(tag);
    // Both readers are kept for the whole run on purpose: index slots filled for earlier records
    // remain in the array, and one wrongly taken as valid would give a different answer from the
    // scan.
    HistoryReader scanned(ElementIndexing::off);
    HistoryReader indexed(ElementIndexing::on);
    for (const std::string& data : variedRecords()) {
        load(scanned, data);
        load(indexed, data);
        for (uint16_t tag : tags) {
            // The same marks for both readers, so that an output written on failure by one way and
            // left alone by the other shows as a difference.
            uint16_t lengths[2] = {0xAAAA, 0xAAAA};
            const uint8_t* values[2] = {nullptr, nullptr};
            const int16_t results[2] = {
                findElement(scanned, tag, 0, &lengths[0], &values[0]),
                findElement(indexed, tag, 0, &lengths[1], &values[1]),
            };
            ASSERT_EQ(results[0], results[1]) << "tag " << tag;
            ASSERT_EQ(lengths[0], lengths[1]) << "tag " << tag;
            // The same place in each reader's own copy of the record.
            ASSERT_EQ(values[0] ? values[0] - currentRecordData(scanned) : -1,
                      values[1] ? values[1] - currentRecordData(indexed) : -1)
                << "tag " << tag;
        }
    }
}

}  // namespace
