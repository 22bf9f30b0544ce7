// The packer's own printf-like formatter. Writes into a bounded buffer and
// never past it; its width, precision and fill rules are its own (see the
// comments in formatter.cpp). Not reentrant: one process-wide scratch.
// Every number it reads is 32 bits wide ("l" and "ll" change nothing): a
// 64-bit value goes through std::snprintf instead.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// The compiler checks each call's arguments against its format as it checks
// printf's, by the C standard's rules (gnu_printf on MinGW too): the formatter
// is no Windows runtime, and "%I64u" means nothing to it. Its own readings
// stay its own: "%llu" still reads 32 bits, and "0" before "s" (which the
// check refuses) pads the text with zeros.
#if defined(__clang__)
#define ZV_FORMAT_CHECK(formatIndex, firstArgument) \
    __attribute__((format(printf, formatIndex, firstArgument)))
#elif defined(__GNUC__)
#define ZV_FORMAT_CHECK(formatIndex, firstArgument) \
    __attribute__((format(gnu_printf, formatIndex, firstArgument)))
#else
#define ZV_FORMAT_CHECK(formatIndex, firstArgument)
#endif

int formatText(char* output, size_t capacity, const char* format, ...) ZV_FORMAT_CHECK(3, 4);
int formatTextArgs(char* output, size_t capacity, const char* format, va_list arguments)
    ZV_FORMAT_CHECK(3, 0);

// Digit helpers; the text lives in a process-wide scratch until the next call.
const char* hexDigits(uint32_t value, bool upper);
const char* signedDigits(int32_t value, unsigned minimumDigits, bool plus);
const char* unsignedDigits(uint32_t value, unsigned minimumDigits);

// Fits one converted text into a field of `width` characters in `field` (of
// `capacity` bytes, the formatter's scratch): the width pads with `pad` on the
// left, or on the right when leftJustify, and never cuts; a nonzero `maximum`
// cuts the text to min(maximum, width) characters. A text with no terminator
// inside the capacity counts as empty. Widths of capacity or more are clamped
// to capacity - 1. Returns field.
char* fitField(char* field, size_t width, size_t capacity, const char* text, size_t maximum,
               bool leftJustify, char pad);
