// Windows XP's kernel32 has no GetTickCount64, yet the static threads runtime
// of the compiler calls it through its import slot, and a program that imports
// it does not start on XP ("entry point not found"). This object defines the
// slot itself, so the linker never asks kernel32 for the function: the first
// call looks it up, and where it is missing GetTickCount stands in (it wraps
// after 49 days, which only the runtime's timed waits could notice).
// Linked into the shipped 32-bit programs only (cmake/ZvWindowsProgram.cmake).
#include "platform/win32/api.h"

using win32::DWORD;
using win32::HMODULE;

ZV_IMPORT DWORD ZV_WINAPI GetTickCount();
ZV_IMPORT HMODULE ZV_WINAPI GetModuleHandleA(const char* name);
ZV_IMPORT void* ZV_WINAPI GetProcAddress(HMODULE module, const char* name);

namespace {

using TickCount64 = unsigned long long(ZV_WINAPI*)();

unsigned long long ZV_WINAPI tickCountOfXp() {
    return GetTickCount();
}

unsigned long long ZV_WINAPI firstTickCount64();

}  // namespace

// The slot's own name, as kernel32's import library would define it.
extern "C" {
TickCount64 tickCount64Slot __asm__("__imp__GetTickCount64@0") = firstTickCount64;
}

namespace {

unsigned long long ZV_WINAPI firstTickCount64() {
    void* found = GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount64");
    TickCount64 chosen = found ? reinterpret_cast<TickCount64>(found) : tickCountOfXp;
    // Threads that race here all store the same function.
    __atomic_store_n(&tickCount64Slot, chosen, __ATOMIC_RELEASE);
    return chosen();
}

}  // namespace
