// libFuzzer target for the Linux registry reader (platform/posix/registry.cpp),
// in memory. The first byte chooses:
// - even: the rest is a hive file's text, read as both hives; values it
//   names are asked for with small and large buffers, and a value is
//   delivered whole or not at all, never past its buffer;
// - odd: the rest chooses values (keys, names, types, bytes, text or hex form,
//   a 64-bit prefix or not) that the project's test registry writer puts in a
//   hive; every value reads back as written.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/property.h"
#include "platform/platform.h"
#include "platform/posix/readers.h"
#include "tests/support/test_machine.h"

using platform::RegistryRoot;

namespace {

constexpr size_t guardBytes = 16;
constexpr char guard = '\x7f';

struct Read {
    uint32_t result;
    uint32_t type;
    std::string bytes;
};

constexpr uint32_t wholeCapacity = 1000;

Read read(const platform::posix::HiveTexts& hives, RegistryRoot root, const std::string& key,
          const char* name, uint32_t capacity) {
    static char data[wholeCapacity + guardBytes];
    std::memset(data, guard, capacity + guardBytes);
    uint32_t type = 0xFFFF, size = capacity;
    uint32_t result =
        platform::posix::registryValueFromText(hives, root, key.c_str(), name, &type, data, &size);
    for (size_t i = capacity; i < capacity + guardBytes; ++i) check(data[i] == guard);
    if (result == platform::errorMoreData) {
        check(size > capacity);
        for (size_t i = 0; i < capacity; ++i) check(data[i] == guard);  // nothing in part
        return {result, type, {}};
    }
    if (result != platform::errorSuccess) return {result, 0, {}};
    check(size <= capacity);
    return {result, type, std::string(data, size)};
}

struct Query {
    std::string key, name;
};

// The value names the text spells, with the key line above each, unescaped
// roughly: the first two and the last two, as each query parses the hive.
std::vector<Query> queriesOf(std::string_view text) {
    std::vector<Query> all;
    std::string key = "Software\\ORVEL\\Zelvo Servidor";
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        char close = line.empty() ? 0 : line[0] == '[' ? ']' : line[0] == '"' ? '"' : 0;
        if (line.substr(0, 2) == "@=") all.push_back({key, ""});
        if (!close) continue;
        std::string name;
        for (size_t i = 1; i < line.size() && line[i] != close; ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            name += line[i];
        }
        if (close == ']')
            key = name;
        else
            all.push_back({key, name});
    }
    if (all.size() > 4) all.erase(all.begin() + 2, all.end() - 2);
    return all;
}

void readWhatTheTextNames(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const platform::posix::HiveTexts hives{&text, &text};
    for (const Query& query : queriesOf(text)) {
        Read whole =
            read(hives, RegistryRoot::localMachine, query.key, query.name.c_str(), wholeCapacity);
        if (whole.result == platform::errorSuccess) {
            Read small = read(hives, RegistryRoot::localMachine, query.key, query.name.c_str(), 3);
            check(small.result ==
                  (whole.bytes.size() > 3 ? platform::errorMoreData : platform::errorSuccess));
            if (small.result == platform::errorSuccess) check(small.bytes == whole.bytes);
        }
        read(hives, RegistryRoot::currentUser, query.key, query.name.c_str(), wholeCapacity);
    }
}

// Windows-1252 bytes that stand for a character: the five codes 1252 leaves
// undefined have none, and read back as '?' (excluded here).
char definedChar(uint8_t byte) {
    switch (byte) {
        case 0x81:
        case 0x8D:
        case 0x8F:
        case 0x90:
        case 0x9D:
            return 'u';
        default:
            return static_cast<char>(byte);
    }
}

// A text of defined characters; zero bytes only where allowed (names are C texts).
std::string textFrom(FuzzedDataProvider& input, size_t most, bool zeros) {
    std::string text = input.ConsumeRandomLengthString(most);
    for (char& c : text) {
        c = definedChar(static_cast<uint8_t>(c));
        if (c == '\0' && !zeros) c = '0';
    }
    return text;
}

