// The system's SHA-256, behind one small interface: checksum.cpp reads the
// file, win32/sha256.cpp and posix/sha256.cpp hash what it reads. Used inside
// the platform layer only.
#pragma once

#include <cstdint>

namespace platform {

class Sha256 {
  public:
    static constexpr unsigned digestSize = 32;

    // Starts a hash; started() tells whether the library gave one (the last
    // error says why not).
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    bool started() const { return started_; }
    bool add(const unsigned char* data, uint32_t size);
    bool finish(unsigned char digest[digestSize]);

  private:
    bool started_ = false;
    // The library's own handles: a provider and a hash, or a digest context.
    uintptr_t handles_[2] = {};
};

}  // namespace platform
