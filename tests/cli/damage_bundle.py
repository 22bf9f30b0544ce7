#!/usr/bin/env python3
"""Damages a copy of a bundle the way the reader's tests need, in place.

damage_bundle.py <zip> flip <entry>
    changes one byte in the middle of the entry's compressed data
damage_bundle.py <zip> replace <entry> <file>
    the entry's data becomes the file's; the manifest's row of the entry is
    set to the new size and CRC, so that the manifest still agrees
damage_bundle.py <zip> add <name> <file>
    a new entry of any name (".." and drive names included), listed in the
    manifest with its size and CRC
damage_bundle.py <zip> bomb <entry>
    the entry becomes a deflate stream of 1 GiB of zeros (about 1 MB) whose
    headers claim 100 GiB (zip64); the manifest claims the same size
damage_bundle.py <zip> row-number <kind> <entry> <delta>
    adds delta to the size or count column of the manifest's row
damage_bundle.py <zip> row-cut <kind> <entry>
    the row loses its last column
damage_bundle.py <zip> row-byte <kind> <entry> <hex byte>
    the row's detail column gains the byte
damage_bundle.py <zip> drop-header
    the manifest loses its header line

The zip is read and written here byte by byte (Python's zipfile would refuse
the names and sizes these damages need); every other entry keeps its
compressed bytes. Each damage is read back before the script ends, and any
surprise is a failure (status 1), so that a test never checks a bundle that
was not damaged as it says.
"""
import struct
import sys
import zlib

MANIFEST = "ZVZipLog_Manifesto.txt"
ZIP64_LIMIT = 0xFFFFFFFF


class Entry:
    def __init__(self, name, method, crc, size, data, time, date, external, made=20):
        self.name, self.method, self.crc, self.size = name, method, crc, size
        self.data, self.time, self.date, self.external = data, time, date, external
        self.made = made  # version made by: its high byte says how to read external


def fail(why):
    print("damage_bundle.py: " + why)
    sys.exit(1)


def read_zip(path):
    """The entries in the central directory's order, each with its raw data."""
    blob = open(path, "rb").read()
    end = blob.rfind(b"PK\x05\x06")
    if end < 0:
        fail("no end of central directory in " + path)
    count, _, start = struct.unpack_from("<HII", blob, end + 10)
    entries, at = [], start
    for _ in range(count):
        if blob[at:at + 4] != b"PK\x01\x02":
            fail("central directory damaged at %d" % at)
        made, = struct.unpack_from("<H", blob, at + 4)
        (method, time, date, crc, packed, size, name_len, extra_len, comment_len, external,
         local) = struct.unpack_from("<HHHIIIHHH4xII", blob, at + 10)
        name = blob[at + 46:at + 46 + name_len].decode("cp437")
        size, packed, local = zip64_fields(blob[at + 46 + name_len:at + 46 + name_len + extra_len],
                                           size, packed, local)
        name_len_local, extra_len_local = struct.unpack_from("<HH", blob, local + 26)
        data_at = local + 30 + name_len_local + extra_len_local
        entries.append(Entry(name, method, crc, size, blob[data_at:data_at + packed], time, date,
                             external, made))
        at += 46 + name_len + extra_len + comment_len
    return entries


def zip64_fields(extra, size, packed, local):
    """The sizes and offset a zip64 extra field gives for those set to 0xFFFFFFFF."""
    at = 0
    while at + 4 <= len(extra):
        tag, length = struct.unpack_from("<HH", extra, at)
        if tag == 1:
            values, field = [], at + 4
            for value in (size, packed, local):
                if value == ZIP64_LIMIT:
                    value, = struct.unpack_from("<Q", extra, field)
                    field += 8
                values.append(value)
            return values
        at += 4 + length
    return size, packed, local


def write_zip(path, entries):
    out, central = bytearray(), bytearray()
    for e in entries:
        name = e.name.encode("cp437")
        big = e.size >= ZIP64_LIMIT
        version = 45 if big else 20
        packed = len(e.data)
        local_sizes = (ZIP64_LIMIT, ZIP64_LIMIT) if big else (packed, e.size)
        extra = struct.pack("<HHQQ", 1, 16, e.size, packed) if big else b""
        offset = len(out)
        out += struct.pack("<4sHHHHHIIIHH", b"PK\x03\x04", version, 0, e.method, e.time, e.date,
                           e.crc, local_sizes[0], local_sizes[1], len(name), len(extra))
        out += name + extra + e.data
        central += struct.pack("<4sHHHHHHIIIHHHHHII", b"PK\x01\x02", e.made, version, 0, e.method,
                               e.time, e.date, e.crc, local_sizes[0], local_sizes[1], len(name),
                               len(extra), 0, 0, 0, e.external, offset)
        central += name + extra
    start = len(out)
    out += central
    out += struct.pack("<4sHHHHIIH", b"PK\x05\x06", 0, 0, len(entries), len(entries), len(central),
                       start, 0)
    open(path, "wb").write(out)


def deflated(data):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    return packer.compress(data) + packer.flush()


def inflated(e):
    return e.data if e.method == 0 else zlib.decompress(e.data, -15)


