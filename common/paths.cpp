#include "common/paths.h"

#include <cstdarg>
#include <cstring>

#include "common/bounded.h"
#include "common/formatter.h"
#include "platform/platform.h"

// The text is formed in a local buffer and copied at the end, so an argument may point into output
// itself.
bool formatPath(char* output, const char* format, ...) {
    // One byte more than the buffer tells a text that fits from one that was cut.
    char wide[pathCapacity + 1];
    va_list arguments;
    va_start(arguments, format);
    // The caller's format: formatPath carries no check of its own, as some
    // callers choose their format at run time.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int length = formatTextArgs(wide, sizeof wide, format, arguments);
#pragma GCC diagnostic pop
    va_end(arguments);
    // With a capacity of 260, 259 characters and the terminator just fit; a length of 260 is
    // refused.
    if (length > static_cast<int>(pathCapacity) - 1) {
        output[0] = '\0';
        return false;
    }
    copyBounded(output, pathCapacity, wide);
    return true;
}

void sanitizeIdentifier(char* identifier) {
    const bool given = identifier[0] != '\0';
    char* end = identifier;
    for (char* p = identifier; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 32 || findChar("\\/:*?\"<>|", *p)) *p = '_';
        if (*p != '.' && *p != ' ') end = p + 1;
    }
    // Windows drops trailing dots and blanks from a name: trimmed here, every
    // build names, finds and checks the same folder and archive.
    *end = '\0';
    if (given && identifier[0] == '\0') copyBounded(identifier, 5, "XXXX");
}

bool absolutePath(const char* path, char* output) {
    bool driveRooted = path[0] && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    bool network = (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
    if (driveRooted || network) return formatPath(output, "%s", path);
    char current[pathCapacity];
    uint32_t length = platform::currentDirectory(current, sizeof current);
    // Zero is a failure, and a length that reaches the buffer's size means the folder did not fit.
    if (length == 0 || length >= sizeof current) return false;
    // "C:\" already ends in a separator; other folders do not.
    const char* separator = current[length - 1] == '\\' ? "" : "\\";
    return formatPath(output, "%s%s%s", current, separator, path);
}

const char* nameAfterLastSeparator(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    return name;
}

bool isDotEntry(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

bool isOrdinaryFile(const char* path) {
    uint32_t attributes = platform::fileAttributes(path);
    return attributes != platform::invalidFileAttributes &&
           (attributes & (platform::fileAttributeDirectory | platform::fileAttributeDevice)) == 0 &&
           platform::canReadAndWrite(path);
}

bool freeNumberedName(char* path, const char* stem, const char* extension) {
    for (int number = 1; number <= 99; ++number) {
        // The first candidate has no number, the second ends in 2. One that does not fit counts as
        // not free. Nothing is created here, and after a false return path holds the last
        // candidate or is empty.
        const bool named = number == 1 ? formatPath(path, "%s%s", stem, extension)
                                       : formatPath(path, "%s%d%s", stem, number, extension);
        if (named && platform::fileAttributes(path) == platform::invalidFileAttributes) return true;
    }
    return false;
}
