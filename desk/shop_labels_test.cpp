/*
 * Checks the label file from its bytes to the shown text: a file is written to a test machine,
 * read back with readShopLabels, and looked up through labelledShop.
 */
#include "desk/shop_labels.h"

#include <gtest/gtest.h>

#include "tests/support/test_machine.h"

namespace {

TEST(ShopLabels, ReadsTheDesksNamesAndShowsThemBesideTheIdentifier) {
    testsupport::TestMachine machine;
    const std::string path = machine.path("lojas.txt");
    // Mixes both line endings, a blank line, a padded identifier, a repeated one and a last line
    // without a newline.
    machine.writeFile(path,
                      "identificador\tnome\tcidade\r\n"
                      "LJ-0001\tPadaria S\xE3o Jorge\tPorto Alegre\r\n"
                      "\r\n"
                      " 7027 \tMercado Bom Pre\xE7o \r\n"
                      "1022\t\t\n"
                      "1022\tPosto Via Sul\tCanoas");
    const ShopLabels labels = readShopLabels(path.c_str());
    // Four lines carry an identifier, but 1022 has two of them; the heading and the blank line add
    // none.
    EXPECT_EQ(labels.size(), 3u);
    const struct {
        const char* shop;
        const char* shown;
    } rows[] = {
        {"LJ-0001", "LJ-0001 (Padaria S\xE3o Jorge, Porto Alegre)"},
        {"7027", "7027 (Mercado Bom Pre\xE7o)"},   // no city
        {"1022", "1022 (Posto Via Sul, Canoas)"},  // the last line of a shop counts
        {"identificador", "identificador"},        // the heading is none
        {"9999", "9999"},                          // a shop without a line
    };
    for (const auto& row : rows) EXPECT_EQ(labelledShop(labels, row.shop), row.shown) << row.shop;
    EXPECT_TRUE(readShopLabels(machine.path("nenhum.txt").c_str()).empty());
}

}  // namespace
