/*
 * Reads zip archives through a platform file handle: the directory at the end, the local headers
 * and descriptors beside the data, and the data itself. For the directory, findDirectory locates
 * the end record, readDirectory loads the whole directory into memory and entryOfRow turns each
 * row into a ZipStoredEntry. Such an entry then leads readZipEntryData to the local header and the
 * stored bytes, which go in pieces through inflate, where needed, to the caller's sink. File
 * access goes through readAt, which sets the position itself, so calls may come in any order but
 * share the handle's one file position.
 */
#include "common/zip_directory.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// Zip numbers are little-endian, so the loop starts at the highest byte: 50 4B 05 06 reads as
// 0x06054b50. At most 4 bytes fit the result; little64 joins two halves for more.
uint32_t little(const uint8_t* at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}
uint64_t little64(const uint8_t* at) {
    return uint64_t{little(at, 4)} | (uint64_t{little(at + 4, 4)} << 32);
}

bool readAt(platform::FileHandle file, uint64_t offset, uint8_t* buffer, uint32_t count) {
    // Zip64 offsets go up to 2^64; file positions up to 2^63.
    if (offset > uint64_t{INT64_MAX} - count) return false;
    uint64_t position = 0;
    if (!platform::setFilePointerEx(file, static_cast<int64_t>(offset), platform::fileBegin,
                                    &position) ||
        position != offset)
        return false;
    // A short read counts as a failure, so callers do not parse a buffer that is only partly
    // filled.
    uint32_t done = 0;
    return platform::readFile(file, buffer, count, &done) && done == count;
}

// Where the directory lies, from the end record (or its zip64 form).
struct DirectoryPlace {
    uint64_t count;
    uint64_t size;
    uint64_t offset;
};

// Fills place from the end record, or from the zip64 record when a 32-bit field is all ones. It
// needs found->fileSize set beforehand. The values are only what the archive claims; readDirectory
// checks them against the file.
bool findDirectory(platform::FileHandle file, ZipDirectory* found, DirectoryPlace* place) {
    const uint64_t fileSize = found->fileSize;
    if (fileSize < 22) return false;
    // The end record lies in the last 22 bytes plus a comment of up to 65535.
    uint32_t tail = fileSize < 65557 ? static_cast<uint32_t>(fileSize) : 65557;
    std::vector<uint8_t> end(tail);
    if (!readAt(file, fileSize - tail, end.data(), tail)) return false;
    // The search runs backwards from the last place where a 22-byte record fits. In a file of
    // 100,000 bytes the tail starts at 34,443 and at begins at 65,535, which is file offset
    // 99,978.
    int64_t at = static_cast<int64_t>(tail) - 22;
    while (at >= 0 && little(&end[at], 4) != 0x06054b50u) --at;
    if (at < 0) return false;
    // Both offsets start at the end record; endOffset moves back to the zip64 record if there is
    // one, so it marks where the end structures begin.
    found->endRecordOffset = found->endOffset = fileSize - tail + static_cast<uint64_t>(at);
    // The stated comment length may run past the end of the file, so the copy is clipped to the
    // bytes that are there.
    const uint32_t commentLength = little(&end[at + 20], 2);
    const size_t commentAt = static_cast<size_t>(at) + 22;
    found->comment.assign(reinterpret_cast<const char*>(end.data()) + commentAt,
                          std::min<size_t>(commentLength, tail - commentAt));
    *place = {little(&end[at + 10], 2), little(&end[at + 12], 4), little(&end[at + 16], 4)};
    if (place->count != 0xFFFF && place->size != 0xFFFFFFFFu && place->offset != 0xFFFFFFFFu)
        return true;
    // A zip64 archive: its locator stands just before the end record. Without
    // one, an archiver wrote all ones as a count of 65,535 rows itself.
    if (at < 20 || little(&end[at - 20], 4) != 0x07064b50u)
        return place->size != 0xFFFFFFFFu && place->offset != 0xFFFFFFFFu;
    // The fixed part of the zip64 end record, whose offset the locator gives in its bytes 8 to 15.
    // Its 64-bit count, size and offset replace all three values from the end record.
    uint8_t record[56];
    found->endOffset = little64(&end[at - 20 + 8]);
    if (!readAt(file, found->endOffset, record, sizeof record) || little(record, 4) != 0x06064b50u)
        return false;
    *place = {little64(record + 32), little64(record + 40), little64(record + 48)};
    return true;
}

