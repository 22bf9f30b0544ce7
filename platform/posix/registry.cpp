// Registry reads on Linux: the Wine prefix's system.reg (HKEY_LOCAL_MACHINE)
// and user.reg (HKEY_CURRENT_USER), in the text format Wine saves them in.
//
// The whole hive is read for each query; the programs make a handful of reads,
// and a file that changes between two of them is then always seen fresh.
#include <cstddef>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/prefix.h"
#include "platform/posix/readers.h"

namespace platform {

namespace {

using Units = std::u16string;

// What a 32-bit program on 64-bit Windows (and Wine) sees below HKLM\Software.
constexpr std::u16string_view wowNode = u"Wow6432Node";
constexpr int maxLinkHops = 8;

// Upper case of the characters an ANSI (Windows-1252) name can hold, so that
// key and value names compare as the registry compares them.
char16_t fold(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
    switch (c) {
        case 0xFF:
            return 0x178;
        case 0x161:
            return 0x160;
        case 0x153:
            return 0x152;
        case 0x17E:
            return 0x17D;
        default:
            return c;
    }
}

Units folded(Units text) {
    for (char16_t& c : text) c = fold(c);
    return text;
}

bool sameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

// Windows-1252 text (a caller's name) as UTF-16.
Units unitsFromAnsi(const char* ansi) {
    std::string utf8 = posix::utf8FromAnsi(ansi ? ansi : "");
    Units out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = utf8[i];
        size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : 3;
        char16_t code = length == 1 ? c : length == 2 ? (c & 0x1F) : (c & 0x0F);
        for (size_t k = 1; k < length && i + k < utf8.size(); ++k)
            code = static_cast<char16_t>((code << 6) | (utf8[i + k] & 0x3F));
        out += code;
        i += length;
    }
    return out;
}

// UTF-16 units as Windows-1252 bytes, one byte per unit as RegQueryValueExA
// gives them: a unit 1252 cannot hold (either half of a surrogate pair too)
// becomes '?'.
std::string ansiFromUnits(const Units& units) {
    std::string utf8;
    for (char16_t c : units) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            utf8 += '?';
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return posix::ansiFromUtf8(utf8);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One line of the file at a time; the text is held by the caller.
class Lines {
  public:
    explicit Lines(std::string_view text) : text_(text) {}
    bool next(std::string_view* line) {
        if (pos_ >= text_.size()) return false;
        size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        *line = text_.substr(pos_, end - pos_);
        if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
        pos_ = end + 1;
        return true;
    }
    size_t position() const { return pos_; }
    void seek(size_t pos) { pos_ = pos; }

  private:
    std::string_view text_;
    size_t pos_ = 0;
};

// Decodes an escaped text from *pos up to the unescaped stop character, which
// is consumed. Escapes: \\ \" \n \r \t \[ \], \x and up to four hex digits (a
// UTF-16 unit), \ and up to three octal digits. False when the stop is missing.
bool unescape(std::string_view line, size_t* pos, char stop, Units* out) {
    size_t i = *pos;
    while (i < line.size()) {
        char c = line[i++];
        if (c == stop) {
            *pos = i;
            return true;
        }
        if (c != '\\' || i >= line.size()) {
            *out += static_cast<char16_t>(static_cast<unsigned char>(c));
            continue;
        }
        char e = line[i++];
        if (e == 'x') {
            unsigned code = 0;
            int digits = 0;
            while (digits < 4 && i < line.size() && hexDigit(line[i]) >= 0) {
                code = code * 16 + static_cast<unsigned>(hexDigit(line[i++]));
                ++digits;
            }
            *out += digits ? static_cast<char16_t>(code) : u'x';
        } else if (e >= '0' && e <= '7') {
            unsigned code = static_cast<unsigned>(e - '0');
            for (int digits = 1; digits < 3 && i < line.size() && line[i] >= '0' && line[i] <= '7';
                 ++digits)
                code = code * 8 + static_cast<unsigned>(line[i++] - '0');
            *out += static_cast<char16_t>(code);
        } else {
            *out += e == 'n'   ? u'\n'
                    : e == 'r' ? u'\r'
                    : e == 't' ? u'\t'
                               : static_cast<char16_t>(e);
        }
    }
    return false;
}

// A key path split at backslashes, empty components dropped ("a\\b\" is a\b).
std::vector<Units> splitPath(std::u16string_view path) {
    std::vector<Units> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos) end = path.size();
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

Units joinFolded(const std::vector<Units>& parts, size_t count) {
    Units out;
    for (size_t i = 0; i < count; ++i) {
        if (i) out += u'\\';
        out += folded(parts[i]);
    }
    return out;
}

struct Value {
    uint32_t type = 0;
    std::string bytes;  // as stored: texts in UTF-16LE
};

// Stored texts are UTF-16LE; an odd last byte is not a character.
Units unitsFromLE(const std::string& bytes) {
    Units units;
    for (size_t k = 0; k + 1 < bytes.size(); k += 2)
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[k]) |
                                       static_cast<unsigned char>(bytes[k + 1]) << 8);
    return units;
}

