// What the sample machines share: a Windows machine with Zelvo installed, as a
// Wine prefix folder (registry files, drive C:, the volume serial and the
// user's Desktop), the product's settings, and files last written on the day
// they are dated. Used by make_sample_machine (one machine) and
// make_sample_fleet (many shops).
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/history_writer.h"

namespace samplemachine {

namespace fs = std::filesystem;

enum class Component { absent, installed };

// What a machine has installed and how its settings name it.
struct MachineLayout {
    fs::path prefix;
    std::string user;
    Component server = Component::installed;
    Component client = Component::installed;
    Component tubrix = Component::absent;
    std::string serverId;             // CGR_Id, protected in the settings; may be empty
    std::string solutionIndex = "0";  // SolutionIdx, protected
    std::string terminalLines;        // the section [Terminal]'s lines, CR LF each
    std::string clientAddress;        // the client's ServerAddress
};

// Where the product's folders lie on drive C:.
fs::path serverFolder(const MachineLayout& machine);
fs::path clientFolder(const MachineLayout& machine);
fs::path tubrixFolder(const MachineLayout& machine);
fs::path desktopFolder(const MachineLayout& machine);

// The prefix made anew: drives, serial, registry, Desktop and the settings
// files of what is installed, all last written at now.
void writeMachine(const MachineLayout& machine, std::time_t now);

// A file last written at when: the clock of a test that fixes the date does
// not reach the times the file system gives the files it writes.
void writeFile(const fs::path& file, const std::string& bytes, std::time_t when);

// A date in a strftime format ("%y%m%d" among them: the product's names do use
// two-digit years).
std::string dayText(const std::tm& date, const char* format);

// A few lines of a log, so the files are not empty.
std::string logLines(const std::string& name, int lines);

// A history file of the records, in the order they were made (by their date
// and time), as a shop's holds them.
std::string historyInOrder(std::vector<historywriter::Record> records);

}  // namespace samplemachine
