#include "history/masked_files.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "history/history_export.h"
#include "history/tag_shapes_testing.h"
#include "tests/support/test_machine.h"
#include "tools/history_writer.h"

namespace {

using testsupport::TestMachine;

const std::string visa = "4111111111111111";

uint32_t zlibCrc(const std::string& bytes) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// A log past one copy buffer, a PAN cut by the buffer's end.
std::string textSource() {
    std::string bytes(150000, '.');
    bytes.replace(65536 - 7, visa.size(), visa);
    return bytes + "cartao " + visa + "\n";
}

// Records enough for several buffers, a PAN in each record's message.
std::string historySource() {
    std::vector<historywriter::Record> records(2500);
    for (historywriter::Record& record : records)
        record.data = historywriter::element(65, "APROVADA " + visa) +
                      historywriter::element(69, "161118093000");
    return historywriter::historyFile(records);
}

// An older export: its header, then rows whose message holds a PAN.
std::string exportSource() {
    std::string header;
    for (const char* label : historyColumnLabels) header += std::string(label) + "\t";
    std::vector<std::string> fields(historyColumnCount);
    fields[25] = std::string(300, 'm') + " " + visa;
    std::string line;
    for (const std::string& field : fields) line += field + "\t";
    std::string text = header + "\r\n";
    for (int row = 0; row < 400; ++row) text += line + "\r\n";
    return text;
}

TEST(MaskWay, ByTheFilesOwnName) {
    const std::vector<std::pair<const char*, MaskWay>> cases = {
        {"term_03.hst", MaskWay::historyFile},
        {"TERM_49.HST", MaskWay::historyFile},
        {"C:\\Zelvo\\Servidor\\Data\\term_07.hst", MaskWay::historyFile},
        {"term07_ZV_160820_161118.txt", MaskWay::historyExport},
        {"log_ZVSERV_12/Term07_zv_.TXT", MaskWay::historyExport},
        {"term_3.hst", MaskWay::text},
        {"term_003.hst", MaskWay::text},
        {"term_03.hst.bak", MaskWay::text},
        {"term7_ZV_160820_161118.txt", MaskWay::text},
        {"term07_ZV_160820_161118.log", MaskWay::text},
        {"ZVServ_161118.log", MaskWay::text},
        {"Tubrix.log.1", MaskWay::text},
        {"", MaskWay::text},
    };
    for (const auto& [name, way] : cases) EXPECT_EQ(maskWayFor(name), way) << name;
    EXPECT_STREQ(maskWayName(MaskWay::historyFile), "historico");
    EXPECT_STREQ(maskWayName(MaskWay::historyExport), "exportacao");
    EXPECT_STREQ(maskWayName(MaskWay::text), "texto");
}

// An export an older kit wrote, masked again by its columns: the kept tags'
// columns whole (the merchant code), every other one scanned on its own, a
// column longer than the copy's buffer too.
TEST(MaskWay, AnOlderExportByItsColumns) {
    TestMachine machine;
    const std::string merchantCode = "000001029384756";
    std::string header;
    for (const char* label : historyColumnLabels) header += std::string(label) + "\t";
    std::vector<std::string> fields(historyColumnCount);
    fields[12] = visa;                                  // card name
    fields[24] = merchantCode;                          // merchant code
    fields[25] = std::string(70000, 'm') + " " + visa;  // message, past one buffer
    fields[5] = "REDE " + visa;                         // a derived column: scanned here
    std::string line;
    for (const std::string& field : fields) line += field + "\t";
    const std::string source = header + "\n" + line + "\n" + line + "\r\n";
    const std::string from = machine.path("term07_ZV_160820_161118.txt"),
                      to = machine.path("c.txt");
    machine.writeFile(from, source);

    MaskedCopy copy;
    ASSERT_TRUE(copyFileMaskedAs(maskWayFor(from.c_str()), from.c_str(), to.c_str(), &copy));
    const std::string masked = machine.readFile(to);
    EXPECT_EQ(masked.size(), source.size());
    EXPECT_EQ(masked.find(visa), std::string::npos);
    std::string expected = source;
    for (size_t at = expected.find(visa); at != std::string::npos; at = expected.find(visa, at))
        expected.replace(at, visa.size(), "411111******1111");
    EXPECT_EQ(masked, expected);
    EXPECT_EQ(copy.counts.numbers, 6u);
    EXPECT_EQ(copy.size, source.size());
}

// An older export's columns of kept tags' texts: a PAN there is masked, a
// value of the tag's shape stays, wherever a buffer ends in it, and a column
// longer than any shape is scanned from its start.
TEST(MaskWay, AnOlderExportKeepsOnlyValuesOfTheirShape) {
    std::vector<std::string> pans(historyColumnCount), shaped(historyColumnCount);
    int keptColumns = 0;
    for (int column = 0; column < historyColumnCount; ++column) {
        const uint16_t tag = historyColumnShapedTag(column);
        if (tag == 0) continue;
        ++keptColumns;
        pans[column] = visa;
        shaped[column] = shapedValue(historyTagShape(tag));
        if (historyTagShape(tag) == TagShape::serial) shaped[column] = "CH0001";
    }
    std::vector<std::string> longOne(historyColumnCount);
    longOne[24] = std::string(70000, '0') + " " + visa;  // merchant code
    auto lineOf = [](const std::vector<std::string>& fields) {
        std::string line;
        for (const std::string& field : fields) line += field + "\t";
        return line + "\r\n";
    };
    // A PAN in the fiscal document's column across the first buffer's end
    // (the copy reads 64 KiB), the first column padding the line before it.
    size_t fiscalAt = 0;
    for (int column = 0; column < 26; ++column) fiscalAt += pans[column].size() + 1;
    std::string source = lineOf(pans);
    while (source.size() + 2 * lineOf(shaped).size() + fiscalAt < 65536) source += lineOf(shaped);
    std::vector<std::string> cut = pans;
    cut[0] = std::string(65536 - 8 - source.size() - fiscalAt, ' ');
    source += lineOf(cut) + lineOf(shaped) + lineOf(longOne) + lineOf(shaped);

    TestMachine machine;
    const std::string from = machine.path("term07_ZV_160820_161118.txt"),
                      to = machine.path("c.txt");
    machine.writeFile(from, source);
    MaskedCopy copy;
    ASSERT_TRUE(copyFileMaskedAs(MaskWay::historyExport, from.c_str(), to.c_str(), &copy));
    std::string expected = source;
    for (size_t at = expected.find(visa); at != std::string::npos; at = expected.find(visa, at))
        expected.replace(at, visa.size(), "411111******1111");
    EXPECT_EQ(machine.readFile(to), expected);
    ASSERT_EQ(expected.substr(65536 - 8, 16), "411111******1111");
    EXPECT_EQ(copy.counts.numbers, 2u * static_cast<uint64_t>(keptColumns) + 1);
}

// The CRC a copy records is that of the bytes it wrote, masked ones and all,
// whichever way it was masked: the archive's own CRC of the entry then proves
// the copy.
TEST(MaskWay, EachWaysCopyRecordsTheCrcOfWhatItWrote) {
    TestMachine machine;
    const struct {
        const char* name;
        std::string source;
    } cases[] = {
        {"caixa_161118.log", textSource()},
        {"term_03.hst", historySource()},
        {"term03_ZV_160820_161118.txt", exportSource()},
    };
    for (const auto& each : cases) {
        const std::string from = machine.path(each.name),
                          to = machine.path(std::string("copia_") + each.name);
        machine.writeFile(from, each.source);
        MaskedCopy copy;
        ASSERT_TRUE(copyFileMaskedAs(maskWayFor(each.name), from.c_str(), to.c_str(), &copy))
            << each.name;
        const std::string written = machine.readFile(to);
        ASSERT_GT(written.size(), 65536u) << each.name;
        EXPECT_NE(written, each.source) << each.name;  // something was masked
        EXPECT_GT(copy.counts.numbers, 0u) << each.name;
        EXPECT_EQ(copy.size, written.size()) << each.name;
        EXPECT_EQ(copy.crc, zlibCrc(written)) << each.name;
    }
}

}  // namespace
