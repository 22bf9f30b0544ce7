// Settings files, the Windows directory and the volume serial number: the
// Win32 calls themselves.
#include <cstdio>
#include <string>

#include "platform/fault_points.h"
#include "platform/platform.h"
#include "platform/win32/api.h"

using win32::BOOL;
using win32::DWORD;

// Each function here passes its arguments to one or two Win32 calls and turns the answer into a
// bool or a count. They share no state and can be called in any order. Text goes into buffers the
// caller owns, with the room passed alongside. The two conversions work on counted text and add no
// terminator.
ZV_IMPORT DWORD ZV_WINAPI GetPrivateProfileStringA(const char* section, const char* key,
                                                   const char* defaultValue, char* buffer,
                                                   DWORD size, const char* fileName);
ZV_IMPORT unsigned ZV_WINAPI GetWindowsDirectoryA(char* buffer, unsigned size);
ZV_IMPORT BOOL ZV_WINAPI GetVolumeInformationA(const char* root, char* volumeName,
                                               DWORD volumeNameSize, DWORD* serial,
                                               DWORD* maxComponentLength, DWORD* flags,
                                               char* fileSystemName, DWORD fileSystemNameSize);
ZV_IMPORT BOOL ZV_WINAPI GetVolumePathNameA(const char* path, char* root, DWORD size);

namespace platform {

uint32_t readProfileString(const char* section, const char* key, const char* defaultValue,
                           char* buffer, uint32_t size, const char* fileName) {
    return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, fileName);
}

bool wideFromCodePage(CodePage page, const char* text, uint32_t length, char16_t* wide,
                      uint32_t capacity, uint32_t* count) {
    constexpr DWORD errorInvalidChars = 8;  // MB_ERR_INVALID_CHARS
    const unsigned codePage = page == CodePage::ansi ? 0 : page == CodePage::oem ? 1 : 65001;
    *count = 0;
    // MultiByteToWideChar fails on a length of 0, so empty text is answered here as a success with
    // no units.
    if (length == 0) return true;
    // With this flag a malformed byte sequence fails the whole call instead of being replaced, and
    // *count stays 0.
    int units = MultiByteToWideChar(codePage, errorInvalidChars, text, static_cast<int>(length),
                                    wide, static_cast<int>(capacity));
    if (units <= 0) return false;
    *count = static_cast<uint32_t>(units);
    return true;
}

uint32_t ansiFromWide(const char16_t* wide, uint32_t count, char* text, uint32_t capacity) {
    constexpr DWORD noBestFit = 0x400;  // WC_NO_BEST_FIT_CHARS
    if (count == 0) return 0;
    // The code page is fixed at 1252, whatever the system's ANSI page is. A character without an
    // exact match becomes the default character, not a lookalike. 0 means failure as well as empty
    // input.
    int length = WideCharToMultiByte(1252, noBestFit, wide, static_cast<int>(count), text,
                                     static_cast<int>(capacity), nullptr, nullptr);
    return length > 0 ? static_cast<uint32_t>(length) : 0;
}

uint32_t windowsDirectory(char* buffer, uint32_t size) {
    // The result is the length without the terminator when it fits, but the size needed,
    // terminator included, when it does not: compare it with size before using buffer.
    return GetWindowsDirectoryA(buffer, size);
}

bool volumeSerialNumber(const char* root, uint32_t* serial) {
    DWORD number = 0;
    // On failure *serial keeps its old value.
    if (!GetVolumeInformationA(root, nullptr, 0, &number, nullptr, nullptr, nullptr, 0))
        return false;
    *serial = number;
    return true;
}

bool volumeFileSystem(const char* folder, char* name, uint32_t size) {
    if (const char* faked = fakedFileSystem()) {
        std::snprintf(name, size, "%s", faked);
        return true;
    }
    // A share's root needs its closing backslash; any folder takes one.
    std::string path = folder;
    // "C:\Data" becomes "C:\Data\"; an empty folder becomes "\", the current drive's root.
    if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
    char root[pathCapacity];
    // The folder may lie on a mounted volume, so its mount point is found first; root is read only
    // if that succeeded.
    return GetVolumePathNameA(path.c_str(), root, sizeof root) &&
           GetVolumeInformationA(root, nullptr, 0, nullptr, nullptr, nullptr, name, size);
}

}  // namespace platform
