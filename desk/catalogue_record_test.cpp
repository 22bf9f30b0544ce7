#include "desk/catalogue_record.h"

#include <gtest/gtest.h>

namespace {

TEST(CatalogueRecord, NetworksMatchByTheirTrimmedNameWithoutCase) {
    EXPECT_EQ(networkKeyOf("  Visa Electron\t"), "visa electron");
    EXPECT_EQ(networkKeyOf("CR\xC9"
                           "DITO \xC0 VISTA"),
              "cr\xE9"
              "dito \xE0 vista");
    EXPECT_EQ(networkKeyOf("   "), "");
}

}  // namespace
