/*
 * Checks card masking, control characters and untouched text, with each table row run through both
 * shownText and holdsCardNumber.
 */
#include "reader/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShownText, ACardNumberIsMaskedAndAControlCharacterShownAsAQuestionMark) {
    struct Case {
        std::string text, shown;
    } cases[] = {
        {"log/cartao_4532019473528015.log", "log/cartao_453201******8015.log"},
        {"4532 0194 7352 8015", "4532 01** **** 8015"},
        {"linha\x1b[2Jforjada\r\n", "linha?[2Jforjada??"},
        {"log_ZVSERV_1/Log/ZVServ_161117.log", "log_ZVSERV_1/Log/ZVServ_161117.log"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shownText(c.text), c.shown) << c.text;
        // Only the card rows contain "4532", so the escape-sequence row also shows that control
        // characters alone do not count as a card.
        EXPECT_EQ(holdsCardNumber(c.text), c.text.find("4532") != std::string::npos) << c.text;
    }
}

}  // namespace