// The zip64 extra field holds, in this order, those of the sizes and offset
// whose 32-bit fields are all ones.
void readZip64Extra(const uint8_t* extra, uint32_t extraLength, ZipStoredEntry* entry) {
    // Each block has a 4-byte head, id and length, before its data. The lengths are at most 65535,
    // so k cannot wrap round.
    for (uint32_t k = 0; k + 4 <= extraLength;) {
        uint32_t id = little(extra + k, 2), length = little(extra + k + 2, 2);
        if (id == 1 && k + 4 + length <= extraLength) {
            const uint8_t* field = extra + k + 4;
            const uint8_t* fieldEnd = field + length;
            for (uint64_t* value :
                 {&entry->size, &entry->compressedSize, &entry->localHeaderOffset}) {
                // A value that fitted its 32-bit field takes no room here. With size and offset
                // all ones but a compressed size of 100, a 16-byte field gives its first 8 bytes
                // to size and the next 8 to the offset.
                if (*value != 0xFFFFFFFFu) continue;
                // When the field ends early, the values not yet reached keep their all ones.
                if (field + 8 > fieldEnd) break;
                *value = little64(field);
                field += 8;
            }
            return;
        }
        k += 4 + length;
    }
}

bool hasExtraField(const uint8_t* extra, uint32_t extraLength, uint32_t wanted) {
    // Only the id has to match; the length serves to step to the next block.
    for (uint32_t k = 0; k + 4 <= extraLength; k += 4 + little(extra + k + 2, 2))
        if (little(extra + k, 2) == wanted) return true;
    return false;
}

// The Info-ZIP Unicode path field: a version, the CRC-32 of the name it
// stands for, then the name in UTF-8.
void readUnicodeName(const uint8_t* extra, uint32_t extraLength, std::string* name) {
    for (uint32_t k = 0; k + 4 <= extraLength;) {
        uint32_t id = little(extra + k, 2), length = little(extra + k + 2, 2);
        if (k + 4 + length > extraLength) return;
        if (id == 0x7075 && length >= 5) {
            // The name starts 9 bytes into the block: 4 of head, 1 of version and 4 of CRC-32. The
            // last 5 are part of length, so length - 5 remains for the name.
            name->assign(reinterpret_cast<const char*>(extra + k + 9), length - 5);
            return;
        }
        k += 4 + length;
    }
}

// The row must lie wholly in memory, with its name, extra field and comment: readDirectory checks
// that before it calls, and nothing here checks again.
ZipStoredEntry entryOfRow(const uint8_t* record) {
    ZipStoredEntry entry;
    const uint32_t nameLength = little(record + 28, 2), extraLength = little(record + 30, 2);
    entry.madeBy = static_cast<uint16_t>(little(record + 4, 2));
    entry.flags = static_cast<uint16_t>(little(record + 8, 2));
    // Flag bit 11 says that the name and comment are UTF-8; without it they are taken to be in the
    // OEM code page.
    entry.page = entry.flags & 0x0800 ? platform::CodePage::utf8 : platform::CodePage::oem;
    entry.method = static_cast<uint16_t>(little(record + 10, 2));
    entry.crc32 = little(record + 16, 4);
    entry.compressedSize = little(record + 20, 4);
    entry.size = little(record + 24, 4);
    entry.externalAttributes = little(record + 38, 4);
    entry.localHeaderOffset = little(record + 42, 4);
    entry.name.assign(reinterpret_cast<const char*>(record + 46), nameLength);
    // Must follow the 32-bit fields above, as it replaces only those that were read as all ones.
    readZip64Extra(record + 46 + nameLength, extraLength, &entry);
    readUnicodeName(record + 46 + nameLength, extraLength, &entry.unicodeName);
    entry.comment.assign(reinterpret_cast<const char*>(record + 46 + nameLength + extraLength),
                         little(record + 32, 2));
    return entry;
}

ZipDirectoryReading readDirectory(platform::FileHandle file, ZipDirectory* found) {
    DirectoryPlace place;
    // A directory is read only when the file holds all of it: what an end
    // record merely claims allocates nothing.
    if (!platform::fileSizeEx(file, &found->fileSize) || !findDirectory(file, found, &place) ||
        place.size > found->fileSize || place.offset > found->fileSize - place.size)
        return ZipDirectoryReading::notZip;
    // Set before the size limit is checked, so that a caller told tooLarge still learns where the
    // directory lies and how big it is.
    found->directoryOffset = place.offset;
    found->directorySize = place.size;
    if (place.size > zipDirectoryMostBytes) return ZipDirectoryReading::tooLarge;
    std::vector<uint8_t> directory(place.size);
    if (!readAt(file, place.offset, directory.data(), static_cast<uint32_t>(place.size)))
        return ZipDirectoryReading::notZip;
    // A row takes at least 46 bytes: what the count claims past that allocates nothing.
    found->entries.reserve(static_cast<size_t>(std::min<uint64_t>(place.count, place.size / 46)));
    // The count decides how many rows are read: running out of bytes before it is reached means
    // notZip, while bytes left after the last row are ignored. A failure midway leaves the rows
    // read so far in found->entries.
    size_t position = 0;
    for (uint64_t i = 0; i < place.count; ++i) {
        if (position + 46 > directory.size() || little(&directory[position], 4) != 0x02014b50u)
            return ZipDirectoryReading::notZip;
        const uint8_t* record = &directory[position];
        // A row is 46 fixed bytes plus name, extra field and comment: with a name of 8 bytes and
        // nothing else, the next row starts 54 bytes on.
        const size_t length =
            46 + little(record + 28, 2) + little(record + 30, 2) + little(record + 32, 2);
        if (position + length > directory.size()) return ZipDirectoryReading::notZip;
        found->entries.push_back(entryOfRow(record));
        position += length;
    }
    return ZipDirectoryReading::read;
}

