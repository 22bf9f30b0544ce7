/*
 * Runs the packer once as if on a fleet machine, and spoils one log entry in a zip. packMachine
 * fills the run folder, then hands unshare a fixed shell script with the names, paths and command
 * behind it as arguments. damageLogEntry reads the whole zip into memory, lets findLogData walk
 * its central directory to the entry's data, changes one byte and writes the file back.
 */
#include "tools/sample_fleet_packing.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/platform.h"

namespace samplefleet {

namespace {

namespace fs = std::filesystem;

// The shell only sets the host name, the folder and the output: every value
// reaches it as an argument of its own, never as part of its script.
const char* const hostScript =
    "hostname \"$1\" && cd \"$2\" && log=$3 && shift 3 && exec \"$@\" </dev/null >\"$log\" 2>&1";

// Lowest byte first, as zip stores its numbers: bytes 34 12 (hex) read as 0x1234. The caller makes
// sure that at + width lies inside bytes.
uint32_t little(const std::string& bytes, size_t at, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

// Where the deflated data of the first log entry lies; false when there is none.
bool findLogData(const std::string& zip, size_t* start, size_t* size, std::string* name) {
    // Searched from the back because the end record closes a zip, with at most a comment after it;
    // 22 is its size without that comment.
    const size_t end = zip.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos || end + 22 > zip.size()) return false;
    const uint32_t count = little(zip, end + 10, 2);
    size_t at = little(zip, end + 16, 4);
    for (uint32_t i = 0; i < count && at + 46 <= zip.size(); ++i) {
        if (zip.compare(at, 4, "PK\x01\x02", 4) != 0) return false;
        const uint32_t nameLength = little(zip, at + 28, 2);
        // The name, the extra field and the comment follow the 46 fixed bytes, and their lengths
        // lead to the next entry.
        const size_t next =
            at + 46 + nameLength + little(zip, at + 30, 2) + little(zip, at + 32, 2);
        const std::string entry = zip.substr(at + 46, nameLength);
        const size_t local = little(zip, at + 42, 4);
        *size = little(zip, at + 20, 4);
        // Method 8 is deflate. The data's start is worked out from the local header's own lengths,
        // since its extra field may differ from the directory's: local 0 with a 20-byte name and
        // no extra gives 50.
        if (little(zip, at + 10, 2) == 8 && *size >= 16 &&
            entry.find("/Log/") != std::string::npos && local + 30 <= zip.size()) {
            *start = local + 30 + little(zip, local + 26, 2) + little(zip, local + 28, 2);
            *name = entry;
            return *start + *size <= zip.size();
        }
        at = next;
    }
    return false;
}

}  // namespace

int packMachine(const PackingPrograms& programs, const PackingRun& run) {
    // These strings are named because the argument array holds bare pointers into them, which must
    // stay valid until runProgram returns.
    const std::string prefix = "WINEPREFIX=" + run.prefix.string();
    const std::string grades = "ZV_BENCHMARK_GRADES=" + run.grades;
    const std::string faketimeDir = "ZV_FAKETIME_DIR=" + programs.faketimeDir;
    const std::string runFolder = run.runFolder.string();
    // The script enters the run folder before it opens the output, so a relative path here would
    // count from that folder.
    const std::string output = run.output.string();
    fs::create_directories(run.runFolder);
    fs::copy_file(programs.benchmark, run.runFolder / "BenchMark",
                  fs::copy_options::overwrite_existing);
    // The packer's clock and the preloaded one's sanitizer leave, as the
    // whole-program tests run it.
    const char* arguments[] = {"--user",
                               "--map-root-user",
                               "--uts",
                               "sh",
                               "-c",
                               hostScript,
                               "sh",
                               run.computer.c_str(),
                               runFolder.c_str(),
                               output.c_str(),
                               programs.faketime.c_str(),
                               run.clock.c_str(),
                               "env",
                               prefix.c_str(),
                               grades.c_str(),
                               faketimeDir.c_str(),
                               "ASAN_OPTIONS=verify_asan_link_order=0",
                               "FAKETIME_DONT_FAKE_MONOTONIC=1",
                               programs.packer.c_str(),
                               "7"};
    uint32_t exitCode = 0;
    // exec puts the command in the shell's place, so its status comes back; if hostname or cd
    // fails, the shell's own status does.
    if (!platform::runProgram("unshare", arguments,
                              static_cast<int>(sizeof arguments / sizeof arguments[0]), false,
                              &exitCode))
        return -1;
    return static_cast<int>(exitCode);
}

std::string damageLogEntry(const fs::path& zip) {
    std::string bytes;
    {
        // The inner block closes the input before the same file is opened again and cut to
        // nothing.
        std::ifstream in(zip, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    size_t start = 0, size = 0;
    std::string name;
    if (!findLogData(bytes, &start, &size, &name)) return {};
    // Xor with a value other than 0 is sure to change the byte, and the length stays, so the
    // directory's offsets still hold.
    bytes[start + size / 2] = static_cast<char>(bytes[start + size / 2] ^ 0x5A);
    std::ofstream out(zip, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out ? name : std::string();
}

}  // namespace samplefleet
