// Windows: the machine is the real one (under Wine, the test run's prefix);
// each test gets a temporary folder, and registry values it sets are removed.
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

namespace testsupport {

namespace fs = std::filesystem;

namespace {

HKEY rootKey(platform::RegistryRoot root) {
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
    while (!nativeRoot_.empty() && (nativeRoot_.back() == '\\' || nativeRoot_.back() == '/'))
        nativeRoot_.pop_back();
    root_ = nativeRoot_;
}

TestMachine::~TestMachine() {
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

void TestMachine::writeRegistry() {
    for (const RegistryEntry& each : entries_) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(rootKey(each.root), each.key.c_str(), 0, nullptr, 0,
                            keyAllAccess | keyWow6432, nullptr, &key, nullptr) != 0)
            continue;
        RegSetValueExA(key, each.name.empty() ? nullptr : each.name.c_str(), 0, each.type,
                       reinterpret_cast<const unsigned char*>(each.bytes.data()),
                       static_cast<DWORD>(each.bytes.size()));
        RegCloseKey(key);
    }
}

void TestMachine::removeRegistry() {
    for (const RegistryEntry& each : entries_) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(rootKey(each.root), each.key.c_str(), 0, keyAllAccess | keyWow6432,
                          &key) != 0)
            continue;
        const char* name = each.name.empty() ? nullptr : each.name.c_str();
        if (each.replaced)
            RegSetValueExA(key, name, 0, each.oldType,
                           reinterpret_cast<const unsigned char*>(each.oldBytes.data()),
                           static_cast<DWORD>(each.oldBytes.size()));
        else
            RegDeleteValueA(key, name);
        RegCloseKey(key);
    }
}

void setTimeZoneVariable(const char* zone) {
    std::string setting = std::string("TZ=") + (zone ? zone : "");
    _putenv(setting.c_str());
    _tzset();
}

}  // namespace testsupport
