/*
 * Reads a zip archive's central directory into entries and unpacks the data of a single entry.
 * readZipStoredEntries finds the end record from the back of the file, follows it to the directory
 * and turns each record into a ZipStoredEntry. readZipEntryData takes such an entry, finds its
 * data through the local header, and passes the stored or inflated bytes to the sink piece by
 * piece while counting and summing them. Offsets and lengths come from the archive itself, so they
 * are checked against the file or the buffer before use.
 */
#include "common/zip_directory.h"

#include <zlib.h>

#include <climits>
#include <memory>

namespace {

// Zip numbers are stored low byte first, so the loop starts at the highest byte: 34 12 gives
// 0x1234. At most 4 bytes fit the result.
uint32_t little(const uint8_t* at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}
uint64_t little64(const uint8_t* at) {
    return uint64_t{little(at, 4)} | (uint64_t{little(at + 4, 4)} << 32);
}

// Sets the position for each read, so callers need not care where the handle stands. A read that
// comes back short counts as a failure.
bool readAt(platform::FileHandle file, uint64_t offset, uint8_t* buffer, uint32_t count) {
    // Zip64 offsets go up to 2^64; file positions up to 2^63.
    if (offset > uint64_t{INT64_MAX} - count) return false;
    uint64_t position = 0;
    if (!platform::setFilePointerEx(file, static_cast<int64_t>(offset), platform::fileBegin,
                                    &position) ||
        position != offset)
        return false;
    uint32_t done = 0;
    return platform::readFile(file, buffer, count, &done) && done == count;
}

// Where the directory lies, from the end record (or its zip64 form).
struct DirectoryPlace {
    uint64_t count;
    uint64_t size;
    uint64_t offset;
};

bool findDirectory(platform::FileHandle file, uint64_t fileSize, DirectoryPlace* place) {
    // 22 bytes is an end record without a comment, the smallest there can be.
    if (fileSize < 22) return false;
    // The end record lies in the last 22 bytes plus a comment of up to 65535.
    uint32_t tail = fileSize < 65557 ? static_cast<uint32_t>(fileSize) : 65557;
    std::vector<uint8_t> end(tail);
    if (!readAt(file, fileSize - tail, end.data(), tail)) return false;
    // The search starts where a record without a comment would stand and moves towards the front,
    // so the signature nearest the end wins.
    int64_t at = static_cast<int64_t>(tail) - 22;
    while (at >= 0 && little(&end[at], 4) != 0x06054b50u) --at;
    if (at < 0) return false;
    *place = {little(&end[at + 10], 2), little(&end[at + 12], 4), little(&end[at + 16], 4)};
    // A field of all ones says that the real value is in the zip64 record. One such field is
    // enough to send the search there.
    if (place->count != 0xFFFF && place->size != 0xFFFFFFFFu && place->offset != 0xFFFFFFFFu)
        return true;
    // A zip64 archive: its locator stands just before the end record.
    if (at < 20 || little(&end[at - 20], 4) != 0x07064b50u) return false;
    uint8_t record[56];
    // Bytes 8 to 15 of the locator hold the file offset of the zip64 end record.
    if (!readAt(file, little64(&end[at - 20 + 8]), record, sizeof record) ||
        little(record, 4) != 0x06064b50u)
        return false;
    *place = {little64(record + 32), little64(record + 40), little64(record + 48)};
    return true;
}

// The zip64 extra field holds, in this order, those of the sizes and offset
// whose 32-bit fields are all ones.
void readZip64Extra(const uint8_t* extra, uint32_t extraLength, ZipStoredEntry* entry) {
    // Each extra field is a 2-byte id, a 2-byte length and that many bytes of data; fields with
    // another id are stepped over.
    for (uint32_t k = 0; k + 4 <= extraLength;) {
        uint32_t id = little(extra + k, 2), length = little(extra + k + 2, 2);
        if (id == 1 && k + 4 + length <= extraLength) {
            const uint8_t* field = extra + k + 4;
            const uint8_t* fieldEnd = field + length;
            for (uint64_t* value :
                 {&entry->size, &entry->compressedSize, &entry->localHeaderOffset}) {
                // A value that fitted its 32-bit field takes no room in the extra field. If only
                // the compressed size and the offset are all ones, the first 8 bytes are the
                // compressed size and the next 8 the offset.
                if (*value != 0xFFFFFFFFu) continue;
                // A field that ends too early leaves the remaining values at all ones.
                if (field + 8 > fieldEnd) break;
                *value = little64(field);
                field += 8;
            }
            return;
        }
        k += 4 + length;
    }
}

// Appends one entry per record. A false return can leave the records read so far in entries.
bool readDirectory(platform::FileHandle file, std::vector<ZipStoredEntry>* entries) {
    DirectoryPlace place;
    uint64_t fileSize = 0;
    // A directory is read only when the file holds all of it: what an end
    // record merely claims allocates nothing.
    if (!platform::fileSizeEx(file, &fileSize) || !findDirectory(file, fileSize, &place) ||
        place.size > fileSize || place.offset > fileSize - place.size)
        return false;
    std::vector<uint8_t> directory(place.size);
    if (!readAt(file, place.offset, directory.data(), static_cast<uint32_t>(place.size)))
        return false;
    size_t position = 0;
    for (uint64_t i = 0; i < place.count; ++i) {
        // Each record needs 46 bytes of the directory, so a claimed count that is too high ends
        // here rather than running past the buffer.
        if (position + 46 > directory.size() || little(&directory[position], 4) != 0x02014b50u)
            return false;
        const uint8_t* record = &directory[position];
        uint32_t nameLength = little(record + 28, 2);
        uint32_t extraLength = little(record + 30, 2);
        uint32_t commentLength = little(record + 32, 2);
        // The name and the extra field are read below and must lie inside the directory. The
        // comment is merely stepped over.
        if (position + 46 + nameLength + extraLength > directory.size()) return false;
        ZipStoredEntry entry;
        entry.flags = static_cast<uint16_t>(little(record + 8, 2));
        // Flag bit 11 marks a UTF-8 name; without it the name is taken to be in the OEM code page.
        entry.page = entry.flags & 0x0800 ? platform::CodePage::utf8 : platform::CodePage::oem;
        entry.method = static_cast<uint16_t>(little(record + 10, 2));
        entry.crc32 = little(record + 16, 4);
        entry.compressedSize = little(record + 20, 4);
        entry.size = little(record + 24, 4);
        entry.localHeaderOffset = little(record + 42, 4);
        entry.name.assign(reinterpret_cast<const char*>(record + 46), nameLength);
        // Runs after the three 32-bit values are set, since it replaces just those that are all
        // ones.
        readZip64Extra(record + 46 + nameLength, extraLength, &entry);
        entries->push_back(std::move(entry));
        position += 46 + nameLength + extraLength + commentLength;
    }
    return true;
}

constexpr uint32_t pieceSize = 65536;

// The entry's bytes as stored, piece by piece, to consume; false when they
// cannot be read.
template <typename Consume>
bool readStored(platform::FileHandle archive, uint64_t offset, uint64_t count, uint8_t* piece,
                Consume consume) {
    // piece must hold pieceSize bytes. A count of 150000 arrives as 65536, 65536 and 18928. A
    // false from consume stops the reading as well, so the caller tells the two apart by its own
    // error value.
    for (uint64_t done = 0; done < count;) {
        uint32_t want = count - done < pieceSize ? static_cast<uint32_t>(count - done) : pieceSize;
        if (!readAt(archive, offset + done, piece, want)) return false;
        done += want;
        if (!consume(piece, want)) return false;
    }
    return true;
}

// Where the entry's data begins, after its local header.
bool dataOffset(platform::FileHandle archive, const ZipStoredEntry& entry, uint64_t* offset) {
    // The name and extra lengths are taken from the local header, as its extra field may differ in
    // length from the directory's. A name of 8 bytes without extra puts the data 38 bytes after
    // the header's start.
    uint8_t header[30];
    if (!readAt(archive, entry.localHeaderOffset, header, sizeof header) ||
        little(header, 4) != 0x04034b50u)
        return false;
    *offset = entry.localHeaderOffset + 30 + little(header + 26, 2) + little(header + 28, 2);
    return true;
}

// Frees zlib's state on each way out of readZipEntryData. started stays false for stored entries,
// where there is nothing to end. The zeroed stream makes zlib use its default allocators.
struct Inflater {
    z_stream stream{};
    bool started = false;
    ~Inflater() {
        if (started) inflateEnd(&stream);
    }
};

}  // namespace