// The most that one read or one inflate call handles; the piece buffer given to readStored must
// hold this much.
constexpr uint32_t pieceSize = 65536;

// The entry's bytes as stored, piece by piece, to consume; false when they
// cannot be read.
template <typename Consume>
bool readStored(platform::FileHandle archive, uint64_t offset, uint64_t count, uint8_t* piece,
                Consume consume) {
    for (uint64_t done = 0; done < count;) {
        // 150,000 bytes come as two pieces of 65,536 and one of 18,928.
        uint32_t want = count - done < pieceSize ? static_cast<uint32_t>(count - done) : pieceSize;
        if (!readAt(archive, offset + done, piece, want)) return false;
        done += want;
        // A refusal by consume gives the same false as a failed read; readZipEntryData tells them
        // apart by the error its callbacks set.
        if (!consume(piece, want)) return false;
    }
    return true;
}

// Where the entry's data begins, after its local header.
bool dataOffset(platform::FileHandle archive, const ZipStoredEntry& entry, uint64_t* offset) {
    // The name and extra lengths come from the local header itself, as its extra field may differ
    // in length from the one in the directory row.
    uint8_t header[30];
    if (!readAt(archive, entry.localHeaderOffset, header, sizeof header) ||
        little(header, 4) != 0x04034b50u)
        return false;
    *offset = entry.localHeaderOffset + 30 + little(header + 26, 2) + little(header + 28, 2);
    return true;
}

// Frees inflate's memory on every way out of readZipEntryData. The started flag keeps inflateEnd
// away from a stream that inflateInit2 did not set up.
struct Inflater {
    z_stream stream{};
    bool started = false;
    ~Inflater() {
        if (started) inflateEnd(&stream);
    }
};

}  // namespace

ZipDirectoryReading readZipDirectory(platform::FileHandle file, ZipDirectory* directory) {
    *directory = ZipDirectory{};
    // The reset before this call matters, as rows are appended and fields filled in one by one:
    // nothing of an earlier archive may remain.
    return readDirectory(file, directory);
}

bool readZipStoredEntries(const char* archivePath, std::vector<ZipStoredEntry>* entries) {
    entries->clear();
    platform::UniqueFile file(platform::createFile(archivePath, platform::genericRead,
                                                   platform::shareRead, platform::openExisting, 0));
    // Rows are gathered here and handed over only after a full reading, so on failure the caller's
    // list is empty, not partly filled.
    ZipDirectory directory;
    if (!file || readZipDirectory(file.get(), &directory) != ZipDirectoryReading::read)
        return false;
    *entries = std::move(directory.entries);
    return true;
}

bool readZipLocalHeader(platform::FileHandle archive, uint64_t offset, ZipLocalHeader* header) {
    uint8_t fixed[30];
    if (!readAt(archive, offset, fixed, sizeof fixed) || little(fixed, 4) != 0x04034b50u)
        return false;
    const uint32_t nameLength = little(fixed + 26, 2), extraLength = little(fixed + 28, 2);
    std::vector<uint8_t> rest(nameLength + extraLength);
    // With neither name nor extra field there is nothing more to read. The header is filled in
    // only after both reads succeed, so a failure leaves it as it was.
    if (!rest.empty() &&
        !readAt(archive, offset + 30, rest.data(), static_cast<uint32_t>(rest.size())))
        return false;
    header->flags = static_cast<uint16_t>(little(fixed + 6, 2));
    header->method = static_cast<uint16_t>(little(fixed + 8, 2));
    header->crc32 = little(fixed + 14, 4);
    header->compressedSize = little(fixed + 18, 4);
    header->size = little(fixed + 22, 4);
    header->name.assign(reinterpret_cast<const char*>(rest.data()), nameLength);
    const uint8_t* extra = rest.data() + nameLength;
    // A scratch entry lets readZip64Extra serve local headers too. Its offset is 0, not all ones,
    // so it claims none of the field's bytes.
    ZipStoredEntry sizes;
    sizes.size = header->size;
    sizes.compressedSize = header->compressedSize;
    sizes.localHeaderOffset = 0;
    readZip64Extra(extra, extraLength, &sizes);
    // Records that the field is present, even when neither size needed it.
    header->zip64 = hasExtraField(extra, extraLength, 1);
    header->size = sizes.size;
    header->compressedSize = sizes.compressedSize;
    readUnicodeName(extra, extraLength, &header->unicodeName);
    header->dataOffset = offset + 30 + nameLength + extraLength;
    return true;
}

