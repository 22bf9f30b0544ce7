// libFuzzer target for the packer's formatter (common/formatter.cpp): a
// capacity, up to four argument texts and numbers, and a format. Besides "no
// crash": nothing is written at or past the capacity (nothing at all for
// capacity 0), the output is always terminated and its length returned, and
// where the formatter's rules and printf's agree (flags '-' and '+', widths
// below 100, precision only as the minimum digits of d, i and u) the text is
// snprintf's.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/formatter.h"
#include "fuzz/property.h"

namespace {

constexpr size_t guardBytes = 32;
constexpr char guard = '\x5A';
constexpr size_t maximumArguments = 4;

struct Arg {
    bool isText;
    int number;
    const char* text;
};

// The conversions of format in order, as the formatter reads directives; the
// format is cut before a fifth one.
std::vector<char> conversions(std::string* format) {
    std::vector<char> found;
    for (size_t i = 0; i < format->size(); ++i) {
        if ((*format)[i] != '%') continue;
        size_t start = i;
        while (++i < format->size() && !std::strchr("cdiuxXs%", (*format)[i])) {
        }
        if (i >= format->size()) break;
        if ((*format)[i] == '%') continue;
        if (found.size() == maximumArguments) {
            format->resize(start);
            break;
        }
        found.push_back((*format)[i]);
    }
    return found;
}

// Directives on which the formatter and printf agree.
bool printfAgrees(const std::string& format) {
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        ++i;
        if (i < format.size() && format[i] == '%') continue;
        while (i < format.size() && (format[i] == '-' || format[i] == '+')) ++i;
        size_t width = 0, digits = 0;
        if (i < format.size() && format[i] == '0') return false;
        for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i, ++digits)
            width = width * 10 + static_cast<size_t>(format[i] - '0');
        if (digits > 2) return false;
        bool precisionSeen = false;
        size_t precision = 0;
        if (i < format.size() && format[i] == '.') {
            precisionSeen = true;
            digits = 0;
            for (++i; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i, ++digits)
                precision = precision * 10 + static_cast<size_t>(format[i] - '0');
            if (digits > 2 || precision == 0 || precision > 18) return false;
        }
        if (i >= format.size() || !std::strchr("cdiuxXs", format[i])) return false;
        if (precisionSeen && !std::strchr("diu", format[i])) return false;
    }
    return true;
}

// Calls each(passed...) with the arguments as a real variadic call would get them.
template <typename Each, typename... Passed>
void withArguments(const std::vector<Arg>& args, size_t next, Each each, Passed... passed) {
    if constexpr (sizeof...(Passed) < maximumArguments) {
        if (next < args.size()) {
            if (args[next].isText)
                withArguments(args, next + 1, each, passed..., args[next].text);
            else
                withArguments(args, next + 1, each, passed..., args[next].number);
            return;
        }
    }
    each(passed...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const size_t capacity = input.ConsumeIntegralInRange<size_t>(0, 300);
    std::string texts[maximumArguments];
    int numbers[maximumArguments];
    for (size_t k = 0; k < maximumArguments; ++k) {
        texts[k] = input.ConsumeRandomLengthString(64);
        numbers[k] = input.ConsumeIntegral<int>();
    }
    std::string format = input.ConsumeRemainingBytesAsString();
    format.resize(std::strlen(format.c_str()));
    std::vector<Arg> args;
    for (char c : conversions(&format)) {
        size_t k = args.size();
        int number = numbers[k];
        if (c == 'c' && static_cast<char>(number) == '\0') number = '0';  // printf writes the NUL
        args.push_back({c == 's', number, texts[k].c_str()});
    }

    std::vector<char> output(capacity + guardBytes, guard);
    int length = 0;
    // The format is the fuzzer's: no compiler can check it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    withArguments(args, 0, [&](auto... passed) {
        length = formatText(output.data(), capacity, format.c_str(), passed...);
    });
#pragma GCC diagnostic pop
    for (size_t i = capacity; i < output.size(); ++i) check(output[i] == guard);
    if (capacity == 0) {
        check(length == 0);
        return 0;
    }
    check(std::memchr(output.data(), '\0', capacity) != nullptr);
    check(static_cast<size_t>(length) == std::strlen(output.data()));

    if (printfAgrees(format)) {
        std::vector<char> expected(capacity);
        withArguments(args, 0, [&](auto... passed) {
#pragma clang diagnostic ignored "-Wformat-security"
#pragma clang diagnostic ignored "-Wformat-nonliteral"
            std::snprintf(expected.data(), capacity, format.c_str(), passed...);
        });
        check(std::strcmp(output.data(), expected.data()) == 0);
    }
    return 0;
}