void writtenValuesReadBack(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const bool win64 = input.ConsumeBool();
    std::vector<testsupport::HiveValue> machineValues, userValues;
    struct Expected {
        RegistryRoot root;
        std::string key, name;
        uint32_t type;
        std::string bytes;
    };
    std::vector<Expected> expected;

    std::string leaves[4];
    const int count = input.ConsumeIntegralInRange(1, 12);
    for (int i = 0; i < count && input.remaining_bytes() > 0; ++i) {
        const RegistryRoot root =
            input.ConsumeBool() ? RegistryRoot::localMachine : RegistryRoot::currentUser;
        // Up to four keys, each spelled one way (keys differing only in case
        // are one key), and names that differ in their prefixes.
        const int k = input.ConsumeIntegralInRange(0, 3);
        if (leaves[k].empty()) {
            leaves[k] = "k" + std::to_string(k) + "_" + textFrom(input, 12, false);
            for (char& c : leaves[k])
                if (c == '\\') c = '/';
        }
        const std::string key = "Software\\Zv\\" + leaves[k];
        std::string name =
            input.ConsumeBool() ? "" : "v" + std::to_string(i) + "_" + textFrom(input, 12, false);
        uint32_t type;
        std::string bytes;
        bool asHex = false;
        switch (input.ConsumeIntegralInRange(0, 5)) {
            case 0:
                type = platform::regSz;
                bytes = textFrom(input, 200, true) + std::string(1, '\0');
                asHex = input.ConsumeBool();
                break;
            case 1:
                type = platform::regExpandSz;
                bytes = textFrom(input, 200, true) + std::string(1, '\0');
                asHex = input.ConsumeBool();
                break;
            case 2:
                type = platform::regMultiSz;
                bytes = textFrom(input, 200, true) + std::string(2, '\0');
                break;
            case 3:
                type = platform::regDword;
                bytes = input.ConsumeBytesAsString(4);
                bytes.resize(4, '\0');
                break;
            case 4:
                type = platform::regBinary;
                bytes = input.ConsumeRandomLengthString(200);
                break;
            default:
                type = input.ConsumeIntegralInRange<uint32_t>(8, 0xFFFF);
                bytes = input.ConsumeRandomLengthString(64);
                break;
        }
        // A name that repeats in a key keeps its first value only.
        bool repeated = false;
        for (const Expected& e : expected)
            repeated = repeated || (e.root == root && e.key == key && e.name == name);
        if (repeated) continue;
        // A 32-bit program on a 64-bit machine finds Software under Wow6432Node.
        std::string stored = key;
        if (root == RegistryRoot::localMachine && win64) {
            stored.insert(9, "Wow6432Node\\");
            // A decoy in the 64-bit view that the 32-bit view must not see.
            machineValues.push_back({key, name, platform::regSz, std::string("decoy\0", 6)});
        }
        (root == RegistryRoot::localMachine ? machineValues : userValues)
            .push_back({stored, name, type, bytes, asHex});
        expected.push_back({root, key, name, type, bytes});
    }

    const std::string machineText =
        testsupport::wineHiveText(RegistryRoot::localMachine, machineValues, win64);
    const std::string userText = testsupport::wineHiveText(RegistryRoot::currentUser, userValues);
    const platform::posix::HiveTexts hives{&machineText, &userText};
    for (const Expected& e : expected) {
        Read got = read(hives, e.root, e.key, e.name.c_str(), wholeCapacity);
        check(got.result == platform::errorSuccess);
        check(got.type == e.type);
        check(got.bytes == e.bytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] % 2 == 0)
        readWhatTheTextNames(data + 1, size - 1);
    else
        writtenValuesReadBack(data + 1, size - 1);
    return 0;
}
