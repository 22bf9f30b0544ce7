/*
 * Builds a zip in memory from a list of entry descriptions, using zlib for the deflated data and
 * the checksums. One pass over the entries fills two strings side by side, the local entries and
 * the central directory, and the directory is joined on at the end, followed by the end record. A
 * claimed size or CRC goes into both headers of its entry, while the data and its compressed size
 * stay true.
 */
#include "tests/support/zip_builder.h"

#include <zlib.h>

namespace testsupport {

namespace {

void put16(std::string* out, uint32_t value) {
    *out += static_cast<char>(value & 0xFF);
    *out += static_cast<char>((value >> 8) & 0xFF);
}
void put32(std::string* out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

std::string rawDeflate(const std::string& data) {
    z_stream stream{};
    // Negative window bits give raw deflate without zlib's header and checksum, which is the form
    // that method 8 of a zip holds.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest size the result can have, so one deflate call with Z_FINISH
    // completes it; total_out then cuts off the unused rest.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace

// A zip as an archiver writes it: local entries, then the central directory.
std::string zipOf(const std::vector<ZipEntrySpec>& entries) {
    std::string zip, directory;
    for (const ZipEntrySpec& entry : entries) {
        const std::string data = entry.method == 8 ? rawDeflate(entry.content) : entry.content;
        // A negative claim means none, so 0 counts as a claimed CRC. The real CRC covers the
        // content before compression.
        const uint32_t crc = entry.claimedCrc >= 0
                                 ? static_cast<uint32_t>(entry.claimedCrc)
                                 : static_cast<uint32_t>(crc32(
                                       0, reinterpret_cast<const Bytef*>(entry.content.data()),
                                       static_cast<uInt>(entry.content.size())));
        const uint32_t size = entry.claimedSize >= 0 ? static_cast<uint32_t>(entry.claimedSize)
                                                     : static_cast<uint32_t>(entry.content.size());
        // The directory needs the place where the local header starts, so it is read before the
        // header is added. After a first stored entry "a" with content "xyz", 30 + 1 + 3 bytes
        // long, the second gets offset 34.
        const uint32_t offset = static_cast<uint32_t>(zip.size());
        put32(&zip, 0x04034b50u), put16(&zip, 20), put16(&zip, entry.flags);
        put16(&zip, entry.method), put32(&zip, 0), put32(&zip, crc);
        put32(&zip, static_cast<uint32_t>(data.size())), put32(&zip, size);
        put16(&zip, static_cast<uint32_t>(entry.name.size())), put16(&zip, 0);
        zip += entry.name + data;
        put32(&directory, 0x02014b50u), put16(&directory, 20), put16(&directory, 20);
        put16(&directory, entry.flags), put16(&directory, entry.method), put32(&directory, 0);
        put32(&directory, crc), put32(&directory, static_cast<uint32_t>(data.size()));
        put32(&directory, size), put16(&directory, static_cast<uint32_t>(entry.name.size()));
        put16(&directory, 0), put16(&directory, 0), put16(&directory, 0), put16(&directory, 0);
        put32(&directory, 0), put32(&directory, offset);
        directory += entry.name;
    }
    const uint32_t directoryAt = static_cast<uint32_t>(zip.size());
    zip += directory;
    put32(&zip, 0x06054b50u), put16(&zip, 0), put16(&zip, 0);
    put16(&zip, static_cast<uint32_t>(entries.size()));
    put16(&zip, static_cast<uint32_t>(entries.size()));
    put32(&zip, static_cast<uint32_t>(directory.size())), put32(&zip, directoryAt), put16(&zip, 0);
    return zip;
}

}  // namespace testsupport
