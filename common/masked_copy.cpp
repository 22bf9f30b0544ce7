#include "common/masked_copy.h"

#include <cstring>

#include "platform/platform.h"

namespace {

bool writeAll(platform::FileHandle file, const char* data, size_t size) {
    while (size > 0) {
        uint32_t done = 0;
        if (!platform::writeFile(file, data, static_cast<uint32_t>(size), &done)) return false;
        if (done == 0) {
            platform::setLastError(platform::errorDiskFull);
            return false;
        }
        data += done;
        size -= done;
    }
    return true;
}

// The read/mask/write loop: what the masker holds back at a buffer's end is
// read again at the next buffer's front, so a PAN across two reads is found.
bool copyMaskedContents(platform::FileHandle in, platform::FileHandle out, MaskedCopy* copy) {
    static constexpr size_t capacity = 65536;
    static_assert(capacity > cardMaskMaxHeld);
    char buffer[capacity];
    CardMaskStream stream;
    size_t held = 0;
    for (;;) {
        uint32_t got = 0;
        if (!platform::readFile(in, buffer + held, static_cast<uint32_t>(capacity - held), &got))
            return false;
        if (got == 0) break;
        size_t total = held + got;
        size_t ready = maskCardsInBuffer(stream, buffer, total);
        if (!writeAll(out, buffer, ready)) return false;
        copy->size += ready;
        held = total - ready;
        std::memmove(buffer, buffer + ready, held);
    }
    maskCardsAtEnd(stream, buffer, held);
    if (!writeAll(out, buffer, held)) return false;
    copy->size += held;
    copy->counts = stream.counts;
    return true;
}

}  // namespace

bool copyFileMasked(const char* source, const char* target, MaskedCopy* copy) {
    *copy = MaskedCopy{};
    platform::FileHandle in =
        platform::createFile(source, platform::genericRead,
                             platform::shareRead | platform::shareWrite, platform::openExisting, 0);
    if (in == platform::invalidFile) return false;
    platform::FileHandle out = platform::createFile(target, platform::genericWrite,
                                                    platform::shareNone, platform::createNew,
                                                    platform::fileAttributeNormal);
    if (out == platform::invalidFile) {
        uint32_t error = platform::lastError();
        platform::closeFile(in);
        platform::setLastError(error);
        return false;
    }
    bool copied = copyMaskedContents(in, out, copy) && platform::copyLastWriteTime(in, out);
    uint32_t error = platform::lastError();
    platform::closeFile(in);
    if (!platform::closeFile(out) && copied) {
        copied = false;
        error = platform::lastError();
    }
    if (copied) return true;
    platform::deleteFile(target);
    platform::setLastError(error);
    return false;
}

void writeMasked(MaskedWriter* writer, const char* text, size_t size) {
    constexpr size_t capacity = sizeof writer->buffer;
    while (size > 0) {
        size_t room = capacity - writer->used;
        size_t taken = size < room ? size : room;
        std::memcpy(writer->buffer + writer->used, text, taken);
        writer->used += taken;
        text += taken;
        size -= taken;
        if (writer->used < capacity) return;
        size_t ready = maskCardsInBuffer(writer->mask, writer->buffer, writer->used);
        if (std::fwrite(writer->buffer, 1, ready, writer->stream) != ready) writer->failed = true;
        writer->used -= ready;
        std::memmove(writer->buffer, writer->buffer + ready, writer->used);
    }
}

bool finishMasked(MaskedWriter* writer) {
    maskCardsAtEnd(writer->mask, writer->buffer, writer->used);
    if (std::fwrite(writer->buffer, 1, writer->used, writer->stream) != writer->used)
        writer->failed = true;
    writer->used = 0;
    return !writer->failed;
}
