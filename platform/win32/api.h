// The few Windows types and calls the platform layer uses, declared here by
// hand (no SDK header is used). Each win32 source declares the functions it
// calls next to it, with these types.
#pragma once

#include <cstdint>

namespace win32 {

using DWORD = unsigned long;
using BOOL = int;
using HANDLE = void*;
using HKEY = void*;
using HMODULE = void*;
using LONG = long;
// LARGE_INTEGER, a 64-bit value passed and returned as one.
using LARGE_INTEGER = long long;

}  // namespace win32

#define ZV_WINAPI __stdcall
#define ZV_IMPORT extern "C" __declspec(dllimport)

// Ending a program whose time is up, the free space of a disk, and SHA-256
// through CryptoAPI (advapi32). All of them are on Windows XP SP3; SHA-256
// needs the AES provider type, which XP has from Service Pack 3 on.
namespace win32 {
using HCRYPTPROV = uintptr_t;
using HCRYPTHASH = uintptr_t;
}  // namespace win32

ZV_IMPORT win32::BOOL ZV_WINAPI TerminateProcess(win32::HANDLE process, unsigned exitCode);
ZV_IMPORT win32::BOOL ZV_WINAPI GetDiskFreeSpaceExA(const char* folder,
                                                    unsigned long long* freeBytesAvailable,
                                                    unsigned long long* totalBytes,
                                                    unsigned long long* totalFreeBytes);
ZV_IMPORT win32::BOOL ZV_WINAPI CryptAcquireContextA(win32::HCRYPTPROV* provider,
                                                     const char* container,
                                                     const char* providerName,
                                                     win32::DWORD providerType, win32::DWORD flags);
ZV_IMPORT win32::BOOL ZV_WINAPI CryptReleaseContext(win32::HCRYPTPROV provider, win32::DWORD flags);
ZV_IMPORT win32::BOOL ZV_WINAPI CryptCreateHash(win32::HCRYPTPROV provider, unsigned algorithm,
                                                uintptr_t key, win32::DWORD flags,
                                                win32::HCRYPTHASH* hash);
ZV_IMPORT win32::BOOL ZV_WINAPI CryptHashData(win32::HCRYPTHASH hash, const unsigned char* data,
                                              win32::DWORD length, win32::DWORD flags);
ZV_IMPORT win32::BOOL ZV_WINAPI CryptGetHashParam(win32::HCRYPTHASH hash, win32::DWORD parameter,
                                                  unsigned char* data, win32::DWORD* length,
                                                  win32::DWORD flags);
ZV_IMPORT win32::BOOL ZV_WINAPI CryptDestroyHash(win32::HCRYPTHASH hash);
// Code page conversions, for the profile's texts and the batch files' lines.
ZV_IMPORT int ZV_WINAPI MultiByteToWideChar(unsigned codePage, win32::DWORD flags, const char* text,
                                            int length, char16_t* wide, int capacity);
ZV_IMPORT int ZV_WINAPI WideCharToMultiByte(unsigned codePage, win32::DWORD flags,
                                            const char16_t* wide, int count, char* text,
                                            int capacity, const char* defaultChar,
                                            win32::BOOL* usedDefault);
