// Linux: every test machine is a Wine prefix of its own in a temporary folder.
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/posix/prefix.h"
#include "tests/support/test_machine.h"

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// Value text in the Wine registry format; other bytes than printable ASCII as \x escapes.
std::string escapeText(const std::string& ansi) {
    // Works byte by byte: utf8FromAnsi turns one character into UTF-8, whose bits are then put
    // together into its code point. 0xE9 becomes C3 A9, then (3 << 6) | 0x29 = 0xE9, written as
    // \x00e9.
    std::string out;
    for (char c : ansi) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (u < 0x20 || u >= 0x7F) {
            std::string one(1, c);
            std::string code = platform::posix::utf8FromAnsi(one);
            char32_t value = 0;
            if (code.size() == 1)
                value = static_cast<unsigned char>(code[0]);
            else if (code.size() == 2)
                value = ((code[0] & 0x1F) << 6) | (code[1] & 0x3F);
            else
                value = ((code[0] & 0x0F) << 12) | ((code[1] & 0x3F) << 6) | (code[2] & 0x3F);
            char buffer[16];
            snprintf(buffer, sizeof buffer, "\\x%04x", static_cast<unsigned>(value));
            out += buffer;
        } else {
            out += c;
        }
    }
    return out;
}

// A key path: its backslashes doubled, its brackets escaped, as Wine writes it.
std::string escapeKey(const std::string& key) {
    std::string out;
    for (char c : key) {
        // Brackets get a backslash because they also delimit the key's line; a quote passes as it
        // is, though escapeText would escape it.
        if (c == '[' || c == ']') out += '\\';
        out += c == '[' || c == ']' || c == '"' ? std::string(1, c) : escapeText(std::string(1, c));
    }
    return out;
}

// Windows-1252 text as UTF-16LE bytes, as Wine keeps texts.
std::string utf16FromAnsi(const std::string& ansi) {
    std::string data;
    std::string utf8 = platform::posix::utf8FromAnsi(ansi);
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        unsigned code = c;
        // The lead byte gives the length. Windows-1252 has no character above U+FFFF, so three
        // bytes are the longest form and one 16-bit unit holds any code.
        size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : 3;
        if (length == 2) code = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
        if (length == 3)
            code = ((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
        data += static_cast<char>(code & 0xFF);
        data += static_cast<char>(code >> 8);
        i += length;
    }
    return data;
}

bool isText(uint32_t type) {
    return type == platform::regSz || type == platform::regExpandSz || type == platform::regMultiSz;
}

std::string valueLine(const std::string& name, uint32_t type, const std::string& bytes,
                      bool asHex) {
    std::string line;
    // The default value of a key has no name and is written as @.
    if (name.empty()) {
        line = "@=";
    } else {
        line += '"';
        line += escapeText(name);
        line += "\"=";
    }
    if (!asHex && (type == platform::regSz || type == platform::regExpandSz)) {
        std::string text = bytes;
        // Quoted text carries no terminator, so the zero that setRegistryString adds is dropped,
        // one at most.
        if (!text.empty() && text.back() == '\0') text.pop_back();
        if (type == platform::regExpandSz) line += "str(2):";
        line += '"';
        line += escapeText(text);
        line += '"';
        return line;
    }
    if (type == platform::regDword && bytes.size() == 4) {
        char buffer[16];
        uint32_t value = 0;
        // The bytes are little-endian, so the last one is taken first: 2A 01 00 00 gives
        // dword:0000012a. A regDword of another length goes on to the hex form below.
        for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
        snprintf(buffer, sizeof buffer, "dword:%08x", value);
        return line + buffer;
    }
    char head[16];
    // Types other than binary are named by their number in hexadecimal, such as hex(7): for type
    // 7.
    snprintf(head, sizeof head, type == platform::regBinary ? "hex:" : "hex(%x):", type);
    line += head;
    // Wine keeps the texts of a multi-string in UTF-16.
    std::string data = isText(type) ? utf16FromAnsi(bytes) : bytes;
    // Long data goes on in continued lines, as Wine breaks them.
    size_t lineStart = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        char byte[4];
        snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(data[i]));
        if (i) line += ",";
        // The comma stays in front of the backslash. lineStart is set to the two spaces that open
        // the new line, so they count towards its length.
        if (i && line.size() - lineStart > 76) {
            line += "\\\n  ";
            lineStart = line.size() - 2;
        }
        line += byte;
    }
    return line;
}

}  // namespace

