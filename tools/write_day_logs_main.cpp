// write_day_logs SERVER_LOG CLIENT_LOG DAYS BYTES: the last DAYS days' logs of
// a server and a client, BYTES each, varied as the product writes them, for
// timing a whole packer run on a machine's log folders.
#include <cstdio>
#include <cstdlib>

#include "tools/log_writer.h"

int main(int argc, char** argv) {
    const long days = argc == 5 ? std::strtol(argv[3], nullptr, 10) : 0;
    const long bytes = argc == 5 ? std::strtol(argv[4], nullptr, 10) : 0;
    if (days <= 0 || bytes <= 0) {
        std::fprintf(stderr, "usage: %s SERVER_LOG CLIENT_LOG DAYS BYTES\n", argv[0]);
        return 7;
    }
    logwriter::writeDayLogs(argv[1], argv[2], static_cast<int>(days), static_cast<size_t>(bytes));
    return 0;
}
