// Registry reads: the Win32 calls themselves.
#include <cstdint>

#include "platform/platform.h"
#include "platform/win32/api.h"

using win32::DWORD;
using win32::HKEY;
using win32::LONG;

ZV_IMPORT LONG ZV_WINAPI RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, DWORD access,
                                       HKEY* result);
ZV_IMPORT LONG ZV_WINAPI RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type,
                                          unsigned char* data, DWORD* size);
ZV_IMPORT LONG ZV_WINAPI RegCloseKey(HKEY key);

namespace platform {

namespace {

constexpr DWORD keyQueryValue = 0x0001;
// The programs ship as 32-bit ones and their keys live in the 32-bit view; a
// 64-bit build asks for that view, a 32-bit build gets it anyway.
constexpr DWORD keyWow6432 = sizeof(void*) == 8 ? 0x0200 : 0;

HKEY rootKey(RegistryRoot root) {
    // The predefined keys are 32-bit values, sign-extended in 64-bit handles.
    return reinterpret_cast<HKEY>(static_cast<intptr_t>(
        static_cast<int32_t>(root == RegistryRoot::localMachine ? 0x80000002u : 0x80000001u)));
}

}  // namespace

uint32_t readRegistryValue(RegistryRoot root, const char* keyPath, const char* valueName,
                           uint32_t* type, void* data, uint32_t* size) {
    HKEY key = nullptr;
    LONG result = RegOpenKeyExA(rootKey(root), keyPath, 0, keyQueryValue | keyWow6432, &key);
    if (result != 0) return static_cast<uint32_t>(result);
    DWORD valueType = 0;
    DWORD byteCount = size ? *size : 0;
    result = RegQueryValueExA(key, valueName, nullptr, &valueType,
                              static_cast<unsigned char*>(data), size ? &byteCount : nullptr);
    RegCloseKey(key);
    if (type) *type = valueType;
    if (size) *size = byteCount;
    return static_cast<uint32_t>(result);
}

}  // namespace platform
