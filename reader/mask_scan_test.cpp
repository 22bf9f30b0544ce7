#include "reader/mask_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/card_mask.h"
#include "common/masked_copy.h"
#include "history/history_copy.h"
#include "history/tag_shapes_testing.h"
#include "tests/support/test_machine.h"
#include "tools/history_writer.h"

namespace {

struct Scanned {
    bool found;
    uint64_t at;
    uint64_t numbers;
};

// The text masker's scan of text fed in pieces of the given size.
Scanned scanText(const std::string& text, size_t piece) {
    CardMaskStream stream;
    MaskScan scan(textMaskFilter(&stream));
    for (size_t at = 0; at < text.size(); at += piece)
        scan.feed(text.data() + at, std::min(piece, text.size() - at));
    scan.finish();
    return {scan.foundNumber(), scan.firstChange(), stream.counts.numbers};
}

TEST(MaskScan, FindsWhereTheMaskerWouldFirstChangeAByteWhereverThePiecesEnd) {
    const std::string before(65536 - 8, 'x');
    // The PAN straddles the scan's own buffer and every piece size's edge.
    const std::string text = before + " 4111111111111111 e 5555555555554444\r\n";
    for (size_t piece : {1u, 7u, 4096u, 65536u, 1u << 20}) {
        const Scanned scanned = scanText(text, piece);
        EXPECT_TRUE(scanned.found) << piece;
        // Its first six digits stay: the first change is the seventh.
        EXPECT_EQ(scanned.at, before.size() + 1 + 6) << piece;
        EXPECT_EQ(scanned.numbers, 2u) << piece;
    }
}

TEST(MaskScan, WhatTheMaskerLeavesAloneIsNoFinding) {
    for (const char* text :
         {"", "411111******1111 ja mascarado", "NF-e 3516 0612 3456 7800 0199\r\n",
          "valor 4111111111111112 invalido pelo Luhn"}) {
        const Scanned scanned = scanText(text, 3);
        EXPECT_FALSE(scanned.found) << text;
        EXPECT_EQ(scanned.numbers, 0u) << text;
    }
}

// A history file the packer did not mask: a PAN in a kept tag, or grouped in
// a record the chain does not reach, is a finding; values of the kept tags'
// shapes are none.
TEST(MaskScan, AHistoryFileByItsTagsShapesAndItsOtherBytes) {
    using historywriter::element;
    historywriter::Record shaped, panInTag, unreached;
    for (uint16_t tag : keptHistoryTags())
        shaped.data += element(tag, shapedValue(historyTagShape(tag)));
    panInTag.data = shaped.data + element(80, "4111111111111111");
    unreached.data = element(65, "CARTAO 4111 1111 1111 1111");
    std::vector<uint32_t> offsets;
    std::string skipping = historywriter::historyFile({shaped, unreached, shaped}, &offsets);
    historywriter::setLink(&skipping, offsets[2], offsets[0]);
    const struct {
        const char* name;
        std::string file;
        bool found;
    } cases[] = {
        {"shaped values", historywriter::historyFile({shaped, shaped}), false},
        {"a PAN in a kept tag", historywriter::historyFile({shaped, panInTag}), true},
        {"grouped where the chain does not reach", skipping, true},
    };
    for (const auto& c : cases) {
        testsupport::TestMachine machine;
        const std::string path = machine.path("term_01.hst");
        machine.writeFile(path, c.file);
        HistoryCopyState state;
        ASSERT_TRUE(findHistoryRecords(path.c_str(), &state.places));
        MaskScan scan(historyCopyFilter(&state));
        scan.feed(c.file.data(), c.file.size());
        scan.finish();
        EXPECT_EQ(scan.foundNumber(), c.found) << c.name;
        EXPECT_EQ(historyCopyCounts(state).numbers, c.found ? 1u : 0u) << c.name;
    }
}

}  // namespace
