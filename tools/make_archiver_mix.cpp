// make_archiver_mix FOLDER MEGABYTES: what a package holds, for measuring the
// archiver: about MEGABYTES of data in FOLDER/drive_c/mix, half of it varied
// day logs of a server and a client (90 days), half terminal history files
// and their text exports. FOLDER is made a Wine prefix of its own, as the
// export writes through the platform layer. The same for the same size.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "history/history_export.h"
#include "platform/platform.h"
#include "tools/history_writer.h"
#include "tools/log_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr int days = 90;
constexpr unsigned terminals = 40;
// A realistic record's size in a history file and in its export, together
// (measured on these generators: about 440 and 345 bytes).
constexpr double bytesPerRecord = 785;

void ignoreSkipped(void*, const char* path, HistorySkip, uint32_t error) {
    std::fprintf(stderr, "make_archiver_mix: %s skipped (error %u)\n", path, error);
}
void ignoreExported(void*, const char*, const char*, uint32_t, const char*, const CardMaskCounts&) {
}

bool writeHistory(const fs::path& data, unsigned records) {
    fs::create_directories(data);
    for (unsigned terminal = 0; terminal < terminals; ++terminal) {
        std::vector<historywriter::Record> list;
        list.reserve(records);
        for (unsigned i = 0; i < records; ++i)
            list.push_back(historywriter::realisticRecord(terminal * records + i + 1));
        char name[16];
        std::snprintf(name, sizeof name, "term_%02u.hst", terminal);
        const std::string bytes = historywriter::historyFile(list);
        std::ofstream file(data / name, std::ios::binary | std::ios::trunc);
        if (!file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
    }
    return true;
}

void exportAll() {
    static ApplicationNames names = {};
    const char* networks[] = {"CIELO", "REDE", "GETNET", "STONE", "SAFRAPAY", "BANRISUL"};
    for (int i = 0; i < 6; ++i) std::snprintf(names[i], applicationNameCapacity, "%s", networks[i]);
    exportHistory({"C:\\mix\\Data",
                   "C:\\mix\\Export",
                   {2015, 10, 27},
                   {2016, 1, 25},
                   &names,
                   {nullptr, ignoreSkipped, ignoreExported}});
}

}  // namespace

int main(int argc, char** argv) {
    const double megabytes = argc == 3 ? std::strtod(argv[2], nullptr) : 0;
    if (megabytes <= 0) {
        std::fprintf(stderr, "usage: %s FOLDER MEGABYTES\n", argv[0]);
        return 7;
    }
    const fs::path prefix = fs::absolute(argv[1]);
    const fs::path mix = prefix / "drive_c" / "mix";
    std::error_code error;
    fs::remove_all(mix, error);
    fs::create_directories(mix / "Export");
    fs::create_directories(prefix / "dosdevices");
    if (!fs::exists(prefix / "dosdevices" / "c:"))
        fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
    setenv("WINEPREFIX", prefix.c_str(), 1);

    const double half = megabytes * 1e6 / 2;
    logwriter::writeDayLogs(mix / "Servidor" / "Log", mix / "Cliente" / "Log", days,
                            static_cast<size_t>(half / (4 * days)));
    if (!writeHistory(mix / "Data", static_cast<unsigned>(half / bytesPerRecord / terminals))) {
        std::perror("make_archiver_mix: history");
        return 1;
    }
    exportAll();
    return 0;
}