void appendUnitsLE(std::string* bytes, const Units& units) {
    for (char16_t c : units) {
        *bytes += static_cast<char>(c & 0xFF);
        *bytes += static_cast<char>(c >> 8);
    }
}

// The data after '=': "text", str(N):"text", dword:n, hex:bytes or
// hex(N):bytes (a line ending in '\' goes on in the next one).
bool parseData(std::string_view line, size_t pos, Lines* lines, Value* value) {
    std::string_view rest = line.substr(pos);
    auto typeNumber = [&](size_t open, uint32_t* type) {
        size_t close = rest.find(')', open);
        if (close == std::string_view::npos || close == open) return false;
        uint32_t number = 0;
        for (size_t k = open; k < close; ++k) {
            int digit = hexDigit(rest[k]);
            if (digit < 0) return false;
            number = number * 16 + static_cast<uint32_t>(digit);
        }
        *type = number;
        rest.remove_prefix(close + 1);
        return !rest.empty() && rest[0] == ':' && (rest.remove_prefix(1), true);
    };

    if (!rest.empty() && rest[0] == '"') {
        value->type = regSz;
    } else if (rest.substr(0, 4) == "str(") {
        if (!typeNumber(4, &value->type) || rest.empty() || rest[0] != '"') return false;
    } else if (rest.substr(0, 6) == "dword:") {
        uint32_t number = 0;
        rest.remove_prefix(6);
        if (rest.size() < 8) return false;
        for (size_t k = 0; k < 8; ++k) {
            int digit = hexDigit(rest[k]);
            if (digit < 0) return false;
            number = number * 16 + static_cast<uint32_t>(digit);
        }
        value->type = regDword;
        for (int k = 0; k < 4; ++k) value->bytes += static_cast<char>((number >> (8 * k)) & 0xFF);
        return true;
    } else if (rest.substr(0, 4) == "hex:") {
        value->type = regBinary;
        rest.remove_prefix(4);
    } else if (rest.substr(0, 4) == "hex(") {
        if (!typeNumber(4, &value->type)) return false;
    } else {
        return false;
    }

    if (!rest.empty() && rest[0] == '"') {
        size_t at = 1;
        Units text;
        if (!unescape(rest, &at, '"', &text)) return false;
        text += u'\0';
        appendUnitsLE(&value->bytes, text);
        return true;
    }

    // Hexadecimal bytes separated by commas.
    for (;;) {
        size_t k = 0;
        while (k < rest.size() && (rest[k] == ' ' || rest[k] == '\t')) ++k;
        if (k == rest.size()) return true;
        if (rest[k] == '\\' && k + 1 == rest.size()) {
            std::string_view more;
            if (!lines->next(&more)) return true;
            rest = more;
            continue;
        }
        if (k + 1 >= rest.size() || hexDigit(rest[k]) < 0 || hexDigit(rest[k + 1]) < 0)
            return false;
        value->bytes += static_cast<char>(hexDigit(rest[k]) * 16 + hexDigit(rest[k + 1]));
        k += 2;
        if (k < rest.size() && rest[k] == ',') ++k;
        rest.remove_prefix(k);
    }
}

// One hive file held in memory, with the position of each key. text is the
// file's text, in owned or in the caller's string.
struct Hive {
    std::string owned;
    std::string_view text;
    bool win64 = false;
    std::unordered_map<Units, size_t> keys;  // folded path -> offset after its [line]
};

// Where lookUp gets a hive from: the prefix's files, or texts in memory.
class HiveSource {
  public:
    virtual ~HiveSource() = default;
    // False when the hive's file is missing.
    virtual bool load(RegistryRoot root, Hive* hive) const = 0;
};

