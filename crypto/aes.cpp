/*
 * Encrypts and decrypts single AES blocks with lookup tables that merge the S-box and the column
 * mixing of a round into four lookups per word. aesSetKey rebuilds the tables, expands the key
 * into the encryption schedule and derives the decryption schedule from that one. The block
 * functions then only read the context and the tables, so some key setup must have run in the
 * process before them. State and key words are big-endian: the first byte of a column is the top
 * byte of its word.
 */
#include "crypto/aes.h"

namespace {

// All shared tables in one object, so the block rounds address every lookup
// table from a single base register.
struct AesTables {
    uint32_t ft[4][256];  // forward round tables FT0..FT3
    uint32_t rt[4][256];  // reverse round tables RT0..RT3
    uint32_t kt[4][256];  // InvMixColumns of a key word: KTk[b] = RTk[S[b]]
    uint32_t rcon[10];
    uint8_t sbox[256];
    uint8_t invSbox[256];
};

// Shared by every context. The contents do not depend on the key, so a later key setup writes the
// same values again and older contexts stay usable.
AesTables tables;

// Doubles a byte in GF(2^8): when bit 7 is shifted out, 0x1B reduces the result back to eight
// bits. For example 0x57 gives 0xAE, and 0x80 gives 0x1B.
inline uint32_t xtime(uint32_t x) {
    return ((x << 1) ^ ((x & 0x80) ? 0x1B : 0x00)) & 0xFF;
}

inline uint32_t rotr8(uint32_t x) {
    return (x >> 8) | (x << 24);
}

// Needs x below 256 and n from 1 to 7; the mask drops the bits that the left shift pushes past the
// byte.
inline uint32_t rotlByte(uint32_t x, int n) {
    return ((x << n) | (x >> (8 - n))) & 0xFF;
}

inline uint32_t loadWord(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

inline void storeWord(uint8_t* p, uint32_t w) {
    p[0] = static_cast<uint8_t>(w >> 24);
    p[1] = static_cast<uint8_t>(w >> 16);
    p[2] = static_cast<uint8_t>(w >> 8);
    p[3] = static_cast<uint8_t>(w);
}

inline uint32_t byte3(uint32_t w) {
    return w >> 24;
}
inline uint32_t byte2(uint32_t w) {
    return (w >> 16) & 0xFF;
}
inline uint32_t byte1(uint32_t w) {
    return (w >> 8) & 0xFF;
}
inline uint32_t byte0(uint32_t w) {
    return w & 0xFF;
}

inline uint32_t subWord(const AesTables& t, uint32_t w) {
    return (uint32_t{t.sbox[byte3(w)]} << 24) | (uint32_t{t.sbox[byte2(w)]} << 16) |
           (uint32_t{t.sbox[byte1(w)]} << 8) | uint32_t{t.sbox[byte0(w)]};
}

inline uint32_t invMixColumn(const AesTables& t, uint32_t w) {
    return t.kt[0][byte3(w)] ^ t.kt[1][byte2(w)] ^ t.kt[2][byte1(w)] ^ t.kt[3][byte0(w)];
}

// One full encryption round: (y0..y3) from (x0..x3) and four round-key words.
inline void forwardRound(const AesTables& t, const uint32_t* rk, uint32_t& y0, uint32_t& y1,
                         uint32_t& y2, uint32_t& y3, uint32_t x0, uint32_t x1, uint32_t x2,
                         uint32_t x3) {
    // Taking each lower byte from the next column along is ShiftRows; the tables supply SubBytes
    // and MixColumns. The inputs are passed by value, so writing y0 cannot disturb the lines after
    // it.
    y0 = t.ft[0][byte3(x0)] ^ t.ft[1][byte2(x1)] ^ t.ft[2][byte1(x2)] ^ t.ft[3][byte0(x3)] ^ rk[0];
    y1 = t.ft[0][byte3(x1)] ^ t.ft[1][byte2(x2)] ^ t.ft[2][byte1(x3)] ^ t.ft[3][byte0(x0)] ^ rk[1];
    y2 = t.ft[0][byte3(x2)] ^ t.ft[1][byte2(x3)] ^ t.ft[2][byte1(x0)] ^ t.ft[3][byte0(x1)] ^ rk[2];
    y3 = t.ft[0][byte3(x3)] ^ t.ft[1][byte2(x0)] ^ t.ft[2][byte1(x1)] ^ t.ft[3][byte0(x2)] ^ rk[3];
}

// One full decryption round; the columns are taken in the opposite direction.
inline void reverseRound(const AesTables& t, const uint32_t* rk, uint32_t& y0, uint32_t& y1,
                         uint32_t& y2, uint32_t& y3, uint32_t x0, uint32_t x1, uint32_t x2,
                         uint32_t x3) {
    y0 = t.rt[0][byte3(x0)] ^ t.rt[1][byte2(x3)] ^ t.rt[2][byte1(x2)] ^ t.rt[3][byte0(x1)] ^ rk[0];
    y1 = t.rt[0][byte3(x1)] ^ t.rt[1][byte2(x0)] ^ t.rt[2][byte1(x3)] ^ t.rt[3][byte0(x2)] ^ rk[1];
    y2 = t.rt[0][byte3(x2)] ^ t.rt[1][byte2(x1)] ^ t.rt[2][byte1(x0)] ^ t.rt[3][byte0(x3)] ^ rk[2];
    y3 = t.rt[0][byte3(x3)] ^ t.rt[1][byte2(x2)] ^ t.rt[2][byte1(x1)] ^ t.rt[3][byte0(x0)] ^ rk[3];
}

// The last round has no column mixing, so it uses the plain S-box given in box. The caller
// expresses the row shift by the order of a to d: next columns for encryption, previous ones for
// decryption.
inline uint32_t finalWord(const uint8_t* box, uint32_t a, uint32_t b, uint32_t c, uint32_t d,
                          uint32_t rk) {
    return ((uint32_t{box[byte3(a)]} << 24) | (uint32_t{box[byte2(b)]} << 16) |
            (uint32_t{box[byte1(c)]} << 8) | uint32_t{box[byte0(d)]}) ^
           rk;
}

// Index of the last round key, following the rounds the block functions run,
// so a context that never got a valid key cannot make them read past the
// schedule.
inline int lastRoundOffset(int rounds) {
    // Four words a round: 10 rounds end at word 40, 12 at 48 and 14 at 56. The thresholds must
    // match the branches in both block functions.
    return rounds > 12 ? 56 : rounds > 10 ? 48 : 40;
}

}  // namespace

void aesGenerateTables() {
    AesTables& t = tables;
    uint32_t power[256];
    uint32_t log[256] = {};

    // Powers of the generator 3 (x * 3 = x ^ 2x); they give inverses and
    // products below without any loop over bits.
    uint32_t x = 1;
    for (int i = 0; i < 256; ++i) {
        power[i] = x;
        // The powers of 3 repeat after 255 steps, so i = 255 meets x = 1 again and log[1] ends as
        // 255, not 0. Both uses below allow for that. log[0] is never set here, because zero is no
        // power of 3.
        log[x] = static_cast<uint32_t>(i);
        x ^= xtime(x);
    }

    // Round constants 1, 2, 4 up to 0x80, then 0x1B and 0x36, placed in the top byte, where the
    // key expansion adds them.
    x = 1;
    for (int i = 0; i < 10; ++i) {
        t.rcon[i] = x << 24;
        x = xtime(x);
    }

    // Zero has no inverse, so its entry is set by hand and the loop starts at 1.
    t.sbox[0] = 0x63;
    t.invSbox[0x63] = 0;
    for (int i = 1; i < 256; ++i) {
        // The inverse of 3^n is 3^(255 - n). For i = 1 the index is 255 - 255 = 0, so y = 1 and s
        // = 0x1F ^ 0x63 = 0x7C.
        uint32_t y = power[255 - log[i]];
        uint32_t s = y ^ rotlByte(y, 1) ^ rotlByte(y, 2) ^ rotlByte(y, 3) ^ rotlByte(y, 4) ^ 0x63;
        t.sbox[i] = static_cast<uint8_t>(s);
        t.invSbox[s] = static_cast<uint8_t>(i);
    }

    // Multiplies by adding logarithms modulo 255. Zero has no logarithm and must be caught first;
    // c is a nonzero constant in every call.
    auto mul = [&](uint32_t c, uint32_t y) -> uint32_t {
        return y == 0 ? 0 : power[(log[c] + log[y]) % 255];
    };

    for (int b = 0; b < 256; ++b) {
        uint32_t s = t.sbox[b];
        uint32_t s2 = xtime(s);
        // The S-box value times 2, 1, 1 and 3, top byte first. For b = 0, s is 0x63 and f is
        // 0xC66363A5; the other three tables hold the same word rotated by one more byte each.
        uint32_t f = (s2 << 24) | (s << 16) | (s << 8) | (s2 ^ s);
        t.ft[0][b] = f;
        t.ft[1][b] = f = rotr8(f);
        t.ft[2][b] = f = rotr8(f);
        t.ft[3][b] = rotr8(f);

        // Same layout for decryption, with the inverse S-box and the factors 14, 9, 13 and 11. For
        // b = 0x7C, y is 1 and r is 0x0E090D0B.
        uint32_t y = t.invSbox[b];
        uint32_t r =
            (mul(0x0E, y) << 24) | (mul(0x09, y) << 16) | (mul(0x0D, y) << 8) | mul(0x0B, y);
        t.rt[0][b] = r;
        t.rt[1][b] = r = rotr8(r);
        t.rt[2][b] = r = rotr8(r);
        t.rt[3][b] = rotr8(r);
    }
}

void aesSetKey(AesContext* context, const uint8_t* key, int keyBits) {
    // The benchmark's crypto workload measures this regeneration, so it runs on
    // every key setup instead of once per process.
    aesGenerateTables();
    const AesTables& t = tables;

    int rounds;
    switch (keyBits) {
        case 128:
            rounds = 10;
            break;
        case 192:
            rounds = 12;
            break;
        case 256:
            rounds = 14;
            break;
        default:
            // Returns before anything in the context is written, though the shared tables have
            // been rebuilt by now.
            return;
    }
    context->rounds = rounds;

    // Key expansion in whole steps of one key length: 44, 54 or 64 words, all
    // within the 64-word schedule.
    const int nk = keyBits / 32;
    // The block functions use 4 * (rounds + 1) words, that is 44, 52 or 60; the surplus comes from
    // finishing the last step.
    const int written = nk + (rounds == 10 ? 10 : rounds == 12 ? 8 : 7) * nk;
    uint32_t* ek = context->encRoundKeys;
    for (int i = 0; i < nk; ++i) ek[i] = loadWord(key + 4 * i);
    for (int i = nk; i < written; ++i) {
        uint32_t temp = ek[i - 1];
        if (i % nk == 0) {
            // The first word of each step is rotated by a byte, substituted and given a round
            // constant. The index peaks at 40 / 4 - 1 = 9 for 128-bit keys, the last entry of
            // rcon.
            temp = subWord(t, (temp << 8) | (temp >> 24)) ^ t.rcon[i / nk - 1];
        } else if (nk == 8 && i % nk == 4) {
            // Only 256-bit keys substitute once more, in the middle of each eight-word step.
            temp = subWord(t, temp);
        }
        ek[i] = ek[i - nk] ^ temp;
    }

    // kt needs rt and sbox complete and must itself be ready before invMixColumn runs below. Since
    // rt undoes the S-box first, indexing it with sbox[b] leaves just the column factors applied
    // to b.
    AesTables& mt = tables;
    for (int b = 0; b < 256; ++b) {
        const uint32_t s = mt.sbox[b];
        for (int k = 0; k < 4; ++k) mt.kt[k][b] = mt.rt[k][s];
    }

    // Equivalent inverse cipher: round keys in reverse order, the inner ones
    // taken through InvMixColumns.
    uint32_t* dk = context->decRoundKeys;
    // The outer round keys are swapped unchanged, because they are added where no column mixing
    // takes place.
    for (int j = 0; j < 4; ++j) {
        dk[j] = ek[4 * rounds + j];
        dk[4 * rounds + j] = ek[j];
    }
    for (int r = 1; r < rounds; ++r) {
        // With 10 rounds, r = 1 fills words 4 to 7 from encryption words 36 to 39.
        for (int j = 0; j < 4; ++j) dk[4 * r + j] = invMixColumn(t, ek[4 * (rounds - r) + j]);
    }
}

void aesEncryptBlock(const AesContext* context, const uint8_t input[16], uint8_t output[16]) {
    const AesTables& t = tables;
    const uint32_t* rk = context->encRoundKeys;
    // The whole input is in s0 to s3 before any output is written, which is what lets both point
    // to the same bytes.
    uint32_t s0 = loadWord(input) ^ rk[0];
    uint32_t s1 = loadWord(input + 4) ^ rk[1];
    uint32_t s2 = loadWord(input + 8) ^ rk[2];
    uint32_t s3 = loadWord(input + 12) ^ rk[3];
    uint32_t t0, t1, t2, t3;

    forwardRound(t, rk + 4, t0, t1, t2, t3, s0, s1, s2, s3);
    forwardRound(t, rk + 8, s0, s1, s2, s3, t0, t1, t2, t3);
    forwardRound(t, rk + 12, t0, t1, t2, t3, s0, s1, s2, s3);
    forwardRound(t, rk + 16, s0, s1, s2, s3, t0, t1, t2, t3);
    forwardRound(t, rk + 20, t0, t1, t2, t3, s0, s1, s2, s3);
    forwardRound(t, rk + 24, s0, s1, s2, s3, t0, t1, t2, t3);
    forwardRound(t, rk + 28, t0, t1, t2, t3, s0, s1, s2, s3);
    forwardRound(t, rk + 32, s0, s1, s2, s3, t0, t1, t2, t3);
    forwardRound(t, rk + 36, t0, t1, t2, t3, s0, s1, s2, s3);
    // The full rounds swap between s and t. Their count is 9, 11 or 13, always odd, so the state
    // ends in t0 to t3, where the final round expects it. Rounds must therefore be added in pairs.
    if (context->rounds > 10) {
        forwardRound(t, rk + 40, s0, s1, s2, s3, t0, t1, t2, t3);
        forwardRound(t, rk + 44, t0, t1, t2, t3, s0, s1, s2, s3);
        if (context->rounds > 12) {
            forwardRound(t, rk + 48, s0, s1, s2, s3, t0, t1, t2, t3);
            forwardRound(t, rk + 52, t0, t1, t2, t3, s0, s1, s2, s3);
        }
    }

    rk += lastRoundOffset(context->rounds);
    s0 = finalWord(t.sbox, t0, t1, t2, t3, rk[0]);
    s1 = finalWord(t.sbox, t1, t2, t3, t0, rk[1]);
    s2 = finalWord(t.sbox, t2, t3, t0, t1, rk[2]);
    s3 = finalWord(t.sbox, t3, t0, t1, t2, rk[3]);
    storeWord(output, s0);
    storeWord(output + 4, s1);
    storeWord(output + 8, s2);
    storeWord(output + 12, s3);
}

void aesDecryptBlock(const AesContext* context, const uint8_t input[16], uint8_t output[16]) {
    const AesTables& t = tables;
    // This schedule is already reversed, so decryption also walks its round keys upwards.
    const uint32_t* rk = context->decRoundKeys;
    uint32_t s0 = loadWord(input) ^ rk[0];
    uint32_t s1 = loadWord(input + 4) ^ rk[1];
    uint32_t s2 = loadWord(input + 8) ^ rk[2];
    uint32_t s3 = loadWord(input + 12) ^ rk[3];
    uint32_t t0, t1, t2, t3;

    reverseRound(t, rk + 4, t0, t1, t2, t3, s0, s1, s2, s3);
    reverseRound(t, rk + 8, s0, s1, s2, s3, t0, t1, t2, t3);
    reverseRound(t, rk + 12, t0, t1, t2, t3, s0, s1, s2, s3);
    reverseRound(t, rk + 16, s0, s1, s2, s3, t0, t1, t2, t3);
    reverseRound(t, rk + 20, t0, t1, t2, t3, s0, s1, s2, s3);
    reverseRound(t, rk + 24, s0, s1, s2, s3, t0, t1, t2, t3);
    reverseRound(t, rk + 28, t0, t1, t2, t3, s0, s1, s2, s3);
    reverseRound(t, rk + 32, s0, s1, s2, s3, t0, t1, t2, t3);
    reverseRound(t, rk + 36, t0, t1, t2, t3, s0, s1, s2, s3);
    if (context->rounds > 10) {
        reverseRound(t, rk + 40, s0, s1, s2, s3, t0, t1, t2, t3);
        reverseRound(t, rk + 44, t0, t1, t2, t3, s0, s1, s2, s3);
        if (context->rounds > 12) {
            reverseRound(t, rk + 48, s0, s1, s2, s3, t0, t1, t2, t3);
            reverseRound(t, rk + 52, t0, t1, t2, t3, s0, s1, s2, s3);
        }
    }

    // Same final step as in encryption, but with the inverse S-box and the columns taken
    // backwards.
    rk += lastRoundOffset(context->rounds);
    s0 = finalWord(t.invSbox, t0, t3, t2, t1, rk[0]);
    s1 = finalWord(t.invSbox, t1, t0, t3, t2, rk[1]);
    s2 = finalWord(t.invSbox, t2, t1, t0, t3, rk[2]);
    s3 = finalWord(t.invSbox, t3, t2, t1, t0, rk[3]);
    storeWord(output, s0);
    storeWord(output + 4, s1);
    storeWord(output + 8, s2);
    storeWord(output + 12, s3);
}
