// Values for the history tests: one of each kept tag's shape, and the kept
// tags themselves, so that a test covers every one of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/history_tags.h"

// Each value must pass historyValueKeptWhole for a tag of its shape: the right form, and no issued
// card number in its digits.
inline std::string shapedValue(TagShape shape) {
    using namespace std::string_literals;
    switch (shape) {
        case TagShape::number:
            // The bytes 00 0F 42 3F, most significant first, are 999999. The s suffix keeps the
            // leading zero byte, at which a plain literal would end.
            return "\x00\x0F\x42\x3F"s;
        case TagShape::amount:
            return "000000012345";
        case TagShape::date:
            return "160301";
        case TagShape::dateTime:
            return "161118093000";
        case TagShape::accessKey:
            return "35161112345678000190550010000012341000012349";
        case TagShape::reference:
            return "401288888888";
        case TagShape::authorization:
            return "A1B2C3";
        case TagShape::logicalNumber:
            return "PV123456";
        case TagShape::merchantCode:
            return "000001234567890";
        case TagShape::serial:
            // Six characters and ten zero bytes fill the 16 that a serial may have.
            return "CH0001\0\0\0\0\0\0\0\0\0\0"s;
        case TagShape::hash:
            return std::string(40, '7');
        case TagShape::none:
            break;
    }
    return "";
}

inline std::vector<uint16_t> keptHistoryTags() {
    std::vector<uint16_t> tags;
    // The policy table is asked for each one-byte tag, so a tag newly kept there joins the tests
    // by itself.
    for (uint16_t tag = 1; tag < 256; ++tag)
        if (historyTagPolicy(tag) == TagPolicy::keep) tags.push_back(tag);
    return tags;
}
