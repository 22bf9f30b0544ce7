// Whether the program runs under Wine, on Windows: Wine's ntdll exports its
// version, Windows' does not. Both calls are on Windows XP.
#include <cstdio>

#include "platform/platform.h"
#include "platform/win32/api.h"

using win32::DWORD;
using win32::HMODULE;

ZV_IMPORT HMODULE ZV_WINAPI GetModuleHandleA(const char* name);
ZV_IMPORT void* ZV_WINAPI GetProcAddress(HMODULE module, const char* name);
ZV_IMPORT DWORD ZV_WINAPI GetEnvironmentVariableA(const char* name, char* buffer, DWORD size);

namespace platform {

bool wineHost(WineHost* host) {
    *host = WineHost{};
    using WineVersion = const char*(__cdecl*)();
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    void* found = ntdll ? GetProcAddress(ntdll, "wine_get_version") : nullptr;
    if (!found) return false;
    const char* version = reinterpret_cast<WineVersion>(found)();
    std::snprintf(host->version, sizeof host->version, "%s", version ? version : "");
    const DWORD length = GetEnvironmentVariableA("WINEPREFIX", host->prefix, sizeof host->prefix);
    // Not passed on, or longer than the room for it: no prefix rather than a cut one.
    if (length == 0 || length >= sizeof host->prefix) host->prefix[0] = '\0';
    return true;
}

}  // namespace platform
