// SHA-256 through CryptoAPI: a verification-only context (no key container)
// of the AES provider type, the one that has SHA-256 on XP SP3.
#include "platform/sha256.h"

#include "platform/platform.h"
#include "platform/win32/api.h"

namespace platform {

namespace {

enum : win32::DWORD {
    provRsaAes = 24,
    cryptVerifyContext = 0xF0000000u,
    hashParameterValue = 2,
};
constexpr unsigned calgSha256 = 0x800C;

}  // namespace

Sha256::Sha256() {
    win32::HCRYPTPROV provider = 0;
    if (!CryptAcquireContextA(&provider, nullptr, nullptr, provRsaAes, cryptVerifyContext)) return;
    handles_[0] = provider;
    win32::HCRYPTHASH hash = 0;
    if (!CryptCreateHash(provider, calgSha256, 0, 0, &hash)) return;
    handles_[1] = hash;
    started_ = true;
}

Sha256::~Sha256() {
    if (handles_[1]) CryptDestroyHash(handles_[1]);
    if (handles_[0]) CryptReleaseContext(handles_[0], 0);
}

bool Sha256::add(const unsigned char* data, uint32_t size) {
    return CryptHashData(handles_[1], data, size, 0) != 0;
}

bool Sha256::finish(unsigned char digest[digestSize]) {
    win32::DWORD size = digestSize;
    if (!CryptGetHashParam(handles_[1], hashParameterValue, digest, &size, 0)) return false;
    if (size == digestSize) return true;
    setLastError(errorCryptFailure);
    return false;
}

}  // namespace platform
