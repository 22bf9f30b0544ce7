// The wildcard rules of the Windows file search, for the searches of the
// POSIX layer and for a selection that matches one listing of a folder
// against many patterns itself.
#include <cstring>

#include "platform/platform.h"

namespace platform {

namespace {

char folded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Greedy match with one backtrack point, linear in practice. length: how
// much of pattern counts.
bool wildcardMatch(const char* name, const char* pattern, size_t length) {
    const char* end = pattern + length;
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (pattern != end && *pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (pattern != end && (*pattern == '?' || folded(*pattern) == folded(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (pattern != end && *pattern == '*') ++pattern;
    return pattern == end;
}

}  // namespace

bool nameMatchesPattern(const char* name, const char* pattern) {
    size_t length = std::strlen(pattern);
    if (wildcardMatch(name, pattern, length)) return true;
    // "x.*" and "x." also stand for "x" without an extension.
    size_t suffix = length >= 2 && pattern[length - 2] == '.' && pattern[length - 1] == '*' ? 2
                    : length >= 1 && pattern[length - 1] == '.'                             ? 1
                                                                                            : 0;
    if (suffix == 0 || std::strchr(name, '.')) return false;
    return wildcardMatch(name, pattern, length - suffix);
}

}  // namespace platform
