// A file's SHA-256: read through the layer's own file calls (so sharing and
// the failures tests arm apply), hashed by the system's library.
#include <memory>

#include "platform/platform.h"
#include "platform/sha256.h"

namespace platform {

namespace {

// Large enough to keep calls few, small enough to stay bounded.
constexpr uint32_t readChunk = 64 * 1024;

void writeHex(const unsigned char* digest, char* text) {
    static const char digits[] = "0123456789abcdef";
    for (unsigned i = 0; i < Sha256::digestSize; ++i) {
        text[2 * i] = digits[digest[i] >> 4];
        text[2 * i + 1] = digits[digest[i] & 0x0F];
    }
    text[2 * Sha256::digestSize] = '\0';
}

bool hashFile(FileHandle file, Sha256& hash, const ReadProgress& progress) {
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[readChunk]);
    for (uint64_t total = 0;;) {
        uint32_t done = 0;
        if (!readFile(file, buffer.get(), readChunk, &done)) return false;
        if (done == 0) return true;
        if (!hash.add(buffer.get(), done)) return false;
        total += done;
        if (progress.read) progress.read(progress.context, total);
    }
}

}  // namespace

static_assert(sha256TextSize == 2 * Sha256::digestSize + 1);

bool fileSha256(const char* path, char text[sha256TextSize], const ReadProgress& progress) {
    UniqueFile file(createFile(path, genericRead, shareRead, openExisting, 0));
    if (!file) return false;
    Sha256 hash;
    unsigned char digest[Sha256::digestSize];
    if (!hash.started() || !hashFile(file.get(), hash, progress) || !hash.finish(digest))
        return false;
    writeHex(digest, text);
    return true;
}

}  // namespace platform
