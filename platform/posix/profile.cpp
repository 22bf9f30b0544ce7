// Settings files (private profiles), the Windows directory and the volume
// serial number on Linux, read from the Wine prefix as Windows would.
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/fault_points.h"
#include "platform/platform.h"
#include "platform/posix/prefix.h"
#include "platform/posix/readers.h"

namespace platform {

namespace {

constexpr char windowsFolder[] = "C:\\windows";

template <class Char>
using Text = std::basic_string_view<Char>;

template <class Char>
bool isBlank(Char c) {
    return c == ' ' || c == '\t';
}

template <class Char>
Text<Char> trimmed(Text<Char> text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Section and key names match without regard to the case of ASCII letters
// only, as Wine compares them (an accented letter matches itself alone).
template <class Char>
bool sameName(Text<Char> a, Text<Char> b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<std::make_unsigned_t<Char>>(a[i]);
        auto y = static_cast<std::make_unsigned_t<Char>>(b[i]);
        if (x >= 'a' && x <= 'z') x -= 'a' - 'A';
        if (y >= 'a' && y <= 'z') y -= 'a' - 'A';
        if (x != y) return false;
    }
    return true;
}

// One pair of matching quotes around a text is not part of it.
template <class Char>
Text<Char> unquoted(Text<Char> text) {
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

// A name without a folder lives in the Windows directory.
std::string settingsFile(const char* fileName) {
    std::string name = fileName;
    if (name.find_first_of("\\/:") == std::string::npos) name = windowsFolder + ("\\" + name);
    return posix::unixPath(name.c_str());
}

bool readWhole(const std::string& path, std::string* text) {
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream whole;
    whole << in.rdbuf();
    *text = whole.str();
    return true;
}

// A NUL ends a name or a value, as Windows keeps them as C texts.
template <class Char>
Text<Char> untilNul(Text<Char> text) {
    return text.substr(0, text.find(Char{0}));
}

// The value of key in the first section named section. Lines end at CR or LF;
// text before the first section header belongs to the section "". A line
// without '=' is a key without a value (a default is given for it), and
// ';' or '#' lines are keys like any other, so only a caller asking for such a
// name finds them.
template <class Char>
bool findSetting(Text<Char> text, Text<Char> section, Text<Char> key, Text<Char>* value) {
    constexpr Char lineEnds[] = {'\r', '\n', 0};
    bool inSection = section.empty();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of(lineEnds, pos);
        if (end == Text<Char>::npos) end = text.size();
        Text<Char> line = trimmed(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty()) continue;
        // "[name]", anything after it ignored; a '[' line without ']' is a key.
        if (size_t close = line.find(Char{']'}); line[0] == '[' && close != Text<Char>::npos) {
            if (inSection) return false;  // a later section of the same name is not read
            inSection = sameName(untilNul(trimmed(line.substr(1, close - 1))), section);
            continue;
        }
        if (!inSection) continue;
        size_t equals = line.find(Char{'='});
        if (!sameName(untilNul(trimmed(line.substr(0, equals))), key)) continue;
        if (equals == Text<Char>::npos) return false;
        *value = unquoted(untilNul(trimmed(line.substr(equals + 1))));
        return true;
    }
    return false;
}

uint32_t copyCut(std::string_view text, char* buffer, uint32_t size) {
    size_t count = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<uint32_t>(count);
}

// The default loses its trailing blanks (not tabs) and a pair of quotes.
uint32_t copyDefault(const char* defaultValue, char* buffer, uint32_t size) {
    std::string_view fallback = defaultValue ? defaultValue : "";
    while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);
    return copyCut(unquoted(fallback), buffer, size);
}

// A caller's Windows-1252 name as the file's UTF-16 names are spelled.
std::u16string wideName(const char* name) {
    std::u16string wide;
    for (const char* c = name; *c; ++c)
        wide += posix::unitOfAnsi(static_cast<unsigned char>(*c), posix::UndefinedAnsi::asItself);
    return wide;
}

// The text of a file that starts with a byte order mark, as UTF-16 units:
// UTF-8, UTF-16LE or UTF-16BE. A last odd byte is a cut character. False for
// a file without a mark, which is read as Windows-1252 bytes.
bool unicodeText(std::string_view bytes, std::u16string* wide) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        *wide = posix::utf16FromUtf8(bytes.substr(3));
        return true;
    }
    const bool little = bytes.substr(0, 2) == "\xFF\xFE";
    if (!little && bytes.substr(0, 2) != "\xFE\xFF") return false;
    wide->clear();
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        auto first = static_cast<unsigned char>(bytes[i]);
        auto second = static_cast<unsigned char>(bytes[i + 1]);
        wide->push_back(static_cast<char16_t>(little ? first | second << 8 : first << 8 | second));
    }
    if (bytes.size() % 2) wide->push_back(u'\uFFFD');
    return true;
}

}  // namespace

