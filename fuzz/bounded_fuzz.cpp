// libFuzzer target for the bounded text operations and the tokenizer
// (common/bounded.cpp), capacity 0 included. Buffers are exactly their
// capacity (the sanitizers see any byte past it) or carry guard bytes, and
// each result is checked against the plain meaning of the operation.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/bounded.h"
#include "fuzz/property.h"

namespace {

constexpr size_t guardBytes = 16;
constexpr char guard = '\x5A';

// A buffer of capacity bytes followed by guard bytes. Where initial is shorter than capacity, the
// rest also holds the guard value, not zero, so the buffer may start out without a terminator.
struct Guarded {
    Guarded(size_t capacity, const std::string& initial) : capacity(capacity) {
        bytes.assign(capacity + guardBytes, guard);
        std::memcpy(bytes.data(), initial.data(), std::min(initial.size(), capacity));
    }
    void checkGuard() const {
        for (size_t i = capacity; i < bytes.size(); ++i) check(bytes[i] == guard);
    }
    // Reads up to the first NUL, so it is called only after an operation that must have terminated
    // the buffer, and never with capacity 0.
    std::string text() const { return bytes.data(); }
    size_t capacity;
    std::vector<char> bytes;
};

// A text's length when its terminator lies inside the capacity, else 0.
size_t plainLength(const std::vector<char>& bytes, size_t capacity) {
    if (capacity == 0) return 0;
    const void* end = std::memchr(bytes.data(), '\0', capacity);
    return end ? static_cast<size_t>(static_cast<const char*>(end) - bytes.data()) : 0;
}

void copies(size_t capacity, const std::string& source, size_t count, const std::string& initial) {
    // The fuzzed bytes may contain a NUL; the functions see a C string, so the expected text stops
    // there too.
    const std::string whole = source.c_str();
    {
        Guarded destination(capacity, initial);
        check(copyBounded(destination.bytes.data(), capacity, source.c_str()) ==
              destination.bytes.data());
        destination.checkGuard();
        // One byte is kept for the terminator: capacity 5 and "abcdefg" must give "abcd".
        if (capacity) check(destination.text() == whole.substr(0, capacity - 1));
    }
    {
        Guarded destination(capacity, initial);
        copyBoundedCount(destination.bytes.data(), capacity, source.c_str(), count);
        destination.checkGuard();
        if (capacity) check(destination.text() == whole.substr(0, std::min(count, capacity - 1)));
    }
    {
        Guarded destination(capacity, initial);
        // Taken before the append changes the buffer. An unterminated buffer counts as empty, so
        // the appended text is expected to start at its first byte.
        const size_t before = plainLength(destination.bytes, capacity);
        const std::string start(destination.bytes.data(), before);
        appendBounded(destination.bytes.data(), capacity, source.c_str());
        destination.checkGuard();
        if (capacity) check(destination.text() == (start + whole).substr(0, capacity - 1));
    }
    {
        std::unique_ptr<char[]> exact(new char[capacity]);
        std::memcpy(exact.get(), initial.data(), std::min(initial.size(), capacity));
        std::vector<char> copy(exact.get(), exact.get() + capacity);
        check(lengthBounded(exact.get(), capacity) == plainLength(copy, capacity));
    }
    // An empty text would make the remainder divide by zero. The first occurrence must be found:
    // in "aba" with count 2, c is 'a' and the result points to index 0.
    if (!whole.empty()) {
        char c = whole[count % whole.size()];
        check(findChar(whole.c_str(), c) == std::strchr(whole.c_str(), c));
    }
}

void tokens(size_t capacity, const std::string& text, const std::string& delimiters) {
    // Exactly capacity bytes: the tokenizer may read no further.
    std::unique_ptr<char[]> buffer(new char[capacity]);
    std::memcpy(buffer.get(), text.data(), std::min(text.size(), capacity));
    // A shorter text is padded with zeros and so is terminated; one that fills the buffer is
    // terminated only if it contains a NUL itself.
    if (text.size() < capacity) std::memset(buffer.get() + text.size(), 0, capacity - text.size());
    const bool terminated = std::memchr(buffer.get(), '\0', capacity) != nullptr;

    // What a plain split of a terminated text gives: the runs between delimiters.
    std::vector<std::string> expected;
    if (terminated) {
        std::string current;
        for (const char* p = buffer.get(); *p; ++p) {
            if (std::strchr(delimiters.c_str(), *p)) {
                // Empty runs are dropped, so ",,a,b" split at "," gives just "a" and "b". With no
                // delimiters the whole text is one token.
                if (!current.empty()) expected.push_back(current);
                current.clear();
            } else {
                current += *p;
            }
        }
        if (!current.empty()) expected.push_back(current);
    }

    std::vector<std::string> got;
    char* token = nextToken(buffer.get(), capacity, delimiters.c_str());
    // Each token takes at least one byte, so more than capacity of them means the tokenizer does
    // not advance. The bound ends the loop and the check after it then fails.
    for (size_t calls = 0; token && calls <= capacity; ++calls) {
        // With capacity 0 no pointer can satisfy this, so the first call must return null.
        check(token >= buffer.get() && token < buffer.get() + capacity);
        const void* end = std::memchr(token, '\0', buffer.get() + capacity - token);
        check(end != nullptr);
        check(*token != '\0');
        got.emplace_back(token);
        // Null asks for the next token of the same text.
        token = nextToken(nullptr, capacity, delimiters.c_str());
    }
    check(token == nullptr);
    // An unterminated text has no expected split; for it only the pointer and terminator checks
    // apply.
    if (terminated) check(got == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // The range stays below the 100 bytes allowed for initial, so buffers that are too small for
    // their contents are reached as well.
    const size_t capacity = input.ConsumeIntegralInRange<size_t>(0, 80);
    const size_t count = input.ConsumeIntegralInRange<size_t>(0, 100);
    std::string delimiters = input.ConsumeRandomLengthString(4);
    delimiters.resize(std::strlen(delimiters.c_str()));
    const std::string initial = input.ConsumeRandomLengthString(100);
    // Must come last, as it takes whatever input remains. Reordering these reads would change what
    // saved inputs mean.
    const std::string text = input.ConsumeRemainingBytesAsString();
    copies(capacity, text, count, initial);
    tokens(capacity, text, delimiters);
    return 0;
}
