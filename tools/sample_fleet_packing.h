// Packing a fleet machine with the real ZVZipLog: its own computer name (a
// UTS namespace of its own, whose host name the programs read), its own
// clock (faketime.sh), the prefix as the machine and the BenchMark stand-in
// in the folder it runs in. And the damage done to a bundle afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace samplefleet {

struct PackingPrograms {
    std::string packer;       // ZVZipLog
    std::string benchmark;    // the stand-in, copied as BenchMark into the run folder
    std::string faketime;     // tools/faketime.sh
    std::string faketimeDir;  // where its preload helpers lie
};

struct PackingRun {
    std::filesystem::path prefix, runFolder, output;  // output: the packer's console
    std::string computer;
    std::string clock;   // "YYYY-MM-DD hh:mm:ss", the machine's time at the start
    std::string grades;  // "crypto,write,read" for the stand-in
};

// ZVZipLog 7 on the machine; its exit status, or -1 when it did not start.
int packMachine(const PackingPrograms& programs, const PackingRun& run);

// Changes one byte in the middle of the compressed data of the first log
// entry (a name with "/Log/") that is deflated; the entry's name, or empty
// when the zip has none or cannot be read and written back.
std::string damageLogEntry(const std::filesystem::path& zip);

}  // namespace samplefleet
