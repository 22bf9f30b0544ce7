/*
 * Holds the parts of the test machine that are the same on both platforms, plus a fixed clock, a
 * time zone guard and a small zip reader and writer. File calls take Windows paths and pass them
 * through native(), which the platform supplies. Registry calls record a value in entries_ and
 * then have writeRegistry() carry the list out. The previous TZ, current folder or registry value
 * is noted before the first change, so that a destructor can put it back.
 */
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace fs = std::filesystem;

// tm counts years from 1900 and months from 0, so January 2016 becomes 116 and 0. mktime reads the
// fields in the zone now in force, so a TimeZone object must exist before this call for its zone
// to count.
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

namespace {
std::time_t stoppedAt = 0;
}  // namespace

TimeSource clockAt(std::time_t t) {
    stoppedAt = t;
    return [] { return stoppedAt; };
}

TimeZone::TimeZone(const char* zone) {
    // getenv points into the environment, which the next step changes, so the text is copied
    // first. had_ tells a TZ that was set but empty from one that was not set.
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
    // A file that cannot be opened reads as an empty string; exists() tells a missing file from an
    // empty one.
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

std::map<std::string, std::string> TestMachine::snapshot(const std::string& windowsFolder,
                                                         const std::string& skipped) const {
    std::map<std::string, std::string> entries;
    fs::path base = native(windowsFolder);
    fs::path skip = skipped.empty() ? fs::path() : fs::path(native(windowsFolder + "\\" + skipped));
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(base, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) break;
        if (!skip.empty() && it->path() == skip) {
            // Without this the iterator would still go down into the skipped folder, since
            // continue leaves out just the folder's own entry.
            it.disable_recursion_pending();
            continue;
        }
        std::string relative = fs::relative(it->path(), base).generic_string();
        // Links are tested first because is_directory() follows them and would take a link to a
        // folder for a folder.
        if (it->is_symlink())
            entries[relative] = "<link>";
        else if (it->is_directory())
            entries[relative] = "<folder>";
        else
            entries[relative] = readFile(windowsFolder + "\\" + relative);
    }
    return entries;
}

std::vector<std::string> zipEntryNames(const std::string& zip) {
    auto word = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(zip[at])) |
               static_cast<uint32_t>(static_cast<unsigned char>(zip[at + 1])) << 8;
    };
    auto dword = [&](size_t at) { return word(at) | word(at + 2) << 16; };
    std::vector<std::string> names;
    // The end record takes at least 22 bytes; with a shorter text the subtraction below would wrap
    // round.
    if (zip.size() < 22) return names;
    // The end-of-central-directory record, searched from the end (a comment may follow it).
    size_t end = zip.size() - 22;
    while (dword(end) != 0x06054b50u) {
        if (end == 0) return names;
        --end;
    }
    size_t count = word(end + 10);
    size_t at = dword(end + 16);
    // The count is not enough to go by: the walk also stops where the 46 bytes of fixed fields no
    // longer fit or the signature is missing, and the names found so far are returned.
    for (size_t i = 0; i < count && at + 46 <= zip.size() && dword(at) == 0x02014b50u; ++i) {
        size_t nameLength = word(at + 28);
        size_t extraLength = word(at + 30);
        size_t commentLength = word(at + 32);
        if (at + 46 + nameLength > zip.size()) break;
        names.push_back(zip.substr(at + 46, nameLength));
        at += 46 + nameLength + extraLength + commentLength;
    }
    return names;
}

std::string storedZip(const std::string& name, const std::string& content) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : content) {
        crc ^= byte;
        // 0u - (crc & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial
        // is mixed in without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    std::string zip;
    auto put16 = [&](uint32_t value) {
        zip += static_cast<char>(value & 0xFF);
        zip += static_cast<char>((value >> 8) & 0xFF);
    };
    auto put32 = [&](uint32_t value) {
        put16(value & 0xFFFF);
        put16(value >> 16);
    };
    const uint32_t size = static_cast<uint32_t>(content.size());
    const uint32_t nameLength = static_cast<uint32_t>(name.size());
    // Local header: version 10, no flags, stored, a fixed DOS time (1 Jan 2016).
    put32(0x04034b50u), put16(10), put16(0), put16(0), put16(0), put16(0x4821);
    put32(crc), put32(size), put32(size), put16(nameLength), put16(0);
    zip += name + content;
    // Taken before the directory is appended, since the end record needs its position. With name
    // "a.txt" and content "hello" the local part is 30 + 5 + 5 = 40 bytes, so directory is 40 and
    // directorySize 46 + 5 = 51.
    const uint32_t directory = static_cast<uint32_t>(zip.size());
    put32(0x02014b50u), put16(10), put16(10), put16(0), put16(0), put16(0), put16(0x4821);
    put32(crc), put32(size), put32(size), put16(nameLength), put16(0), put16(0), put16(0);
    put16(0), put32(0), put32(0);
    zip += name;
    const uint32_t directorySize = static_cast<uint32_t>(zip.size()) - directory;
    put32(0x06054b50u), put16(0), put16(0), put16(1), put16(1);
    put32(directorySize), put32(directory), put16(0);
    return zip;
}

void TestMachine::setRegistryString(platform::RegistryRoot root, const std::string& keyPath,
                                    const std::string& name, const std::string& value) {
    setRegistryValue(root, keyPath, name, platform::regSz, value + std::string(1, '\0'));
}

void TestMachine::setRegistryValue(platform::RegistryRoot root, const std::string& keyPath,
                                   const std::string& name, uint32_t type,
                                   const std::string& bytes) {
    // Setting a value again updates its entry and keeps the old bytes noted the first time;
    // reading once more would take the test's own value for the original.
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
    // This has to come before writeRegistry(), which overwrites the value. size goes in as the
    // room in the buffer and comes back as the length of the value.
    if (platform::readRegistryValue(root, keyPath.c_str(), name.c_str(), &oldType, old, &size) ==
        0) {
        entries_.back().replaced = true;
        entries_.back().oldType = oldType;
        entries_.back().oldBytes.assign(old, size);
    }
    writeRegistry();
}

void TestMachine::makeCurrent(const std::string& windowsPath) {
    // Just the first call saves the folder, so after several calls the way still leads back to
    // where the test began.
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
