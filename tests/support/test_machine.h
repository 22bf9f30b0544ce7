// A small Windows machine for one test.
//
// Linux: a fresh Wine prefix in a temporary folder (system.reg, user.reg,
// drive_c, dosdevices/c:), and WINEPREFIX points at it while the object lives.
// Windows: the real machine (under Wine, the test run's prefix), with a fresh
// temporary folder; registry values set through it are removed again.
#pragma once

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "common/clock.h"
#include "platform/platform.h"

namespace testsupport {

// A local date and time as the clock's value, for tests that fix "now".
std::time_t localTime(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);

// A clock for the code under test that stands at t. There is one such time:
// each call moves every clock it gave before to the new t.
TimeSource clockAt(std::time_t t);

// The names of a zip file's entries, read from its central directory (an
// independent reader: not the archiver that wrote it). Empty when it is no zip.
std::vector<std::string> zipEntryNames(const std::string& zipBytes);
// A zip file holding one stored file, as an earlier run might have left.
std::string storedZip(const std::string& name, const std::string& content);

// Sets TZ (nullptr removes it) and has the C library read it again.
void setTimeZoneVariable(const char* zone);

// Sets an environment variable of the process (nullptr removes it).
void setEnvironmentVariable(const char* name, const char* value);

// The C library's local time zone (TZ) for as long as the object lives, then
// the one before. Windows' C runtime reads only TZ's simple form ("BRT3BRST")
// and applies its own daylight saving rules to it.
class TimeZone {
  public:
    explicit TimeZone(const char* zone);
    ~TimeZone();
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

  private:
    bool had_ = false;
    std::string saved_;
};

// Linux: one value of a hive file, and the file's text in Wine's registry
// format as the test machines write it (keys in map order, values in the order
// given). asHex writes a text (types 1, 2, 7) as UTF-16 bytes, hex(N):, as Wine
// does for some values; long hex data goes on in continued lines. win64 marks
// a 64-bit prefix, whose 32-bit programs' keys the caller puts under
// Software\Wow6432Node.
struct HiveValue {
    std::string key, name;
    uint32_t type;
    std::string bytes;
    bool asHex = false;
};
std::string wineHiveText(platform::RegistryRoot root, const std::vector<HiveValue>& values,
                         bool win64 = false);

class TestMachine {
  public:
    TestMachine();
    ~TestMachine();
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;

    // Windows path of this test's own empty folder, without a trailing backslash.
    const std::string& root() const { return root_; }
    // root() + "\" + relative
    std::string path(const std::string& relative) const;
    // The path to hand to std::filesystem / fstream for a Windows path.
    std::string native(const std::string& windowsPath) const;

    // Writes a file (creating its folders) / reads it whole / tells whether it exists.
    void writeFile(const std::string& windowsPath, const std::string& bytes) const;
    std::string readFile(const std::string& windowsPath) const;
    bool exists(const std::string& windowsPath) const;
    void makeFolder(const std::string& windowsPath) const;
    // A symbolic link to target (a folder or a file). Linux: a Linux symlink.
    // Windows: a symbolic link; under Wine, which cannot make one, a Linux
    // symlink in the prefix, which Wine shows as a link to a folder.
    void makeLink(const std::string& windowsLink, const std::string& windowsTarget) const;
    // Every entry below a folder, by its path relative to the folder: the
    // bytes of files, "<folder>" and "<link>" for the others. Entries below
    // skipped (a folder relative to it) are left out. Links are not followed.
    std::map<std::string, std::string> snapshot(const std::string& windowsFolder,
                                                const std::string& skipped = "") const;

    // Sets a REG_SZ value (other types: setRegistryValue). keyPath has single
    // backslashes, relative to the root.
    void setRegistryString(platform::RegistryRoot root, const std::string& keyPath,
                           const std::string& name, const std::string& value);
    void setRegistryValue(platform::RegistryRoot root, const std::string& keyPath,
                          const std::string& name, uint32_t type, const std::string& bytes);
    // The Desktop of the current user (shell folders key) as a folder of this machine.
    std::string makeDesktop();

    // Makes the folder (root() when empty) the current folder until the machine goes.
    void makeCurrent(const std::string& windowsPath = "");

    // The folder's native path, for fixtures that need it.
    const std::string& nativeRoot() const { return nativeRoot_; }

  private:
    struct RegistryEntry {
        platform::RegistryRoot root;
        std::string key, name;
        uint32_t type;
        std::string bytes;
        // Windows: the value this one replaced, put back when the machine goes.
        bool replaced = false;
        uint32_t oldType = 0;
        std::string oldBytes;
    };
    void writeRegistry();   // Linux: rewrite system.reg and user.reg from entries_
    void removeRegistry();  // Windows: delete what was set, restore what it replaced

    std::string root_;
    std::string nativeRoot_;
    std::string prefix_;       // Linux only
    std::string savedPrefix_;  // Linux only
    bool hadPrefix_ = false;
    std::string savedCurrent_;  // the current folder before makeCurrent
    std::vector<RegistryEntry> entries_;
};

}  // namespace testsupport
