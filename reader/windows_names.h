// The rules by which Windows takes a name when a desk unpacks a bundle: what
// it refuses or turns into something else (a device, an alternate stream, a
// name cut short) and which names it takes for one (case folded).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Why Windows cannot unpack a name as written ("/" between its parts).
enum class WindowsNameFault {
    none,
    device,              // a part is a reserved device, whatever its extension
    stream,              // a ':' names an alternate data stream
    trailingDotOrBlank,  // Windows drops them, so the part is another name
    reservedCharacter,   // < > " | ? * \ or a control character
    partTooLong,         // a part over 255 UTF-16 units
    pathTooLong,         // the whole name over 259
};
WindowsNameFault judgeWindowsName(const std::u16string& name);

// The name as Windows compares names: each unit's case folded, separators
// doubled or at the end ignored; two names of one key are one file there.
std::u16string windowsNameKey(const std::u16string& name);

// One run of the generated case table: the units from first to last, every
// step-th of them, fold by adding delta.
struct WindowsUpcaseRun {
    uint16_t first, last;
    int32_t delta;
    uint16_t step;
};
extern const WindowsUpcaseRun windowsUpcaseRuns[];
extern const size_t windowsUpcaseRunCount;
char16_t windowsUpcase(char16_t unit);
