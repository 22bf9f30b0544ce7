// The packer's formatter. Each conversion is formed in one process-wide field
// scratch, fitted to its width there, and appended to the output with
// appendBounded, so the output is never written past its capacity.
//
// Rules that differ from printf, on purpose (the packer's paths depend on them):
// - the pad character fills the whole field on either side: "%05d" of -42 is
//   "00-42" and "%-03d" of 7 is "700";
// - the precision of "c", "s", "x" and "X" cuts only to min(precision, width),
//   so it does nothing without a width; for "d", "i" and "u" it is the minimum
//   number of digits and never cuts;
// - unknown directive characters are skipped, and a directive cut off by the
//   end of the format produces nothing.
// Widths of 5120 or more are clamped to 5119 (the field scratch's limit) and
// minimum digit counts above 18 to 18 (the number scratch's limit).
#include "common/formatter.h"

#include "common/bounded.h"

namespace {

constexpr size_t fieldCapacity = 5120;
char fieldScratch[fieldCapacity];

// 8 hexadecimal digits; a sign and up to 18 decimal digits. Terminators extra.
constexpr unsigned maximumMinimumDigits = 18;
char hexScratch[8 + 1];
char decimalScratch[1 + maximumMinimumDigits + 1];

// Width and precision digits saturate here, well above every clamp, so a long
// run of digits cannot wrap around.
constexpr size_t directiveNumberLimit = 1000000;

size_t addDigit(size_t number, char digit) {
    if (number >= directiveNumberLimit) return number;
    return number * 10 + static_cast<size_t>(digit - '0');
}

// Writes the decimal digits of magnitude, zero-filled to minimumDigits, in
// front of the end of decimalScratch; returns where they start.
char* decimalInScratch(uint32_t magnitude, unsigned minimumDigits) {
    if (minimumDigits > maximumMinimumDigits) minimumDigits = maximumMinimumDigits;
    char* start = decimalScratch + sizeof decimalScratch - 1;
    *start = '\0';
    unsigned digits = 0;
    do {
        *--start = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++digits;
    } while (magnitude != 0);
    while (digits < minimumDigits) {
        *--start = '0';
        ++digits;
    }
    return start;
}

}  // namespace

const char* hexDigits(uint32_t value, bool upper) {
    const char* letters = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char* start = hexScratch + sizeof hexScratch - 1;
    *start = '\0';
    do {
        *--start = letters[value & 0xF];
        value >>= 4;
    } while (value != 0);
    return start;
}

const char* signedDigits(int32_t value, unsigned minimumDigits, bool plus) {
    // The magnitude in unsigned arithmetic: INT32_MIN has no positive int32_t.
    const uint32_t magnitude =
        value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    char* start = decimalInScratch(magnitude, minimumDigits);
    if (value < 0) {
        *--start = '-';
    } else if (plus) {
        *--start = '+';
    }
    return start;
}

const char* unsignedDigits(uint32_t value, unsigned minimumDigits) {
    return decimalInScratch(value, minimumDigits);
}

char* fitField(char* field, size_t width, size_t capacity, const char* text, size_t maximum,
               bool leftJustify, char pad) {
    if (capacity == 0) return field;
    if (width >= capacity) width = capacity - 1;
    if (maximum > width) maximum = width;
    size_t n = lengthBounded(text, capacity);
    if (maximum != 0 && n > maximum) n = maximum;
    if (n >= width) {
        copyBytesBounded(field, capacity, text, n);
        field[n] = '\0';
        return field;
    }
    fillBounded(field, capacity, pad, width);
    field[width] = '\0';
    const size_t offset = leftJustify ? 0 : width - n;
    copyBytesBounded(field + offset, capacity - offset, text, n);
    return field;
}

int formatTextArgs(char* output, size_t capacity, const char* format, va_list arguments) {
    if (capacity == 0) return 0;  // no room even for the terminator
    output[0] = '\0';
    size_t length = 0;

    while (*format != '\0') {
        if (*format != '%') {
            output[length++] = *format++;
            if (length >= capacity) {
                output[capacity - 1] = '\0';
                return static_cast<int>(capacity - 1);
            }
            output[length] = '\0';
            continue;
        }

        ++format;
        size_t width = 0;
        size_t precision = 0;
        bool precisionSeen = false;
        bool widthDigitSeen = false;
        bool leftJustify = false;
        bool plus = false;
        char pad = ' ';
        fieldScratch[0] = '\0';

        // Read the directive up to its conversion character.
        bool converted = false;
        while (!converted) {
            const char c = *format;
            if (c == '\0') return static_cast<int>(length);  // unfinished directive
            ++format;
            switch (c) {
                case ' ':
                    pad = ' ';
                    break;
                case '+':
                    plus = true;
                    break;
                case '-':
                    leftJustify = true;
                    break;
                case '.':
                    precisionSeen = true;
                    break;
                case 'l':
                    break;  // long: 32-bit values either way
                case 'c': {
                    const char text[2] = {static_cast<char>(va_arg(arguments, int)), '\0'};
                    fitField(fieldScratch, width, fieldCapacity, text, precision, leftJustify, pad);
                    converted = true;
                    break;
                }
                case 'd':
                case 'i': {
                    const int32_t value = va_arg(arguments, int);
                    fitField(fieldScratch, width, fieldCapacity,
                             signedDigits(value, static_cast<unsigned>(precision), plus), 0,
                             leftJustify, pad);
                    converted = true;
                    break;
                }
                case 'u': {
                    const uint32_t value = va_arg(arguments, unsigned);
                    fitField(fieldScratch, width, fieldCapacity,
                             unsignedDigits(value, static_cast<unsigned>(precision)), 0,
                             leftJustify, pad);
                    converted = true;
                    break;
                }
                case 'x':
                case 'X': {
                    const uint32_t value = va_arg(arguments, unsigned);
                    fitField(fieldScratch, width, fieldCapacity, hexDigits(value, c == 'X'),
                             precision, leftJustify, pad);
                    converted = true;
                    break;
                }
                case 's':
                    fitField(fieldScratch, width, fieldCapacity, va_arg(arguments, const char*),
                             precision, leftJustify, pad);
                    converted = true;
                    break;
                case '%':
                    // No argument; width and pad do not apply.
                    copyBounded(fieldScratch, fieldCapacity, "%");
                    converted = true;
                    break;
                default:
                    if (c >= '0' && c <= '9') {
                        if (c == '0' && !widthDigitSeen && !precisionSeen) {
                            pad = '0';
                        } else if (precisionSeen) {
                            precision = addDigit(precision, c);
                        } else {
                            width = addDigit(width, c);
                            widthDigitSeen = true;
                        }
                    }
                    // Any other character is skipped.
                    break;
            }
        }

        // Goes on even when the output is full: the next ordinary character
        // ends formatting, and further conversions append nothing.
        appendBounded(output, capacity, fieldScratch);
        length = lengthBounded(output, capacity);
    }
    return static_cast<int>(length);
}

int formatText(char* output, size_t capacity, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = formatTextArgs(output, capacity, format, arguments);
    va_end(arguments);
    return length;
}