bool readZipDescriptor(platform::FileHandle archive, uint64_t offset, bool zip64,
                       ZipDescriptor* descriptor) {
    uint8_t bytes[24];
    const uint32_t length = zip64 ? 20 : 12;
    if (!readAt(archive, offset, bytes, 4)) return false;
    // The signature is optional: a descriptor may begin with its CRC-32.
    const uint32_t signature = little(bytes, 4) == 0x08074b50u ? 4 : 0;
    // The body is read anew from behind the signature, if there is one, so the fields below stand
    // at the same places in either form.
    if (!readAt(archive, offset + signature, bytes, length)) return false;
    descriptor->crc32 = little(bytes, 4);
    descriptor->compressedSize = zip64 ? little64(bytes + 4) : little(bytes + 4, 4);
    descriptor->size = zip64 ? little64(bytes + 12) : little(bytes + 8, 4);
    // Includes the signature, so offset + length is the first byte after the descriptor: 12 or 16
    // bytes on, or 20 or 24 with zip64 sizes.
    descriptor->length = signature + length;
    return true;
}

// Streams one entry to sink and checks its length and CRC-32 only at the end. The sink therefore
// gets bytes before they are known to be right, and what it collected counts only when the result
// is none.
ZipDataError readZipEntryData(platform::FileHandle archive, const ZipStoredEntry& entry,
                              ZipDataSink sink, void* context) {
    if (entry.flags & 0x0001) return ZipDataError::encrypted;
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
        // Written as a subtraction because given never exceeds entry.size, so nothing can wrap.
        // With 90 of 100 bytes given, a piece of 11 is refused whole and the sink sees none of it.
        if (size > entry.size - given) {
            error = ZipDataError::tooLong;
            return false;
        }
        crc = crc32(crc, data, static_cast<uInt>(size));
        given += size;
        // The size may be 0, as when inflate took input but had no output yet. A sink that returns
        // false ends the reading as unreadable.
        if (sink(context, reinterpret_cast<const char*>(data), size)) return true;
        error = ZipDataError::unreadable;
        return false;
    };
    Inflater inflater;
    // Stored data has no end mark of its own, so it counts as ended from the start and the
    // draining loop below is skipped.
    bool ended = entry.method == 0;
    bool read = false;
    if (entry.method == 0) {
        read = readStored(archive, offset, entry.compressedSize, piece.get(),
                          [&](const uint8_t* data, uint32_t size) { return give(data, size); });
    } else {
        // Negative window bits select raw deflate, the form zip stores, without zlib's header and
        // checksum.
        if (inflateInit2(&inflater.stream, -MAX_WBITS) != Z_OK) return ZipDataError::unreadable;
        inflater.started = true;
        read = readStored(
            archive, offset, entry.compressedSize, piece.get(), [&](uint8_t* data, uint32_t size) {
                inflater.stream.next_in = data;
                inflater.stream.avail_in = size;
                // One piece of input can expand to many times its size, so the output buffer is
                // emptied to the sink and reused until the input is used up. Input after the end
                // of the deflate stream is ignored.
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
                    // inflate could make no progress, which is not damage in itself: stop here and
                    // let the next piece of input continue.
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
        // Z_BUF_ERROR here means that the input ran out before the stream ended. ended then stays
        // false, and the last check reports damaged.
        if (status != Z_OK && status != Z_STREAM_END) break;
        if (!give(out.get(), pieceSize - inflater.stream.avail_out)) break;
        ended = status == Z_STREAM_END;
    }
    // This comes first, since a callback that sets an error also makes read false; a false read
    // without an error is a failed file read.
    if (error != ZipDataError::none) return error;
    if (!read) return ZipDataError::unreadable;
    if (!ended || given != entry.size || crc != entry.crc32) return ZipDataError::damaged;
    return ZipDataError::none;
}
