// Writes a few seed inputs for the history fuzzer into the folder given:
// realistic history files, one record's data and a damaged chain.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/history_writer.h"

namespace {

void save(const std::string& folder, const char* name, const std::string& bytes) {
    const std::string path = folder + "/" + name;
    if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 7;
    const std::string folder = argv[1];
    std::vector<historywriter::Record> records;
    for (uint32_t seed = 0; seed < 3; ++seed)
        records.push_back(historywriter::realisticRecord(seed));
    save(folder, "three-records", historywriter::historyFile(records));
    save(folder, "one-record-data", records[0].data);
    std::string damaged = historywriter::historyFile(records);
    historywriter::setDataLength(&damaged, 24, 0x8000);
    save(folder, "bad-length", damaged);
    save(folder, "long-lengths",
         historywriter::element(0x44, "ABC", 2) + historywriter::element(0x9F02, "x", 3) +
             std::string("\x44\x83\x00\x80\x00", 5));
    return 0;
}
