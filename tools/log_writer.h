// Log text shaped like the product's logs, for benchmarks: timed lines of
// sales, queries, connections, receipts, queues and retries, each with its own
// numbers, the same for the same seed. No digit run is long enough to be a
// card number.
//
// Not shipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace logwriter {

// At least bytes of log lines (CRLF), from 06:00 on, as one day's log.
std::string logText(uint32_t seed, size_t bytes);

// Each of the last days (today first) gets the day's four logs, of bytes each:
// ZVServ_yymmdd.log and Trace_yymmdd_1.txt in serverLog, ZVCli_yymmdd.log and
// yyyymmdd.F00 in clientLog (folders made as needed).
void writeDayLogs(const std::filesystem::path& serverLog, const std::filesystem::path& clientLog,
                  int days, size_t bytes);

}  // namespace logwriter
