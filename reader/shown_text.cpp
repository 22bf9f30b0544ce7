#include "reader/shown_text.h"

#include "platform/platform.h"

std::string shownText(const std::string& text) {
    std::string shown = text;
    for (char& c : shown) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    return shown;
}

void writeShownLine(const std::string& text) {
    platform::consoleWrite((shownText(text) + "\n").c_str());
}
