// Single-block AES speed, ours beside OpenSSL's table-based code (AES_encrypt,
// AES_decrypt). The EVP case shows whether the hardware-AES mask took effect:
// with the mask it runs OpenSSL's software path, without it AES-NI.
#include <benchmark/benchmark.h>
#include <openssl/aes.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>

#include "crypto/aes.h"

namespace {

const uint8_t kKey[32] = {0x60, 0x3d, 0xeb, 0x10, 0x15, 0xca, 0x71, 0xbe, 0x2b, 0x73, 0xae,
                          0xf0, 0x85, 0x7d, 0x77, 0x81, 0x1f, 0x35, 0x2c, 0x07, 0x3b, 0x61,
                          0x08, 0xd7, 0x2d, 0x98, 0x10, 0xa3, 0x09, 0x14, 0xdf, 0xf4};

// Each block is the previous result, so one iteration is one block's latency,
// the same for every contender.
void zvEncrypt(benchmark::State& state) {
    AesContext context;
    aesSetKey(&context, kKey, static_cast<int>(state.range(0)));
    uint8_t block[16] = {};
    for (auto _ : state) {
        aesEncryptBlock(&context, block, block);
        benchmark::DoNotOptimize(block);
    }
    state.SetBytesProcessed(state.iterations() * 16);
}

void zvDecrypt(benchmark::State& state) {
    AesContext context;
    aesSetKey(&context, kKey, static_cast<int>(state.range(0)));
    uint8_t block[16] = {};
    for (auto _ : state) {
        aesDecryptBlock(&context, block, block);
        benchmark::DoNotOptimize(block);
    }
    state.SetBytesProcessed(state.iterations() * 16);
}

void opensslEncrypt(benchmark::State& state) {
    AES_KEY key;
    AES_set_encrypt_key(kKey, static_cast<int>(state.range(0)), &key);
    uint8_t block[16] = {};
    for (auto _ : state) {
        AES_encrypt(block, block, &key);
        benchmark::DoNotOptimize(block);
    }
    state.SetBytesProcessed(state.iterations() * 16);
}

void opensslDecrypt(benchmark::State& state) {
    AES_KEY key;
    AES_set_decrypt_key(kKey, static_cast<int>(state.range(0)), &key);
    uint8_t block[16] = {};
    for (auto _ : state) {
        AES_decrypt(block, block, &key);
        benchmark::DoNotOptimize(block);
    }
    state.SetBytesProcessed(state.iterations() * 16);
}

void opensslEvpEcbEncrypt128(benchmark::State& state) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kKey, nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    uint8_t block[16] = {};
    int outLength = 0;
    for (auto _ : state) {
        EVP_EncryptUpdate(ctx, block, &outLength, block, 16);
        benchmark::DoNotOptimize(block);
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(state.iterations() * 16);
}

// Includes the full table regeneration that every key setup does.
void zvSetKey128(benchmark::State& state) {
    AesContext context;
    for (auto _ : state) {
        aesSetKey(&context, kKey, 128);
        benchmark::DoNotOptimize(context);
    }
}

void opensslSetKeys128(benchmark::State& state) {
    AES_KEY encKey;
    AES_KEY decKey;
    for (auto _ : state) {
        AES_set_encrypt_key(kKey, 128, &encKey);
        AES_set_decrypt_key(kKey, 128, &decKey);
        benchmark::DoNotOptimize(encKey);
        benchmark::DoNotOptimize(decKey);
    }
}

BENCHMARK(zvEncrypt)->Arg(128)->Arg(192)->Arg(256);
BENCHMARK(opensslEncrypt)->Arg(128)->Arg(192)->Arg(256);
BENCHMARK(zvDecrypt)->Arg(128)->Arg(192)->Arg(256);
BENCHMARK(opensslDecrypt)->Arg(128)->Arg(192)->Arg(256);
BENCHMARK(opensslEvpEcbEncrypt128);
BENCHMARK(zvSetKey128);
BENCHMARK(opensslSetKeys128);

}  // namespace

// POSIX; declared here rather than pulling an OS header into this Linux-only tool.
extern "C" int execv(const char* path, char* const argv[]);

int main(int argc, char** argv) {
    // Mask AES-NI and PCLMUL so OpenSSL takes its software path. libcrypto reads
    // OPENSSL_ia32cap once, in its load-time initialiser, so setting it here is
    // too late for this process: start this program again with it set. A value
    // given by the caller wins; OPENSSL_ia32cap=~0 keeps every capability.
    if (std::getenv("OPENSSL_ia32cap") == nullptr) {
        setenv("OPENSSL_ia32cap", "~0x200000200000000", 1);
        execv("/proc/self/exe", argv);
        std::fputs("aes_bench: could not restart with the mask; OpenSSL is unmasked\n", stderr);
        unsetenv("OPENSSL_ia32cap");
    }
    const char* mask = std::getenv("OPENSSL_ia32cap");
    benchmark::AddCustomContext("OPENSSL_ia32cap", mask != nullptr ? mask : "(not set)");

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
