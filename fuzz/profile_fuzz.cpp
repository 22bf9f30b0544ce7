// libFuzzer target: bytes as a settings file, read in memory by the Linux
// settings-file reader (platform/posix/profile.cpp). Besides "no crash":
// - a value never passes its buffer, is always terminated, and its count is
//   the length of the text given; a smaller buffer gets the same text cut;
// - a section or key that differs only in the case of ASCII letters matches;
// - the first of two equal keys wins;
// - a UTF-8 file's conversion keeps every line break;
// - a UTF-16 file gives the same answers in either byte order;
// - now and then, the file route gives the in-memory route's answers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/property.h"
#include "platform/platform.h"
#include "platform/posix/prefix.h"
#include "platform/posix/readers.h"
#include "tests/support/test_machine.h"

namespace {

constexpr size_t guardBytes = 16;
constexpr char guard = '\x7f';

struct Query {
    std::string section, key;
};

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The sections and keys the text names, so that most queries find something:
// the first three and the last three, as each query reads the whole text.
std::vector<Query> queriesOf(std::string_view text) {
    std::vector<Query> queries = {{"S", "A"}};
    std::string section;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trimmed(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty()) continue;
        if (size_t close = line.find(']'); line[0] == '[' && close != std::string_view::npos) {
            section = std::string(line.substr(1, close - 1));
            continue;
        }
        queries.push_back({section, std::string(line.substr(0, line.find('=')))});
    }
    if (queries.size() > 6) queries.erase(queries.begin() + 3, queries.end() - 3);
    return queries;
}

std::string read(std::string_view text, const Query& query, const char* defaultValue,
                 uint32_t size) {
    char bytes[300 + guardBytes];
    std::memset(bytes, guard, size + guardBytes);
    const std::string_view buffer(bytes, size + guardBytes);
    uint32_t count = platform::posix::profileStringFromText(
        text, query.section.c_str(), query.key.c_str(), defaultValue, bytes, size);
    for (size_t i = size; i < buffer.size(); ++i) check(buffer[i] == guard);
    check(count < size);
    check(buffer[count] == '\0');
    check(std::strlen(bytes) == count);
    return std::string(bytes, count);
}

std::string flipCase(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

size_t countOf(std::string_view text, char c) {
    size_t n = 0;
    for (char x : text) n += x == c;
    return n;
}

// A key name that can stand on a line of its own as written.
bool plainKey(const std::string& key) {
    return !key.empty() && key[0] != '[' && key.find_first_of("=\r\n") == std::string::npos &&
           std::strlen(key.c_str()) == key.size() && trimmed(key) == key;
}

struct Files {
    testsupport::TestMachine machine;
    std::string path = machine.path("fuzz.ini");
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<Files> files = std::make_unique<Files>();
    static unsigned runs = 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::string converted = platform::posix::ansiFromUtf8(std::string(text));
    check(countOf(converted, '\n') == countOf(text, '\n'));
    check(countOf(converted, '\r') == countOf(text, '\r'));

    const bool viaFile = ++runs % 256 == 0;
    if (viaFile) files->machine.writeFile(files->path, std::string(text));

    // The same file in the other byte order, when it is UTF-16.
    std::string swapped;
    if (text.size() >= 2 && (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF")) {
        swapped = std::string(text);
        for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    }

    bool twiceChecked = false;
    for (const Query& query : queriesOf(text)) {
        const std::string whole = read(text, query, "dflt", 300);
        if (!swapped.empty()) check(read(swapped, query, "dflt", 300) == whole);
        for (uint32_t small : {1u, 7u})
            check(read(text, query, "dflt", small) == whole.substr(0, small - 1));
        check(read(text, {flipCase(query.section), flipCase(query.key)}, "dflt", 300) == whole);

        if (viaFile) {
            char buffer[300];
            uint32_t count =
                platform::readProfileString(query.section.c_str(), query.key.c_str(), "dflt",
                                            buffer, sizeof buffer, files->path.c_str());
            check(std::string(buffer, count) == whole);
        }

        if (plainKey(query.key) && !twiceChecked) {
            twiceChecked = true;
            const std::string twice =
                "[Q]\n" + query.key + "=first\n" + flipCase(query.key) + "=second\n";
            check(read(twice, {"q", query.key}, "dflt", 300) == "first");
        }
    }
    return 0;
}
