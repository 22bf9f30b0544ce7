/*
 * Tests the AES code against published vectors, and for what a key setup may and may not change in
 * a context. Contexts are first filled with a known byte pattern, so a word that a key setup
 * failed to write, or wrongly wrote, shows up in a comparison. The remaining test encrypts and
 * decrypts random blocks and expects the plaintext back.
 */
#include "crypto/aes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// The key and the plaintext follow a fixed pattern, so a row needs only the key size and the
// expected result.
struct KnownAnswer {
    int keyBits;
    uint8_t ciphertext[16];
};

// FIPS-197 Appendix C: key 00 01 02 ... (keyBits / 8 bytes), plaintext
// 00 11 22 ... ff.
const KnownAnswer kAppendixC[] = {
    {128,
     {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30, 0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5,
      0x5a}},
    {192,
     {0xdd, 0xa9, 0x7c, 0xa4, 0x86, 0x4c, 0xdf, 0xe0, 0x6e, 0xaf, 0x70, 0xa0, 0xec, 0x0d, 0x71,
      0x91}},
    {256,
     {0x8e, 0xa2, 0xb7, 0xca, 0x51, 0x67, 0x45, 0xbf, 0xea, 0xfc, 0x49, 0x90, 0x4b, 0x49, 0x60,
      0x89}},
};

// A context whose every byte is a known pattern, to see what a call changed.
AesContext patternContext(uint8_t fill) {
    AesContext context;
    std::memset(&context, fill, sizeof context);
    return context;
}

// 44, 52 or 60 words. Words beyond these may differ between equal keys: after a 256-bit key, a
// 128-bit one leaves the old tail in place.
int usedWords(const AesContext& context) {
    return 4 * (context.rounds + 1);
}

void expectSameSchedules(const AesContext& a, const AesContext& b) {
    // Stops this helper when the rounds differ, since the loop bound is taken from a alone.
    ASSERT_EQ(a.rounds, b.rounds);
    for (int i = 0; i < usedWords(a); ++i) {
        EXPECT_EQ(a.encRoundKeys[i], b.encRoundKeys[i]) << "encryption word " << i;
        EXPECT_EQ(a.decRoundKeys[i], b.decRoundKeys[i]) << "decryption word " << i;
    }
}

TEST(Aes, AppendixCVectorsBothDirectionsOutOfPlaceAndInPlace) {
    for (const KnownAnswer& v : kAppendixC) {
        SCOPED_TRACE(v.keyBits);
        uint8_t key[32];
        uint8_t plain[16];
        for (int i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(i);
        // The largest value, 0x11 * 15 = 0xFF, still fits a byte.
        for (int i = 0; i < 16; ++i) plain[i] = static_cast<uint8_t>(0x11 * i);

        AesContext context = patternContext(0xA5);
        aesSetKey(&context, key, v.keyBits);
        // The round count is 10, 12 or 14, for instance 192 / 32 + 6 = 12.
        EXPECT_EQ(context.rounds, v.keyBits / 32 + 6);

        uint8_t out[16];
        aesEncryptBlock(&context, plain, out);
        EXPECT_EQ(0, std::memcmp(out, v.ciphertext, 16));
        aesDecryptBlock(&context, v.ciphertext, out);
        EXPECT_EQ(0, std::memcmp(out, plain, 16));

        uint8_t block[16];
        std::memcpy(block, plain, 16);
        aesEncryptBlock(&context, block, block);
        EXPECT_EQ(0, std::memcmp(block, v.ciphertext, 16));
        aesDecryptBlock(&context, block, block);
        EXPECT_EQ(0, std::memcmp(block, plain, 16));
    }
}

TEST(Aes, SecondKeyReplacesBothSchedules) {
    uint8_t first[32];
    uint8_t second[32];
    for (int i = 0; i < 32; ++i) {
        first[i] = static_cast<uint8_t>(0xF0 ^ i);
        second[i] = static_cast<uint8_t>(7 * i + 3);
    }
    // Every pair of sizes, so a shorter schedule over a longer one is covered.
    for (int firstBits : {128, 192, 256}) {
        for (int secondBits : {128, 192, 256}) {
            SCOPED_TRACE(testing::Message() << firstBits << " then " << secondBits);
            AesContext reused = patternContext(0x00);
            aesSetKey(&reused, first, firstBits);
            aesSetKey(&reused, second, secondBits);

            // The opposite fill: a used word that the second setup skipped would hold 0xFF here
            // but not a leftover from the first key.
            AesContext fresh = patternContext(0xFF);
            aesSetKey(&fresh, second, secondBits);
            expectSameSchedules(reused, fresh);

            const uint8_t plain[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
            uint8_t a[16];
            uint8_t b[16];
            aesEncryptBlock(&reused, plain, a);
            aesEncryptBlock(&fresh, plain, b);
            EXPECT_EQ(0, std::memcmp(a, b, 16));
            // Decrypting the plaintext is meaningful here, as only the agreement of the two
            // decryption schedules matters.
            aesDecryptBlock(&reused, plain, a);
            aesDecryptBlock(&fresh, plain, b);
            EXPECT_EQ(0, std::memcmp(a, b, 16));
        }
    }
}

TEST(Aes, UnsupportedKeyLengthLeavesContextUntouched) {
    uint8_t key[64] = {};
    // Includes neighbours of the valid sizes and also 160 and 224, which are whole numbers of
    // 32-bit words yet no AES key size.
    for (int bits : {100, 0, -128, 64, 127, 129, 160, 224, 255, 257, 512}) {
        SCOPED_TRACE(bits);
        AesContext context = patternContext(0x5A);
        // A valid setup comes first, so there is a real schedule to preserve; the comparison also
        // covers the pattern left in its unused tail.
        aesSetKey(&context, key, 128);
        AesContext before = context;
        aesSetKey(&context, key, bits);
        EXPECT_EQ(0, std::memcmp(&before, &context, sizeof context));
    }
}

TEST(Aes, RoundTripOfRandomBlocks) {
    std::mt19937 rng(20240611);
    for (int keyBits : {128, 192, 256}) {
        for (int n = 0; n < 300; ++n) {
            uint8_t key[32];
            uint8_t plain[16];
            for (uint8_t& b : key) b = static_cast<uint8_t>(rng());
            for (uint8_t& b : plain) b = static_cast<uint8_t>(rng());
            AesContext context;
            aesSetKey(&context, key, keyBits);

            uint8_t cipher[16];
            uint8_t back[16];
            aesEncryptBlock(&context, plain, cipher);
            aesDecryptBlock(&context, cipher, back);
            // Without this check, a cipher that merely copied its input would pass the round trip.
            ASSERT_NE(0, std::memcmp(plain, cipher, 16)) << keyBits << " bits, case " << n;
            ASSERT_EQ(0, std::memcmp(plain, back, 16)) << keyBits << " bits, case " << n;
        }
    }
}

}  // namespace
