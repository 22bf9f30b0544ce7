#include "common/masked_copy.h"

#include <cstring>

#include "common/file_crc.h"
#include "platform/platform.h"

namespace {

// The filter of a copy and the CRC of what it has handed on so far.
struct CrcFilter {
    // Borrowed: the inner filter must live until the copy ends.
    const platform::CopyFilter* inner;
    uint32_t crc;
};

// The copy writes the bytes a call makes final, and at the end all it was given.
size_t passTakingCrc(void* context, char* data, size_t size, platform::CopyEnd end) {
    CrcFilter& filter = *static_cast<CrcFilter*>(context);
    // The inner filter runs first because it changes the data in place, and the CRC must cover the
    // changed bytes.
    const size_t ready = filter.inner->pass(filter.inner->context, data, size, end);
    // Before the end only the first ready bytes are final. Counting the held ones too would put
    // them into the CRC twice.
    const size_t written = end == platform::CopyEnd::more ? ready : size;
    filter.crc = crc32Continued(filter.crc, data, written);
    return ready;
}

size_t passMasked(void* context, char* data, size_t size, platform::CopyEnd end) {
    CardMaskStream& stream = *static_cast<CardMaskStream*>(context);
    if (end == platform::CopyEnd::more) return maskCardsInBuffer(stream, data, size);
    // Every copy's end may cut a number, whether or not the file grew while it
    // was copied: its writer may have paused between two digits for longer.
    maskCardsAtEnd(stream, data, size, CardStreamEnd::cut);
    return size;
}

}  // namespace

platform::CopyFilter textMaskFilter(CardMaskStream* stream) {
    // The filter keeps the pointer, so the stream must outlive the copy.
    return {stream, passMasked, cardMaskMaxHeld};
}

bool copyFileFiltered(const platform::FilePlace& source, const platform::FilePlace& target,
                      const platform::CopyFilter& filter, MaskedCopy* copy) {
    CrcFilter taking = {&filter, 0};
    const platform::CopyFilter outer = {&taking, passTakingCrc, filter.mostHeld};
    if (!platform::copyFileThrough(source, target, outer, &copy->size)) return false;
    copy->crc = taking.crc;
    return true;
}

bool copyFileMasked(const platform::FilePlace& source, const platform::FilePlace& target,
                    MaskedCopy* copy) {
    *copy = MaskedCopy{};
    CardMaskStream stream;
    if (!copyFileFiltered(source, target, textMaskFilter(&stream), copy)) return false;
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
        // Nothing is masked or written until the buffer is full.
        if (writer->used < capacity) return;
        size_t ready = maskCardsInBuffer(writer->mask, writer->buffer, writer->used);
        // A short write is only remembered here; finishMasked reports it.
        if (std::fwrite(writer->buffer, 1, ready, writer->stream) != ready) writer->failed = true;
        writer->used -= ready;
        // The held tail moves to the front so that the next piece joins it, and a number split
        // between two calls is seen whole.
        std::memmove(writer->buffer, writer->buffer + ready, writer->used);
    }
}

bool finishMasked(MaskedWriter* writer) {
    // No more text can follow, so everything still held becomes final and is written below. The
    // stream is neither flushed nor closed here.
    maskCardsAtEnd(writer->mask, writer->buffer, writer->used);
    if (std::fwrite(writer->buffer, 1, writer->used, writer->stream) != writer->used)
        writer->failed = true;
    writer->used = 0;
    return !writer->failed;
}
