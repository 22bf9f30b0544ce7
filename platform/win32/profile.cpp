// Settings files, the Windows directory and the volume serial number: the
// Win32 calls themselves.
#include "platform/platform.h"
#include "platform/win32/api.h"

using win32::BOOL;
using win32::DWORD;

ZV_IMPORT DWORD ZV_WINAPI GetPrivateProfileStringA(const char* section, const char* key,
                                                   const char* defaultValue, char* buffer,
                                                   DWORD size, const char* fileName);
ZV_IMPORT unsigned ZV_WINAPI GetWindowsDirectoryA(char* buffer, unsigned size);
ZV_IMPORT BOOL ZV_WINAPI GetVolumeInformationA(const char* root, char* volumeName,
                                               DWORD volumeNameSize, DWORD* serial,
                                               DWORD* maxComponentLength, DWORD* flags,
                                               char* fileSystemName, DWORD fileSystemNameSize);

namespace platform {

uint32_t readProfileString(const char* section, const char* key, const char* defaultValue,
                           char* buffer, uint32_t size, const char* fileName) {
    return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, fileName);
}

uint32_t windowsDirectory(char* buffer, uint32_t size) {
    return GetWindowsDirectoryA(buffer, size);
}

bool volumeSerialNumber(const char* root, uint32_t* serial) {
    DWORD number = 0;
    if (!GetVolumeInformationA(root, nullptr, 0, &number, nullptr, nullptr, nullptr, 0))
        return false;
    *serial = number;
    return true;
}

}  // namespace platform