bool parseHive(Hive* hive) {
    Lines lines(hive->text);
    std::string_view line;
    if (!lines.next(&line) || line.substr(0, 23) != "WINE REGISTRY Version 2") return false;
    bool inKeys = false;
    while (lines.next(&line)) {
        if (line.empty()) continue;
        if (line[0] == '[') {
            inKeys = true;
            size_t pos = 1;
            Units name;
            if (!unescape(line, &pos, ']', &name)) continue;
            std::vector<Units> parts = splitPath(name);
            hive->keys.emplace(joinFolded(parts, parts.size()), lines.position());
        } else if (!inKeys && line == "#arch=win64") {
            hive->win64 = true;
        }
    }
    return true;
}

class HiveFiles : public HiveSource {
  public:
    bool load(RegistryRoot root, Hive* hive) const override {
        std::string file = posix::prefixRoot() +
                           (root == RegistryRoot::localMachine ? "/system.reg" : "/user.reg");
        std::ifstream in(file, std::ios::binary);
        if (!in) return false;
        std::ostringstream whole;
        whole << in.rdbuf();
        hive->owned = whole.str();
        hive->text = hive->owned;
        return parseHive(hive);
    }
};

class HiveTextsSource : public HiveSource {
  public:
    explicit HiveTextsSource(const posix::HiveTexts& texts) : texts_(texts) {}
    bool load(RegistryRoot root, Hive* hive) const override {
        const std::string* text = root == RegistryRoot::localMachine ? texts_.machine : texts_.user;
        if (!text) return false;
        hive->text = *text;
        return parseHive(hive);
    }

  private:
    posix::HiveTexts texts_;
};

// The lines of one key's values, from offset to the next key: calls each(name,
// line, position after '=' (0 for the "#link" line), lines) until it returns true.
template <typename Each>
void eachValue(const Hive& hive, size_t offset, Each each) {
    Lines lines(hive.text);
    lines.seek(offset);
    std::string_view line;
    while (lines.next(&line)) {
        if (!line.empty() && line[0] == '[') return;
        Units name;
        size_t pos;
        if (line == "#link") {
            pos = 0;
        } else if (line.substr(0, 2) == "@=") {
            pos = 2;
        } else if (!line.empty() && line[0] == '"') {
            pos = 1;
            if (!unescape(line, &pos, '"', &name) || pos >= line.size() || line[pos] != '=')
                continue;
            ++pos;
        } else {
            continue;
        }
        if (each(name, line, pos, &lines)) return;
    }
}

// A key that Wine marks "#link" stands for the key its SymbolicLinkValue names
// (as Software\Wow6432Node\Classes does); empty for other keys.
Units linkTarget(const Hive& hive, size_t offset) {
    bool isLink = false;
    Units target;
    eachValue(hive, offset,
              [&](const Units& name, std::string_view line, size_t pos, Lines* lines) {
                  if (pos == 0) {  // the "#link" line
                      isLink = true;
                      return false;
                  }
                  Value link;
                  if (!isLink || !sameName(name, u"SymbolicLinkValue") ||
                      !parseData(line, pos, lines, &link))
                      return false;
                  target = unitsFromLE(link.bytes);
                  // Written as a quoted text (str(6)), the target carries a terminator.
                  while (!target.empty() && target.back() == u'\0') target.pop_back();
                  return true;
              });
    return target;
}

bool findValue(const Hive& hive, size_t offset, const Units& valueName, Value* value) {
    bool found = false;
    eachValue(hive, offset,
              [&](const Units& name, std::string_view line, size_t pos, Lines* lines) {
                  if (pos == 0 || !sameName(name, valueName)) return false;
                  found = parseData(line, pos, lines, value);
                  return true;
              });
    return found;
}

// A link's target "\Registry\Machine\..." or "\Registry\User\<user>\..." as a
// hive and a path in it.
bool linkDestination(const Units& target, RegistryRoot* root, std::vector<Units>* parts) {
    std::vector<Units> all = splitPath(target);
    if (all.size() >= 2 && sameName(all[0], u"Registry") && sameName(all[1], u"Machine")) {
        *root = RegistryRoot::localMachine;
        parts->assign(all.begin() + 2, all.end());
        return true;
    }
    if (all.size() >= 3 && sameName(all[0], u"Registry") && sameName(all[1], u"User")) {
        *root = RegistryRoot::currentUser;
        parts->assign(all.begin() + 3, all.end());
        return true;
    }
    return false;
}

