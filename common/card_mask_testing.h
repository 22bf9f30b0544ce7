// The copy loop of card_mask.h for the masker's tests, over a buffer of
// capacity bytes; reads[i] bounds the i-th read, the last one every later read.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/card_mask.h"
#include "common/card_mask_properties.h"

using Masked = cardmaskcheck::Masked;

inline Masked copyMasked(const std::string& source, size_t capacity,
                         const std::vector<size_t>& reads,
                         CardStreamEnd end = CardStreamEnd::complete) {
    std::vector<char> buffer(capacity);
    CardMaskStream stream;
    Masked out;
    size_t offset = 0;
    size_t held = 0;
    for (size_t call = 0;; ++call) {
        const size_t limit = reads[std::min(call, reads.size() - 1)];
        const size_t got = std::min({capacity - held, limit, source.size() - offset});
        if (got == 0) break;
        std::memcpy(buffer.data() + held, source.data() + offset, got);
        offset += got;
        const size_t ready = maskCardsInBuffer(stream, buffer.data(), held + got);
        out.text.append(buffer.data(), ready);
        held = held + got - ready;
        EXPECT_LE(held, cardMaskMaxHeld);
        std::memmove(buffer.data(), buffer.data() + ready, held);
    }
    maskCardsAtEnd(stream, buffer.data(), held, end);
    out.text.append(buffer.data(), held);
    out.counts = stream.counts;
    return out;
}

// A value scanned on its own: a fresh stream, its bytes the stream's all.
inline Masked maskOnItsOwn(const std::string& value) {
    return cardmaskcheck::maskWhole(value);
}

// UTF-16LE text of ASCII text: each character and a zero byte.
inline std::string utf16(const std::string& text) {
    std::string wide;
    for (char c : text) wide += std::string{c, '\0'};
    return wide;
}

// UTF-16BE text of ASCII text: a zero byte and each character.
inline std::string utf16be(const std::string& text) {
    std::string wide;
    for (char c : text) wide += std::string{'\0', c};
    return wide;
}
