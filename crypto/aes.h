// AES (FIPS-197) on single 16-byte blocks, 128-, 192- and 256-bit keys.
// Table-driven; the shared tables are rebuilt by every key setup, which is part
// of what the benchmark's crypto workload measures. Because of that, a key setup
// must not run while another thread sets up a key or processes a block.
#pragma once

#include <cstdint>

struct AesContext {
    uint32_t encRoundKeys[64];
    uint32_t decRoundKeys[64];
    int32_t rounds;
};

// Builds both key schedules for a key of keyBits (128, 192 or 256) bits. Any
// other length leaves the context as it was.
void aesSetKey(AesContext* context, const uint8_t* key, int keyBits);

// input and output may be the same 16 bytes.
void aesEncryptBlock(const AesContext* context, const uint8_t input[16], uint8_t output[16]);
void aesDecryptBlock(const AesContext* context, const uint8_t input[16], uint8_t output[16]);

// Computes every shared table. Run by aesSetKey.
void aesGenerateTables();
