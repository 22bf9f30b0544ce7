#include "common/masked_copy.h"

#include <cstring>

#include "platform/platform.h"

namespace {

size_t passMasked(void* context, char* data, size_t size, platform::CopyEnd end) {
    CardMaskStream& stream = *static_cast<CardMaskStream*>(context);
    if (end == platform::CopyEnd::more) return maskCardsInBuffer(stream, data, size);
    maskCardsAtEnd(
        stream, data, size,
        end == platform::CopyEnd::lastGrown ? CardStreamEnd::cut : CardStreamEnd::complete);
    return size;
}

}  // namespace

platform::CopyFilter textMaskFilter(CardMaskStream* stream) {
    return {stream, passMasked, cardMaskMaxHeld};
}

bool copyFileMasked(const char* source, const char* target, MaskedCopy* copy) {
    *copy = MaskedCopy{};
    CardMaskStream stream;
    if (!platform::copyFileThrough(source, target, textMaskFilter(&stream), &copy->size))
        return false;
    copy->counts = stream.counts;
    return true;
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
