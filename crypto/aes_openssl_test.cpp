// Differential test against OpenSSL's libcrypto as an independent reference.
#include <gtest/gtest.h>
#include <openssl/aes.h>

#include <cstring>
#include <random>

#include "crypto/aes.h"

namespace {

// Compares 3000 random key and block pairs per key size. The fixed seed gives the same sequence on
// every run, so a failure can be repeated.
TEST(AesAgainstOpenssl, RandomKeysAndBlocksMatchInBothDirections) {
    std::mt19937 rng(0x5EED);
    for (int keyBits : {128, 192, 256}) {
        for (int n = 0; n < 3000; ++n) {
            uint8_t key[32];
            uint8_t block[16];
            // All 32 bytes are filled for every size; shorter keys use just the first 16 or 24.
            for (uint8_t& b : key) b = static_cast<uint8_t>(rng());
            for (uint8_t& b : block) b = static_cast<uint8_t>(rng());

            AesContext context;
            aesSetKey(&context, key, keyBits);
            AES_KEY encKey;
            AES_KEY decKey;
            // OpenSSL returns 0 on success and keeps separate schedules for the two directions.
            ASSERT_EQ(0, AES_set_encrypt_key(key, keyBits, &encKey));
            ASSERT_EQ(0, AES_set_decrypt_key(key, keyBits, &decKey));

            uint8_t expected[16];
            uint8_t actual[16];
            uint8_t inPlace[16];

            AES_encrypt(block, expected, &encKey);
            aesEncryptBlock(&context, block, actual);
            std::memcpy(inPlace, block, 16);
            aesEncryptBlock(&context, inPlace, inPlace);
            ASSERT_EQ(0, std::memcmp(expected, actual, 16)) << "encrypt, " << keyBits << " bits";
            ASSERT_EQ(0, std::memcmp(expected, inPlace, 16)) << "encrypt in place";

            // Decrypts the random block itself, not the ciphertext from above. Any 16 bytes are a
            // valid AES input, so this direction is compared with the reference independently of
            // encryption.
            AES_decrypt(block, expected, &decKey);
            aesDecryptBlock(&context, block, actual);
            std::memcpy(inPlace, block, 16);
            aesDecryptBlock(&context, inPlace, inPlace);
            ASSERT_EQ(0, std::memcmp(expected, actual, 16)) << "decrypt, " << keyBits << " bits";
            ASSERT_EQ(0, std::memcmp(expected, inPlace, 16)) << "decrypt in place";
        }
    }
}

}  // namespace
