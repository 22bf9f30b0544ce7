// The packer's copies of the product's files, with card numbers masked on the
// way (card_mask.h): what leaves the machine never holds a readable PAN, and
// the product's own files are only read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/card_mask.h"
#include "platform/platform.h"

// What a copy wrote: its size, the CRC-32 of its bytes (file_crc.h) and what
// was masked in it.
struct MaskedCopy {
    uint64_t size = 0;
    uint32_t crc = 0;
    CardMaskCounts counts;
};

// platform::copyFileThrough through filter, with the copy's size and the
// CRC-32 of the bytes the filter hands on to be written into *copy, taken on
// the way: the copy is never read again. copy->counts is left to the caller.
bool copyFileFiltered(const platform::FilePlace& source, const platform::FilePlace& target,
                      const platform::CopyFilter& filter, MaskedCopy* copy);

// Copies source to target as CopyFile does with failIfExists (error 80 when
// target is there), through the masker. The source is read while others may
// read and write it (a log the product appends to is copied up to where it
// ends when read; a holder that shares no reading stops it, error 32), and the
// copy gets the source's time of last write. On any failure, a full disk
// (error 112) among them, the partial copy is deleted and the last error says
// why.
bool copyFileMasked(const platform::FilePlace& source, const platform::FilePlace& target,
                    MaskedCopy* copy);

// The text masker as a copy filter over one file's bytes: stream counts what
// it masked. copyFileMasked copies through it; the desk's reader scans with it.
platform::CopyFilter textMaskFilter(CardMaskStream* stream);

// A text written into a stream through the masker, for copies made line by
// line. Bytes the masker has not decided yet wait in the buffer.
struct MaskedWriter {
    std::FILE* stream = nullptr;
    CardMaskStream mask;
    char buffer[16384];
    size_t used = 0;
    bool failed = false;  // a write to the stream failed
};

void writeMasked(MaskedWriter* writer, const char* text, size_t size);
// Writes what is left; false when any write failed.
bool finishMasked(MaskedWriter* writer);
