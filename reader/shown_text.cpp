/*
 * Replaces control bytes in a text with '?' and turns a Windows path into the system's own form
 * for messages.
 */
#include "reader/shown_text.h"

#include "common/paths.h"
#include "platform/platform.h"

std::string shownText(const std::string& text) {
    std::string shown = text;
    for (char& c : shown) {
        // Plain char may be signed; uncast, \xE7 would be negative and count as below 0x20.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    return shown;
}

std::string shownPath(const char* windowsPath) {
    char native[4 * pathCapacity];
    char text[4 * pathCapacity];
    if (!platform::nativePath(windowsPath, native, sizeof native)) return windowsPath;
    platform::ansiFromNative(native, text, sizeof text);
    return text;
}
