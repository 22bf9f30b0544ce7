// Windows: the machine is the real one (under Wine, the test run's prefix);
// each test gets a temporary folder, and registry values it sets are removed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <random>

#include "platform/win32/api.h"
#include "tests/support/test_machine.h"

using win32::DWORD;
using win32::HKEY;
using win32::LONG;

ZV_IMPORT LONG ZV_WINAPI RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved,
                                         char* className, DWORD options, DWORD access,
                                         void* security, HKEY* result, DWORD* disposition);
ZV_IMPORT LONG ZV_WINAPI RegSetValueExA(HKEY key, const char* name, DWORD reserved, DWORD type,
                                        const unsigned char* data, DWORD size);
ZV_IMPORT LONG ZV_WINAPI RegDeleteValueA(HKEY key, const char* name);
ZV_IMPORT LONG ZV_WINAPI RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, DWORD access,
                                       HKEY* result);
ZV_IMPORT LONG ZV_WINAPI RegCloseKey(HKEY key);
ZV_IMPORT unsigned char ZV_WINAPI CreateSymbolicLinkA(const char* link, const char* target,
                                                      DWORD flags);
ZV_IMPORT DWORD ZV_WINAPI GetFileAttributesA(const char* path);
ZV_IMPORT void* ZV_WINAPI GetModuleHandleA(const char* name);
ZV_IMPORT void* ZV_WINAPI GetProcAddress(void* module, const char* name);

namespace testsupport {

namespace fs = std::filesystem;

namespace {

HKEY rootKey(platform::RegistryRoot root) {
    // The predefined keys are 32-bit numbers extended by their sign: 0x80000002 becomes
    // 0xFFFFFFFF80000002 in a 64-bit program, which is why the cast goes through int32_t.
    return reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<int32_t>(
        root == platform::RegistryRoot::localMachine ? 0x80000002u : 0x80000001u)));
}

// The 32-bit programs' view, where the product's keys live.
constexpr DWORD keyWow6432 = sizeof(void*) == 8 ? 0x0200 : 0;
constexpr DWORD keyAllAccess = 0xF003F;

}  // namespace

TestMachine::TestMachine() {
    std::random_device random;
    fs::path folder = fs::temp_directory_path() / ("zvtest-" + std::to_string(random()));
    fs::create_directories(folder);
    nativeRoot_ = folder.string();
    // root() promises no trailing separator, and path() puts its own backslash after it.
    while (!nativeRoot_.empty() && (nativeRoot_.back() == '\\' || nativeRoot_.back() == '/'))
        nativeRoot_.pop_back();
    root_ = nativeRoot_;
}

TestMachine::~TestMachine() {
    // Windows does not delete the current folder of a process, so it is left first. The error
    // codes keep these calls from throwing out of the destructor.
    if (!savedCurrent_.empty()) {
        std::error_code ignored;
        fs::current_path(savedCurrent_, ignored);
    }
    removeRegistry();
    std::error_code error;
    fs::remove_all(nativeRoot_, error);
}

std::string TestMachine::native(const std::string& windowsPath) const {
    return windowsPath;
}

// Writes the whole list again on each call; entries already in place get the same bytes once more.
// RegCreateKeyExA opens a key, or makes it when it is missing.
void TestMachine::writeRegistry() {
    for (const RegistryEntry& each : entries_) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(rootKey(each.root), each.key.c_str(), 0, nullptr, 0,
                            keyAllAccess | keyWow6432, nullptr, &key, nullptr) != 0)
            continue;
        // A null name stands for the default value of the key. The size includes the final zero of
        // a text, which setRegistryString has put into bytes.
        RegSetValueExA(key, each.name.empty() ? nullptr : each.name.c_str(), 0, each.type,
                       reinterpret_cast<const unsigned char*>(each.bytes.data()),
                       static_cast<DWORD>(each.bytes.size()));
        RegCloseKey(key);
    }
}

void TestMachine::makeLink(const std::string& windowsLink, const std::string& windowsTarget) const {
    fs::create_directories(fs::path(windowsLink).parent_path());
    // Windows has to be told at creation whether a link leads to a folder, so the target should
    // exist by now; a missing one gives a link to a file.
    DWORD folder = GetFileAttributesA(windowsTarget.c_str());
    bool toFolder = folder != 0xFFFFFFFFu && (folder & 0x10);
    CreateSymbolicLinkA(windowsLink.c_str(), windowsTarget.c_str(), toFolder ? 1 : 0);
    // The link itself is looked for, whatever CreateSymbolicLinkA returned, and the way through
    // Wine is taken when it is absent.
    if (GetFileAttributesA(windowsLink.c_str()) != 0xFFFFFFFFu) return;
    // Wine's CreateSymbolicLink makes nothing; Wine can start Linux programs,
    // and presents a Linux symlink as a link.
    using UnixName = char*(ZV_WINAPI*)(const wchar_t*);
    // Wine exports this function and Windows does not, so it is looked up at run time; a null
    // pointer fails the test.
    auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    ASSERT_NE(unixName, nullptr) << "cannot make a link on this system";
    // Each byte becomes one wide character, which is right for ASCII paths.
    auto wide = [](const std::string& text) { return std::wstring(text.begin(), text.end()); };
    std::string link = unixName(wide(windowsLink).c_str());
    std::string target = unixName(wide(windowsTarget).c_str());
    const char* arguments[] = {"-s", target.c_str(), link.c_str()};
    // ln takes the target before the link, the reverse of CreateSymbolicLinkA.
    platform::runProgram("Z:\\bin\\ln", arguments, 3, false, nullptr);
    // Wine does not wait for a Linux program to end: the link appears a little later.
    for (int wait = 0; wait < 100 && GetFileAttributesA(windowsLink.c_str()) == 0xFFFFFFFFu; ++wait)
        platform::sleepMilliseconds(50);
    // The wait ends after 100 turns of 50 ms, about five seconds plus the checks, so a link that
    // does not come fails here.
    ASSERT_NE(GetFileAttributesA(windowsLink.c_str()), 0xFFFFFFFFu)
        << "no link made: " << link << " -> " << target;
}

void TestMachine::removeRegistry() {
    // setRegistryValue keeps one entry for a value however often it is set, so each is undone once
    // and the order is free. Values are deleted, the keys stay.
    for (const RegistryEntry& each : entries_) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(rootKey(each.root), each.key.c_str(), 0, keyAllAccess | keyWow6432,
                          &key) != 0)
            continue;
        const char* name = each.name.empty() ? nullptr : each.name.c_str();
        // The old type goes back with the old bytes, since the test may have changed both.
        if (each.replaced)
            RegSetValueExA(key, name, 0, each.oldType,
                           reinterpret_cast<const unsigned char*>(each.oldBytes.data()),
                           static_cast<DWORD>(each.oldBytes.size()));
        else
            RegDeleteValueA(key, name);
        RegCloseKey(key);
    }
}

void setEnvironmentVariable(const char* name, const char* value) {
    // _putenv removes a variable when nothing follows the equals sign, so nullptr and an empty
    // value have the same effect.
    std::string setting = std::string(name) + "=" + (value ? value : "");
    _putenv(setting.c_str());
}

void setTimeZoneVariable(const char* zone) {
    std::string setting = std::string("TZ=") + (zone ? zone : "");
    _putenv(setting.c_str());
    _tzset();
}

}  // namespace testsupport
