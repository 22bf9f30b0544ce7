// SHA-256 through libcrypto's digest interface.
#include "platform/sha256.h"

#include <openssl/evp.h>

#include "platform/platform.h"

namespace platform {

namespace {

EVP_MD_CTX* context(uintptr_t handle) {
    return reinterpret_cast<EVP_MD_CTX*>(handle);
}

}  // namespace

// A constructor returns nothing, so failure shows only in started_ and the last error.
Sha256::Sha256() {
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    if (!digest) {
        setLastError(errorNotEnoughMemory);
        return;
    }
    handles_[0] = reinterpret_cast<uintptr_t>(digest);
    started_ = EVP_DigestInit_ex(digest, EVP_sha256(), nullptr) == 1;
    if (!started_) setLastError(errorCryptFailure);
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(context(handles_[0]));
}

// Successive calls continue one message: adding "ab" and then "c" gives the same digest as adding
// "abc".
bool Sha256::add(const unsigned char* data, uint32_t size) {
    if (EVP_DigestUpdate(context(handles_[0]), data, size) == 1) return true;
    setLastError(errorCryptFailure);
    return false;
}

// Ends the message: libcrypto takes no more data into this context after the final call, so add
// must not follow. The digest is written before its size is compared.
bool Sha256::finish(unsigned char digest[digestSize]) {
    unsigned size = 0;
    if (EVP_DigestFinal_ex(context(handles_[0]), digest, &size) == 1 && size == digestSize)
        return true;
    setLastError(errorCryptFailure);
    return false;
}

}  // namespace platform