bool readZipStoredEntries(const char* archivePath, std::vector<ZipStoredEntry>* entries) {
    entries->clear();
    platform::FileHandle file = platform::createFile(
        archivePath, platform::genericRead, platform::shareRead, platform::openExisting, 0);
    if (file == platform::invalidFile) return false;
    bool ok = readDirectory(file, entries);
    platform::closeFile(file);
    return ok;
}

// The sink gets bytes before the size and CRC-32 can be checked at the end, so what it received
// counts only if the result is none.
ZipDataError readZipEntryData(platform::FileHandle archive, const ZipStoredEntry& entry,
                              ZipDataSink sink, void* context) {
    if (entry.flags & 0x0001) return ZipDataError::encrypted;
    // Method 0 is stored, 8 is deflate.
    if (entry.method != 0 && entry.method != 8) return ZipDataError::unknownMethod;
    uint64_t offset = 0;
    if (!dataOffset(archive, entry, &offset)) return ZipDataError::unreadable;
    std::unique_ptr<uint8_t[]> piece(new uint8_t[pieceSize]);
    std::unique_ptr<uint8_t[]> out(new uint8_t[pieceSize]);
    uLong crc = crc32(0, nullptr, 0);
    uint64_t given = 0;
    ZipDataError error = ZipDataError::none;
    // Gives what came out to the sink, never past the size the directory says.
    auto give = [&](const uint8_t* data, size_t size) {
        // given never exceeds entry.size, so the subtraction cannot wrap. A piece that would go
        // too far is refused whole, before the sink sees it.
        if (size > entry.size - given) {
            error = ZipDataError::tooLong;
            return false;
        }
        crc = crc32(crc, data, static_cast<uInt>(size));
        given += size;
        // May be called with a size of 0, when inflate took input without giving output. A sink
        // that returns false ends the work as unreadable.
        if (sink(context, reinterpret_cast<const char*>(data), size)) return true;
        error = ZipDataError::unreadable;
        return false;
    };
    Inflater inflater;
    // Stored data has no end mark of its own, so it counts as ended from the start and the inflate
    // loop further down is skipped.
    bool ended = entry.method == 0;
    bool read = false;
    if (entry.method == 0) {
        read = readStored(archive, offset, entry.compressedSize, piece.get(),
                          [&](const uint8_t* data, uint32_t size) { return give(data, size); });
    } else {
        // Negative window bits select raw deflate data, without the zlib header and trailer, which
        // is how zip stores it.
        if (inflateInit2(&inflater.stream, -MAX_WBITS) != Z_OK) return ZipDataError::unreadable;
        inflater.started = true;
        read = readStored(
            archive, offset, entry.compressedSize, piece.get(), [&](uint8_t* data, uint32_t size) {
                inflater.stream.next_in = data;
                inflater.stream.avail_in = size;
                // One input piece can inflate to many output pieces, so this repeats until the
                // input is used up. Bytes after the end of the deflate stream are ignored.
                while (inflater.stream.avail_in > 0 && !ended) {
                    inflater.stream.next_out = out.get();
                    inflater.stream.avail_out = pieceSize;
                    int status = inflate(&inflater.stream, Z_NO_FLUSH);
                    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                        error = ZipDataError::damaged;
                        return false;
                    }
                    if (!give(out.get(), pieceSize - inflater.stream.avail_out)) return false;
                    ended = status == Z_STREAM_END;
                    // Z_BUF_ERROR means no progress was possible, not damage: the next input piece
                    // may let inflate go on.
                    if (status == Z_BUF_ERROR) break;
                }
                return true;
            });
    }
    // Output inflate still holds after the last input.
    while (read && !ended && error == ZipDataError::none) {
        inflater.stream.next_out = out.get();
        inflater.stream.avail_out = pieceSize;
        int status = inflate(&inflater.stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        if (!give(out.get(), pieceSize - inflater.stream.avail_out)) break;
        ended = status == Z_STREAM_END;
    }
    // Looked at before read, because an error set in give or by inflate also makes read false and
    // would otherwise be reported as unreadable.
    if (error != ZipDataError::none) return error;
    if (!read) return ZipDataError::unreadable;
    // Catches a stream without its end, data shorter than the directory says, and bytes whose
    // CRC-32 differs.
    if (!ended || given != entry.size || crc != entry.crc32) return ZipDataError::damaged;
    return ZipDataError::none;
}
