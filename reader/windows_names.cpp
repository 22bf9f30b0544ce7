/*
 * Judges whether Windows can unpack a name as written, and folds names into keys that are equal
 * where Windows sees one file. judgeWindowsName cuts the name at each '/' and returns the first
 * fault judgePart finds; the whole length counts only once every part has passed. The device check
 * and windowsNameKey both fold case through windowsUpcase and its table of runs.
 */
#include "reader/windows_names.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr size_t partMostUnits = 255;
// Windows' classic path limit of 260 units, less the closing null.
constexpr size_t pathMostUnits = 259;

// The reserved device names; COM and LPT also take the digits 0 to 9 and the
// superscripts 1, 2 and 3 after them.
bool isDeviceStem(const std::u16string& stem) {
    std::u16string upper;
    for (char16_t unit : stem) upper += windowsUpcase(unit);
    for (const char16_t* device : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"})
        if (upper == device) return true;
    if (upper.size() != 4 || (upper.compare(0, 3, u"COM") != 0 && upper.compare(0, 3, u"LPT") != 0))
        return false;
    const char16_t last = upper[3];
    return (last >= u'0' && last <= u'9') || last == 0xB9 || last == 0xB2 || last == 0xB3;
}

// A part is a device whatever follows its first dot, and blanks before that
// dot are dropped too ("nul .txt").
bool isDevice(const std::u16string& part) {
    // Without a dot, find gives npos and substr takes the whole part.
    std::u16string stem = part.substr(0, part.find(u'.'));
    while (!stem.empty() && stem.back() == u' ') stem.pop_back();
    return isDeviceStem(stem);
}

// The order decides which fault is told: the device check comes before the trailing dot, so "CON."
// is a device. "." and ".." return early because the dot rule would catch them.
WindowsNameFault judgePart(const std::u16string& part) {
    for (char16_t unit : part) {
        if (unit == u':') return WindowsNameFault::stream;
        if (unit < 0x20 ||
            std::u16string_view(u"<>\"|?*\\").find(unit) != std::u16string_view::npos)
            return WindowsNameFault::reservedCharacter;
    }
    if (part == u"." || part == u"..") return WindowsNameFault::none;
    if (isDevice(part)) return WindowsNameFault::device;
    if (!part.empty() && (part.back() == u'.' || part.back() == u' '))
        return WindowsNameFault::trailingDotOrBlank;
    if (part.size() > partMostUnits) return WindowsNameFault::partTooLong;
    return WindowsNameFault::none;
}

}  // namespace

char16_t windowsUpcase(char16_t unit) {
    const WindowsUpcaseRun* end = windowsUpcaseRuns + windowsUpcaseRunCount;
    // Only the run before the first one that starts past the unit can hold it, so the table must
    // be sorted by first. In a run from 0x101 with step 2 and delta -1, 0x101 folds to 0x100,
    // while 0x102 is off the step and stays.
    const WindowsUpcaseRun* run = std::upper_bound(
        windowsUpcaseRuns, end, unit,
        [](char16_t value, const WindowsUpcaseRun& each) { return value < each.first; });
    if (run == windowsUpcaseRuns) return unit;
    --run;
    if (unit > run->last || (unit - run->first) % run->step != 0) return unit;
    return static_cast<char16_t>(unit + run->delta);
}

WindowsNameFault judgeWindowsName(const std::u16string& name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find(u'/', start);
        if (end == std::u16string::npos) end = name.size();
        const WindowsNameFault fault = judgePart(name.substr(start, end - start));
        if (fault != WindowsNameFault::none) return fault;
        start = end + 1;
    }
    // A folder's name ends in '/', which is no part of its path.
    size_t length = name.size();
    while (length > 0 && name[length - 1] == u'/') --length;
    return length > pathMostUnits ? WindowsNameFault::pathTooLong : WindowsNameFault::none;
}

std::u16string windowsNameKey(const std::u16string& name) {
    std::u16string key;
    for (char16_t unit : name) {
        // A leading separator goes too: "/a//b/" gives "A/B".
        if (unit == u'/' && (key.empty() || key.back() == u'/')) continue;
        key += windowsUpcase(unit);
    }
    if (!key.empty() && key.back() == u'/') key.pop_back();
    return key;
}
