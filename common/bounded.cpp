// Bounded text operations: every loop is a byte at a time and stops at the
// capacity, so a buffer with no terminator inside it is never read past.
#include "common/bounded.h"

char* findChar(const char* text, char c) {
    // The terminator takes part in the search, so looking for '\0' finds it.
    for (;; ++text) {
        if (*text == c) return const_cast<char*>(text);
        if (*text == '\0') return nullptr;
    }
}

char* copyBounded(char* destination, size_t capacity, const char* source) {
    if (capacity == 0) return destination;  // no room even for the terminator
    for (size_t i = 0; i < capacity; ++i) {
        destination[i] = source[i];
        if (source[i] == '\0') return destination;
    }
    // Capacity bytes written without meeting the terminator: cut the source.
    destination[capacity - 1] = '\0';
    return destination;
}

char* copyBoundedCount(char* destination, size_t capacity, const char* source, size_t count) {
    if (capacity == 0) return destination;
    size_t n = 0;
    while (n + 1 < capacity && n < count && source[n] != '\0') {
        destination[n] = source[n];
        ++n;
    }
    destination[n] = '\0';
    return destination;
}

void* copyBytesBounded(void* destination, size_t capacity, const void* source, size_t count) {
    // Front to back, as the formatter's field fitting expects.
    auto* to = static_cast<unsigned char*>(destination);
    const auto* from = static_cast<const unsigned char*>(source);
    const size_t n = count < capacity ? count : capacity;
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
    return destination;
}

void* fillBounded(void* destination, size_t capacity, int value, size_t count) {
    auto* to = static_cast<unsigned char*>(destination);
    const size_t n = count < capacity ? count : capacity;
    for (size_t i = 0; i < n; ++i) to[i] = static_cast<unsigned char>(value);
    return destination;
}

size_t lengthBounded(const char* text, size_t capacity) {
    for (size_t i = 0; i < capacity; ++i) {
        if (text[i] == '\0') return i;
    }
    // No terminator inside the capacity: the buffer counts as empty.
    return 0;
}

char* appendBounded(char* destination, size_t capacity, const char* source) {
    if (capacity == 0) return destination;
    for (size_t position = lengthBounded(destination, capacity); position < capacity;
         ++position, ++source) {
        destination[position] = *source;
        if (*source == '\0') return destination;
    }
    destination[capacity - 1] = '\0';
    return destination;
}

namespace {

// The tokenizer's process-wide state. A null position means finished.
char* tokenPosition = nullptr;
size_t tokenConsumed = 0;

bool isDelimiter(char c, const char* delimiters) {
    // findChar finds the set's own terminator for '\0', so the terminator
    // always delimits.
    return findChar(delimiters, c) != nullptr;
}

char* finishTokenizer() {
    tokenPosition = nullptr;
    tokenConsumed = 0;
    return nullptr;
}

}  // namespace

char* nextToken(char* text, size_t capacity, const char* delimiters) {
    char* position;
    size_t consumed;
    if (text != nullptr) {
        // No byte of the text may be read: nothing to split.
        if (capacity == 0) return finishTokenizer();
        position = text;
        consumed = 0;
    } else {
        if (tokenPosition == nullptr) return nullptr;
        position = tokenPosition;
        consumed = tokenConsumed;
        // The last token's terminator was written at capacity - 1: nothing
        // more may be read.
        if (consumed >= capacity) return finishTokenizer();
    }

    while (isDelimiter(*position, delimiters)) {
        if (*position == '\0') {
            // Stays on the terminator: every further call returns none.
            tokenPosition = position;
            tokenConsumed = consumed;
            return nullptr;
        }
        ++position;
        if (++consumed >= capacity) return finishTokenizer();
    }

    char* token = position;
    do {
        ++position;
        if (++consumed >= capacity) return finishTokenizer();
    } while (!isDelimiter(*position, delimiters));

    if (*position != '\0') {
        *position++ = '\0';
        ++consumed;
    }
    tokenPosition = position;
    tokenConsumed = consumed;
    return token;
}