def find(entries, name):
    for e in entries:
        if e.name == name:
            return e
    fail("no entry %s" % name)


def manifest_rows(entries):
    return inflated(find(entries, MANIFEST)).split(b"\r\n")


def set_manifest(entries, rows):
    text = b"\r\n".join(rows)
    e = find(entries, MANIFEST)
    e.data, e.size, e.crc, e.method = deflated(text), len(text), zlib.crc32(text), 8


def row_index(rows, kind, entry):
    prefix = ("%s\t%s\t" % (kind, entry)).encode("cp1252")
    for i, row in enumerate(rows):
        if row.startswith(prefix):
            return i
    fail("no %s row for %s in the manifest" % (kind, entry))


def file_row(name, size, crc):
    return ("arquivo\t%s\t%d\t18/11/2016 12:00:00\tC:\\Zelvo\\Servidor\\Log\\x.log\tcrc32=%08X\t"
            % (name, size, crc)).encode("cp1252")


def set_file_row(entries, name, size, crc):
    """The entry's row gets the size and CRC; its time and source stay."""
    rows = manifest_rows(entries)
    i = row_index(rows, "arquivo", name)
    columns = rows[i].split(b"\t")
    columns[2], columns[5] = str(size).encode(), ("crc32=%08X" % crc).encode()
    rows[i] = b"\t".join(columns)
    set_manifest(entries, rows)


def flip(path, name):
    entries = read_zip(path)
    e = find(entries, name)
    if e.method != 8 or len(e.data) < 8:
        fail("%s holds no deflate stream to damage" % name)
    data = bytearray(e.data)
    data[len(data) // 2] ^= 0x5A
    e.data = bytes(data)
    write_zip(path, entries)
    e = find(read_zip(path), name)
    try:
        changed = zlib.crc32(inflated(e)) != e.crc
    except zlib.error:
        changed = True
    if not changed:
        fail("the flipped byte left %s's data whole" % name)


def replace(path, name, source):
    data = open(source, "rb").read()
    entries = read_zip(path)
    e = find(entries, name)
    e.data, e.size, e.crc, e.method = deflated(data), len(data), zlib.crc32(data), 8
    set_file_row(entries, name, len(data), e.crc)
    write_zip(path, entries)
    if inflated(find(read_zip(path), name)) != data:
        fail("%s does not read back as %s" % (name, source))


def add(path, name, source):
    data = open(source, "rb").read()
    entries = read_zip(path)
    entries.append(Entry(name, 8, zlib.crc32(data), len(data), deflated(data), 0x6000, 0x4972, 0))
    rows = manifest_rows(entries)
    rows.insert(len(rows) - 1, file_row(name, len(data), zlib.crc32(data)))
    set_manifest(entries, rows)
    write_zip(path, entries)
    if inflated(find(read_zip(path), name)) != data:
        fail("%s does not read back" % name)


def bomb(path, name):
    claimed = 100 << 30
    zeros = bytes(1 << 20)
    packer, crc, stream = zlib.compressobj(9, zlib.DEFLATED, -15), 0, []
    for _ in range(1024):
        stream.append(packer.compress(zeros))
        crc = zlib.crc32(zeros, crc)
    stream.append(packer.flush())
    entries = read_zip(path)
    e = find(entries, name)
    e.data, e.size, e.crc, e.method = b"".join(stream), claimed, crc, 8
    set_file_row(entries, name, claimed, crc)
    write_zip(path, entries)
    e = find(read_zip(path), name)
    if e.size != claimed or len(e.data) > (2 << 20):
        fail("the bomb does not claim 100 GiB in a small stream")


def edit_row(path, kind, entry, edit):
    entries = read_zip(path)
    rows = manifest_rows(entries)
    i = row_index(rows, kind, entry)
    rows[i] = edit(rows[i].split(b"\t"))
    set_manifest(entries, rows)
    write_zip(path, entries)


def main():
    path, what, args = sys.argv[1], sys.argv[2], sys.argv[3:]
    if what == "flip":
        flip(path, args[0])
    elif what == "replace":
        replace(path, args[0], args[1])
    elif what == "add":
        add(path, args[0], args[1])
    elif what == "bomb":
        bomb(path, args[0])
    elif what == "row-number":
        delta = int(args[2])
        edit_row(path, args[0], args[1],
                 lambda c: b"\t".join(c[:2] + [str(int(c[2]) + delta).encode()] + c[3:]))
    elif what == "row-cut":
        edit_row(path, args[0], args[1], lambda c: b"\t".join(c[:-1]))
    elif what == "row-byte":
        byte = bytes([int(args[2], 16)])
        edit_row(path, args[0], args[1], lambda c: b"\t".join(c[:5] + [c[5] + byte] + c[6:]))
    elif what == "drop-header":
        entries = read_zip(path)
        rows = manifest_rows(entries)
        if not rows[0].startswith(b"tipo\t"):
            fail("the manifest has no header to drop")
        set_manifest(entries, rows[1:])
        write_zip(path, entries)
    else:
        fail("unknown damage " + what)


main()
