#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace fs = std::filesystem;

std::time_t localTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm record{};
    record.tm_year = year - 1900;
    record.tm_mon = month - 1;
    record.tm_mday = day;
    record.tm_hour = hour;
    record.tm_min = minute;
    record.tm_sec = second;
    record.tm_isdst = -1;
    return std::mktime(&record);
}

TimeZone::TimeZone(const char* zone) {
    if (const char* current = std::getenv("TZ")) {
        had_ = true;
        saved_ = current;
    }
    setTimeZoneVariable(zone);
}

TimeZone::~TimeZone() {
    setTimeZoneVariable(had_ ? saved_.c_str() : nullptr);
}

std::string TestMachine::path(const std::string& relative) const {
    return root_ + "\\" + relative;
}

void TestMachine::writeFile(const std::string& windowsPath, const std::string& bytes) const {
    fs::path file = native(windowsPath);
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << "cannot write " << file;
}

std::string TestMachine::readFile(const std::string& windowsPath) const {
    std::ifstream in(native(windowsPath), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool TestMachine::exists(const std::string& windowsPath) const {
    std::error_code error;
    return fs::exists(native(windowsPath), error);
}

void TestMachine::makeFolder(const std::string& windowsPath) const {
    fs::create_directories(native(windowsPath));
}

void TestMachine::setRegistryString(platform::RegistryRoot root, const std::string& keyPath,
                                    const std::string& name, const std::string& value) {
    setRegistryValue(root, keyPath, name, platform::regSz, value + std::string(1, '\0'));
}

void TestMachine::setRegistryValue(platform::RegistryRoot root, const std::string& keyPath,
                                   const std::string& name, uint32_t type,
                                   const std::string& bytes) {
    for (auto& entry : entries_) {
        if (entry.root == root && entry.key == keyPath && entry.name == name) {
            entry.type = type;
            entry.bytes = bytes;
            writeRegistry();
            return;
        }
    }
    entries_.push_back({root, keyPath, name, type, bytes, false, 0, {}});
    uint32_t oldType = 0;
    char old[4096];
    uint32_t size = sizeof old;
    if (platform::readRegistryValue(root, keyPath.c_str(), name.c_str(), &oldType, old, &size) ==
        0) {
        entries_.back().replaced = true;
        entries_.back().oldType = oldType;
        entries_.back().oldBytes.assign(old, size);
    }
    writeRegistry();
}

void TestMachine::makeCurrent(const std::string& windowsPath) {
    if (savedCurrent_.empty()) savedCurrent_ = fs::current_path().string();
    fs::current_path(native(windowsPath.empty() ? root_ : windowsPath));
}

std::string TestMachine::makeDesktop() {
    std::string desktop = path("Desktop");
    makeFolder(desktop);
    setRegistryString(platform::RegistryRoot::currentUser,
                      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                      "Desktop", desktop);
    return desktop;
}

}  // namespace testsupport
