// Zips written byte by byte for tests: local entries, then the central
// directory, as an archiver writes them, with directories that may lie.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct ZipEntrySpec {
    std::string name;
    std::string content;
    uint16_t method = 8;  // 8 deflated, 0 stored
    uint16_t flags = 0;
    // What the directory claims, when it lies: its size and CRC.
    int64_t claimedSize = -1;
    int64_t claimedCrc = -1;
};

std::string zipOf(const std::vector<ZipEntrySpec>& entries);

}  // namespace testsupport