// Finds a key, following the 32-bit view (when asked) and Wine's registry
// links, and calls found(hive, offset of its values) for it.
template <typename Found>
uint32_t lookUpKey(const HiveSource& source, RegistryRoot root, const char* keyPath,
                   posix::RegistryView view, Found found) {
    if (keyPath && keyPath[0] == '\\') return errorBadPathname;
    std::vector<Units> parts = splitPath(unitsFromAnsi(keyPath));

    Hive hive;
    RegistryRoot loaded = root;
    if (!source.load(root, &hive)) return errorFileNotFound;
    if (view == posix::RegistryView::programs32 && root == RegistryRoot::localMachine &&
        hive.win64 && !parts.empty() && sameName(parts[0], u"Software") &&
        !(parts.size() > 1 && sameName(parts[1], wowNode)))
        parts.insert(parts.begin() + 1, Units(wowNode));

    for (int hop = 0; hop <= maxLinkHops; ++hop) {
        if (loaded != root) {
            hive = Hive();
            loaded = root;
            if (!source.load(root, &hive)) return errorFileNotFound;
        }
        // Any key on the way may be a link; the first one met is followed.
        size_t depth = 1;
        Units target;
        for (; depth <= parts.size() && target.empty(); ++depth) {
            auto key = hive.keys.find(joinFolded(parts, depth));
            if (key != hive.keys.end()) target = linkTarget(hive, key->second);
        }
        if (target.empty()) {
            auto key =
                parts.empty() ? hive.keys.end() : hive.keys.find(joinFolded(parts, parts.size()));
            if (key == hive.keys.end()) return errorFileNotFound;
            return found(hive, key->second);
        }
        std::vector<Units> destination;
        if (!linkDestination(target, &root, &destination)) return errorFileNotFound;
        destination.insert(destination.end(),
                           parts.begin() + static_cast<std::ptrdiff_t>(depth - 1), parts.end());
        parts = std::move(destination);
    }
    return errorFileNotFound;
}

// The key's value, in the view of 32-bit programs.
uint32_t lookUp(const HiveSource& source, RegistryRoot root, const char* keyPath,
                const char* valueName, Value* value) {
    Units name = unitsFromAnsi(valueName);
    return lookUpKey(source, root, keyPath, posix::RegistryView::programs32,
                     [&](const Hive& hive, size_t offset) {
                         return findValue(hive, offset, name, value) ? errorSuccess
                                                                     : errorFileNotFound;
                     });
}

uint32_t deliver(const HiveSource& source, RegistryRoot root, const char* keyPath,
                 const char* valueName, uint32_t* type, void* data, uint32_t* size) {
    Value value;
    uint32_t result = lookUp(source, root, keyPath, valueName, &value);
    if (result != errorSuccess) return result;

    // Texts reach an ANSI caller in Windows-1252, one byte per UTF-16 unit.
    std::string bytes = value.bytes;
    if (value.type == regSz || value.type == regExpandSz || value.type == regMultiSz) {
        bytes = ansiFromUnits(unitsFromLE(bytes));
    }

    if (type) *type = value.type;
    uint32_t capacity = size ? *size : 0;
    if (size) *size = static_cast<uint32_t>(bytes.size());
    if (!data) return errorSuccess;
    if (bytes.size() > capacity) return errorMoreData;
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    return errorSuccess;
}

}  // namespace

namespace posix {

uint32_t registryValueFromText(const HiveTexts& hives, RegistryRoot root, const char* keyPath,
                               const char* valueName, uint32_t* type, void* data, uint32_t* size) {
    return deliver(HiveTextsSource(hives), root, keyPath, valueName, type, data, size);
}

std::vector<RegistryText> registryTexts(RegistryRoot root, const char* keyPath, RegistryView view) {
    std::vector<RegistryText> texts;
    lookUpKey(HiveFiles(), root, keyPath, view, [&](const Hive& hive, size_t offset) {
        eachValue(hive, offset,
                  [&](const Units& name, std::string_view line, size_t pos, Lines* lines) {
                      Value value;
                      if (pos == 0 || !parseData(line, pos, lines, &value) ||
                          (value.type != regSz && value.type != regExpandSz))
                          return false;
                      Units text = unitsFromLE(value.bytes);
                      while (!text.empty() && text.back() == u'\0') text.pop_back();
                      texts.push_back({ansiFromUnits(name), value.type, ansiFromUnits(text)});
                      return false;
                  });
        return errorSuccess;
    });
    return texts;
}

}  // namespace posix

uint32_t readRegistryValue(RegistryRoot root, const char* keyPath, const char* valueName,
                           uint32_t* type, void* data, uint32_t* size) {
    return deliver(HiveFiles(), root, keyPath, valueName, type, data, size);
}

}  // namespace platform