namespace posix {

uint32_t profileStringFromText(std::string_view fileText, const char* section, const char* key,
                               const char* defaultValue, char* buffer, uint32_t size) {
    if (!buffer || size == 0) return 0;
    if (!section || !key) return copyDefault(defaultValue, buffer, size);
    // Notepad saves "Unicode" (UTF-16) and UTF-8 files with a byte order mark;
    // the names are compared and the value is given in Windows-1252.
    std::u16string wide;
    if (unicodeText(fileText, &wide)) {
        std::u16string wideSection = wideName(section), wideKey = wideName(key);
        std::u16string_view value;
        if (findSetting<char16_t>(wide, trimmed<char16_t>(wideSection), trimmed<char16_t>(wideKey),
                                  &value))
            return copyCut(ansiFromUtf16(value, BestFit::nearest), buffer, size);
        return copyDefault(defaultValue, buffer, size);
    }
    std::string_view value;
    if (findSetting<char>(fileText, trimmed<char>(section), trimmed<char>(key), &value))
        return copyCut(value, buffer, size);
    return copyDefault(defaultValue, buffer, size);
}

}  // namespace posix

uint32_t readProfileString(const char* section, const char* key, const char* defaultValue,
                           char* buffer, uint32_t size, const char* fileName) {
    if (!buffer || size == 0) return 0;
    std::string text;
    if (!fileName || !readWhole(settingsFile(fileName), &text)) {
        setLastError(errorFileNotFound);
        return copyDefault(defaultValue, buffer, size);
    }
    return posix::profileStringFromText(text, section, key, defaultValue, buffer, size);
}

bool wideFromCodePage(CodePage page, const char* text, uint32_t length, char16_t* wide,
                      uint32_t capacity, uint32_t* count) {
    const std::string_view bytes(text, length);
    std::u16string units;
    bool valid = true;
    if (page == CodePage::utf8) {
        units = posix::utf16FromUtf8(bytes, &valid);
    } else {
        for (unsigned char c : bytes) {
            valid = valid && (page == CodePage::ansi || c < 0x80);
            units += posix::unitOfAnsi(c, posix::UndefinedAnsi::asItself);
        }
    }
    *count = 0;
    if (!valid || units.size() > capacity) return false;
    std::copy(units.begin(), units.end(), wide);
    *count = static_cast<uint32_t>(units.size());
    return true;
}

uint32_t ansiFromWide(const char16_t* wide, uint32_t count, char* text, uint32_t capacity) {
    std::string ansi = posix::ansiFromUtf16(std::u16string_view(wide, count), posix::BestFit::none);
    if (ansi.size() > capacity) return 0;
    std::copy(ansi.begin(), ansi.end(), text);
    return static_cast<uint32_t>(ansi.size());
}

uint32_t windowsDirectory(char* buffer, uint32_t size) {
    constexpr uint32_t length = sizeof windowsFolder - 1;
    // Too small: the size needed, terminator included, as Windows answers.
    if (!buffer || size <= length) return length + 1;
    std::memcpy(buffer, windowsFolder, length + 1);
    return length;
}

bool volumeSerialNumber(const char* root, uint32_t* serial) {
    // Only a drive root: "X:" and separators, nothing else (Wine accepts "C:"
    // and "C:/" too).
    if (!root || !std::isalpha(static_cast<unsigned char>(root[0])) || root[1] != ':' ||
        std::strspn(root + 2, "\\/") != std::strlen(root + 2)) {
        setLastError(errorDirNotRoot);
        return false;
    }
    char drive[4] = {root[0], ':', '\\', '\0'};
    std::string folder = posix::unixPath(drive);
    struct stat info;
    if (folder.empty() || stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        setLastError(errorPathNotFound);
        return false;
    }

    // Wine takes the serial from the hexadecimal text in the drive's
    // .windows-serial (read as strtoul reads it, into 32 bits); without one, or
    // with zero there, it gives the drive letter in the top byte (0x43000000
    // for C:). Wine reads a FAT or CD superblock's serial first where the
    // device is readable; a prefix's drive is a plain folder, so that case
    // is left out.
    uint32_t number = 0;
    std::ifstream in(folder + "/.windows-serial", std::ios::binary);
    char text[64] = {};
    if (in.read(text, sizeof text - 1) || in.gcount() > 0) {
        const char* p = text;
        while (std::isspace(static_cast<unsigned char>(*p))) ++p;
        bool negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
            std::isxdigit(static_cast<unsigned char>(p[2])))
            p += 2;
        uint64_t value = 0;
        for (; std::isxdigit(static_cast<unsigned char>(*p)); ++p) {
            value = value * 16 + static_cast<uint64_t>(std::isdigit(static_cast<unsigned char>(*p))
                                                           ? *p - '0'
                                                           : std::tolower(*p) - 'a' + 10);
            if (value > 0xFFFFFFFFu) break;
        }
        if (value > 0xFFFFFFFFu)
            number = 0xFFFFFFFFu;
        else
            number = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    }
    if (number == 0)
        number = static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(root[0]))) << 24;
    *serial = number;
    return true;
}

bool volumeFileSystem(const char* folder, char* name, uint32_t size) {
    if (const char* faked = fakedFileSystem()) {
        std::snprintf(name, size, "%s", faked);
        return true;
    }
    const std::string path = posix::unixPath(folder);
    struct statfs info;
    if (path.empty()) {
        setLastError(errorBadPathname);
        return false;
    }
    if (statfs(path.c_str(), &info) != 0) return posix::failWithErrno();
    // Wine names a FAT file system FAT32 and any other one of Linux NTFS.
    constexpr long fatMagic = 0x4d44;  // MSDOS_SUPER_MAGIC
    std::snprintf(name, size, "%s", info.f_type == fatMagic ? "FAT32" : "NTFS");
    return true;
}

}  // namespace platform
