#include "tools/sample_machine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tools/setting_cipher.h"

namespace samplemachine {

namespace {

constexpr uint32_t volumeSerial = 0x5A3C91E2u;

std::string protectedValue(const char* section, const char* key, const std::string& value) {
    char hex[1025];
    if (!encipherSettingValue(section, key, value.c_str(), volumeSerial, hex, sizeof hex))
        std::exit(1);
    return hex;
}

// 64-bit Windows: the 32-bit programs' keys live under Wow6432Node.
std::string machineRegistry(const MachineLayout& machine) {
    std::string text =
        "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n";
    std::vector<std::string> keys;
    if (machine.server == Component::installed)
        keys.push_back(
            "[Software\\\\Wow6432Node\\\\ORVEL\\\\Zelvo Servidor] 1797424307\n"
            "\"AppData\"=\"C:\\\\Zelvo\\\\Servidor\"\n"
            "\"IniFile\"=\"C:\\\\Zelvo\\\\Servidor\\\\Zelvo.ini\"\n" +
            std::string(machine.tubrix == Component::installed ? "\"VPNName\"=\"TUBRIX\"\n" : ""));
    if (machine.client == Component::installed)
        keys.push_back(
            "[Software\\\\Wow6432Node\\\\ORVEL\\\\Zelvo Cliente] 1797424307\n"
            "\"AppData\"=\"C:\\\\Zelvo\\\\Cliente\"\n");
    if (machine.tubrix == Component::installed)
        keys.push_back(
            "[Software\\\\Wow6432Node\\\\Welmar\\\\Tubrix] 1797424307\n"
            "\"Dados\"=\"C:\\\\Welmar\\\\Tubrix\"\n");
    for (size_t i = 0; i < keys.size(); ++i) text += (i ? "\n" : "") + keys[i];
    return text;
}

std::string userRegistry(const MachineLayout& machine) {
    return "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
           "#arch=win64\n\n"
           "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] "
           "1797424307\n"
           "\"Desktop\"=\"C:\\\\users\\\\" +
           machine.user + "\\\\Desktop\"\n";
}

void writeSettings(const MachineLayout& machine, std::time_t now) {
    if (machine.server == Component::installed)
        writeFile(serverFolder(machine) / "Zelvo.ini",
                  "[CGR]\r\nCGR_Id=" + protectedValue("CGR", "CGR_Id", machine.serverId) +
                      "\r\n\r\n" + "[Manager]\r\nSolutionIdx=" +
                      protectedValue("Manager", "SolutionIdx", machine.solutionIndex) + "\r\n\r\n" +
                      "[Terminal]\r\n" + machine.terminalLines,
                  now);
    if (machine.client == Component::installed)
        writeFile(clientFolder(machine) / "Zelvo.ini",
                  "[Client]\r\nServerAddress=" + machine.clientAddress + "\r\n", now);
}

}  // namespace

fs::path serverFolder(const MachineLayout& machine) {
    return machine.prefix / "drive_c" / "Zelvo" / "Servidor";
}

fs::path clientFolder(const MachineLayout& machine) {
    return machine.prefix / "drive_c" / "Zelvo" / "Cliente";
}

fs::path tubrixFolder(const MachineLayout& machine) {
    return machine.prefix / "drive_c" / "Welmar" / "Tubrix";
}

fs::path desktopFolder(const MachineLayout& machine) {
    return machine.prefix / "drive_c" / "users" / machine.user / "Desktop";
}

void writeMachine(const MachineLayout& machine, std::time_t now) {
    fs::remove_all(machine.prefix);
    fs::path c = machine.prefix / "drive_c";
    fs::create_directories(c / "windows" / "system32");
    fs::create_directories(machine.prefix / "dosdevices");
    fs::create_directory_symlink("../drive_c", machine.prefix / "dosdevices" / "c:");
    fs::create_directory_symlink("/", machine.prefix / "dosdevices" / "z:");
    char serial[16];
    std::snprintf(serial, sizeof serial, "%08x", volumeSerial);
    writeFile(c / ".windows-serial", std::string(serial) + "\n", now);
    writeFile(machine.prefix / "system.reg", machineRegistry(machine), now);
    writeFile(machine.prefix / "user.reg", userRegistry(machine), now);
    fs::create_directories(desktopFolder(machine));
    writeSettings(machine, now);
}

void writeFile(const fs::path& file, const std::string& bytes, std::time_t when) {
    fs::create_directories(file.parent_path());
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            std::exit(1);
        }
    }
    using namespace std::chrono;
    fs::last_write_time(file, file_clock::from_sys(system_clock::from_time_t(when)));
}

// The format is the caller's.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string dayText(const std::tm& date, const char* format) {
    char text[64];
    std::strftime(text, sizeof text, format, &date);
    return text;
}
#pragma GCC diagnostic pop

std::string logLines(const std::string& name, int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += name + " linha " + std::to_string(i + 1) + ": operacao registrada\r\n";
    return text;
}

std::string historyInOrder(std::vector<historywriter::Record> records) {
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        return a.data.compare(2, 12, b.data, 2, 12) < 0;
    });
    return historywriter::historyFile(records);
}

}  // namespace samplemachine
