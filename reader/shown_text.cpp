/*
 * Masks card numbers first and replaces control bytes second, so the masker still sees line breaks
 * and tabs as they came; holdsCardNumber looks at the masking alone.
 */
#include "reader/shown_text.h"

#include "common/card_mask.h"
#include "common/paths.h"
#include "platform/platform.h"

namespace {

// The text as the masker leaves it, read as one whole value.
std::string maskedText(const std::string& text) {
    std::string masked = text;
    CardMaskStream stream;
    // ready is how much of the buffer is settled; the second call takes the tail, where no more
    // bytes can follow.
    const size_t ready = maskCardsInBuffer(stream, masked.data(), masked.size());
    maskCardsAtEnd(stream, masked.data() + ready, masked.size() - ready);
    return masked;
}

}  // namespace

std::string shownText(const std::string& text) {
    std::string shown = maskedText(text);
    for (char& c : shown) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // The unsigned cast keeps Windows-1252 letters from 0x80 up out of this test where char is
        // signed.
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    return shown;
}

bool holdsCardNumber(const std::string& text) {
    return maskedText(text) != text;
}

std::string shownPath(const char* windowsPath) {
    char native[4 * pathCapacity];
    char text[4 * pathCapacity];
    if (!platform::nativePath(windowsPath, native, sizeof native)) return shownText(windowsPath);
    platform::ansiFromNative(native, text, sizeof text);
    return shownText(text);
}
