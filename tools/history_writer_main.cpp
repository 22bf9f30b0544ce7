// zv_history_writer FILE RECORDS [SEED]: writes a terminal history file of
// RECORDS realistic transaction records, for trying the export by hand.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/history_writer.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE RECORDS [SEED]\n", argv[0]);
        return 7;
    }
    const unsigned long count = std::strtoul(argv[2], nullptr, 10);
    const unsigned long seed = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1;
    std::vector<historywriter::Record> records;
    for (unsigned long i = 0; i < count; ++i)
        records.push_back(
            historywriter::realisticRecord(static_cast<uint32_t>(seed * 1000003 + i)));
    const std::string file = historywriter::historyFile(records);
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out)) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