std::string wineHiveText(platform::RegistryRoot root, const std::vector<HiveValue>& values,
                         bool win64) {
    // Values that share a key are gathered into one section even when others stand between them.
    // The pointers refer to the caller's values, which outlive this call.
    std::map<std::string, std::vector<const HiveValue*>> keys;
    for (const HiveValue& value : values) keys[value.key].push_back(&value);
    std::string text = "WINE REGISTRY Version 2\n;; All keys relative to ";
    text += root == platform::RegistryRoot::localMachine ? "\\\\Machine"
                                                         : "\\\\User\\\\S-1-5-21-0-0-0-1000";
    text += win64 ? "\n\n#arch=win64\n" : "\n\n#arch=win32\n";
    for (const auto& [key, list] : keys) {
        // The times are constants, so the same values give the same text.
        text += "\n[" + escapeKey(key) + "] 1797424307\n#time=1d8a0b2c3d4e5f6\n";
        for (const HiveValue* value : list)
            text += valueLine(value->name, value->type, value->bytes, value->asHex) + "\n";
    }
    return text;
}

TestMachine::TestMachine() {
    // The old WINEPREFIX is copied before setenv replaces it, and hadPrefix_ tells an empty one
    // from none.
    const char* saved = getenv("WINEPREFIX");
    hadPrefix_ = saved != nullptr;
    if (saved) savedPrefix_ = saved;
    // mkdtemp replaces the six X in place, so this has to be a writable array.
    char folder[] = "/tmp/zvtest-XXXXXX";
    prefix_ = mkdtemp(folder);
    fs::create_directories(prefix_ + "/drive_c/windows");
    fs::create_directories(prefix_ + "/dosdevices");
    fs::create_symlink("../drive_c", prefix_ + "/dosdevices/c:");
    fs::create_symlink("/", prefix_ + "/dosdevices/z:");
    setenv("WINEPREFIX", prefix_.c_str(), 1);
    writeRegistry();
    root_ = "C:\\test";
    fs::create_directories(prefix_ + "/drive_c/test");
    nativeRoot_ = prefix_ + "/drive_c/test";
}

TestMachine::~TestMachine() {
    // The process leaves the temporary folder before it is deleted. Errors go into error codes
    // because an exception out of a destructor would end the program.
    if (!savedCurrent_.empty()) {
        std::error_code ignored;
        fs::current_path(savedCurrent_, ignored);
    }
    if (hadPrefix_)
        setenv("WINEPREFIX", savedPrefix_.c_str(), 1);
    else
        unsetenv("WINEPREFIX");
    std::error_code error;
    // Gives the owner full rights to the prefix folder again, since remove_all must be able to
    // list it and write to it.
    fs::permissions(prefix_, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(prefix_, error);
}

std::string TestMachine::native(const std::string& windowsPath) const {
    return platform::posix::unixPath(windowsPath.c_str());
}

void TestMachine::writeRegistry() {
    // Both files are written whole on every call, also with no entries, so a fresh prefix gets two
    // hives with just their heads.
    for (auto root : {platform::RegistryRoot::localMachine, platform::RegistryRoot::currentUser}) {
        std::vector<HiveValue> values;
        for (const auto& entry : entries_)
            if (entry.root == root)
                values.push_back({entry.key, entry.name, entry.type, entry.bytes});
        std::ofstream out(
            prefix_ + (root == platform::RegistryRoot::localMachine ? "/system.reg" : "/user.reg"),
            std::ios::binary | std::ios::trunc);
        out << wineHiveText(root, values);
    }
}

// The values lie in the prefix's own files, which the destructor deletes with the folder, so there
// is nothing to undo.
void TestMachine::removeRegistry() {}

void TestMachine::makeLink(const std::string& windowsLink, const std::string& windowsTarget) const {
    fs::path link = native(windowsLink);
    fs::create_directories(link.parent_path());
    // The target need not exist, but a link path that is already taken makes this throw.
    fs::create_symlink(native(windowsTarget), link);
}

void setEnvironmentVariable(const char* name, const char* value) {
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

void setTimeZoneVariable(const char* zone) {
    if (zone)
        setenv("TZ", zone, 1);
    else
        unsetenv("TZ");
    // Functions such as localtime_r need not look at TZ again by themselves, so the C library is
    // told of the change here.
    tzset();
}

}  // namespace testsupport
