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
