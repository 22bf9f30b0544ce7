// libFuzzer target for the Windows wildcard rules of the Linux file search
// (platform/name_pattern.cpp, which the Linux search uses): a name and a pattern (split at the
// first NUL, or in the middle), folded as the search folds them, against a small reference matcher
// written from the rules:
// - "*" matches any run of characters, "?" exactly one;
// - a pattern ending in ".*" also matches a name without a dot by what comes
//   before the ".*" (so "*.*" matches every name);
// - a pattern ending in "." also matches a name without a dot by what comes
//   before the "." (Windows: "name." is "name" without an extension).
// Known differences, kept on purpose:
// - Windows also lets "?" match nothing at the end of a name or before its
//   dot; Wine does not, and the Windows build's tests run under Wine;
// - Windows matches 8.3 short names, which a Linux folder does not have;
// - Wine ignores every final "." and "*" of a pattern, so its "*." matches
//   "a.b" too; this matcher keeps the Windows meaning (names without a dot).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/property.h"
#include "platform/platform.h"
#include "platform/posix/prefix.h"

namespace {

// match[i][j]: the first i characters of name against the first j of pattern.
bool plainMatch(std::string_view name, std::string_view pattern) {
    std::vector<std::vector<char>> match(name.size() + 1, std::vector<char>(pattern.size() + 1, 0));
    match[0][0] = 1;
    for (size_t j = 1; j <= pattern.size(); ++j)
        match[0][j] = pattern[j - 1] == '*' && match[0][j - 1];
    for (size_t i = 1; i <= name.size(); ++i)
        for (size_t j = 1; j <= pattern.size(); ++j) {
            char p = pattern[j - 1];
            if (p == '*')
                match[i][j] = match[i][j - 1] || match[i - 1][j];
            else
                match[i][j] = (p == '?' || p == name[i - 1]) && match[i - 1][j - 1];
        }
    return match[name.size()][pattern.size()];
}

bool reference(std::string_view name, std::string_view pattern) {
    if (plainMatch(name, pattern)) return true;
    if (name.find('.') != std::string_view::npos) return false;
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
        return plainMatch(name, pattern.substr(0, pattern.size() - 2));
    if (!pattern.empty() && pattern.back() == '.')
        return plainMatch(name, pattern.substr(0, pattern.size() - 1));
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 600) return 0;  // names are at most 259 characters; patterns alike
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t cut = text.find('\0');
    if (cut == std::string::npos) {
        cut = text.size() / 2;
        text.insert(cut, 1, '\0');
    }
    const std::string name = platform::posix::foldCase(text.substr(0, cut));
    std::string pattern = platform::posix::foldCase(text.substr(cut + 1));
    pattern.resize(std::char_traits<char>::length(pattern.c_str()));
    check(platform::nameMatchesPattern(name.c_str(), pattern.c_str()) == reference(name, pattern));
    return 0;
}
