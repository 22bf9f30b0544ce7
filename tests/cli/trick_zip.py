#!/usr/bin/env python3
"""Writes a small bundle that plays one trick of the zip format on a reader.

trick_zip.py <trick> <zip>       writes the zip
trick_zip.py --list              the tricks, one a line

Every bundle holds two logs and a manifest that names each entry with its size
and CRC-32, so that only the trick itself can fail a check: "whole" plays none.
The zip is written byte by byte (Python's zipfile refuses what these tricks
need).
"""
import struct
import sys
import zlib

MANIFEST = "ZVZipLog_Manifesto.txt"
HEADER = "tipo\tentrada\ttamanho\tdata\torigem\tdetalhe\terro"
PAN = "4532019473528015"  # a Visa test number: valid prefix, length and Luhn digit
LOG = b"10:00:01 TEF venda aprovada NSU 000123 valor 10,00\r\n" * 20


class Entry:
    def __init__(self, name, data=LOG, method=8, **other):
        self.name = name.encode("utf-8") if isinstance(name, str) else name
        self.data, self.method = data, method
        self.flags = 0x0800 if any(b > 0x7F for b in self.name) else 0
        self.made, self.external, self.comment = 20, 0, b""
        self.central_extra, self.local_extra = b"", b""
        self.local_name = None  # the local header's name when it lies
        self.local_method = self.local_crc = self.local_size = None
        self.in_manifest = True
        self.__dict__.update(other)

    def packed(self):
        if self.method == 8:
            squeeze = zlib.compressobj(6, zlib.DEFLATED, -15)
            return squeeze.compress(self.data) + squeeze.flush()
        return self.data  # stored, or bytes a method the kit never writes would hold


def manifest_for(entries, extra_rows=()):
    rows = [HEADER]
    for e in entries:
        if not e.in_manifest or e.name.endswith(b"/"):
            continue
        rows.append("arquivo\t%s\t%d\t19/12/2026 10:00:00\tC:\\Zelvo\\%s\tcrc32=%08X\t" %
                    (e.name.decode("utf-8", "replace"), len(e.data), "x.log",
                     zlib.crc32(e.data)))
    rows.extend(extra_rows)
    return Entry(MANIFEST, ("\r\n".join(rows) + "\r\n").encode("cp1252"))


def write(path, entries, prefix=b"", gap=b"", comment=b"", rows=None, offsets=None):
    """rows: the directory's entries when they differ from the local ones
    (pairs of an entry and the index of the local header its row points at)."""
    blob = bytearray(prefix)
    places = []
    for e in entries:
        data = e.packed()
        crc = zlib.crc32(e.data)
        name = e.local_name if e.local_name is not None else e.name
        places.append((len(blob), data, crc))
        blob += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, e.flags,
                            e.method if e.local_method is None else e.local_method, 0, 0x5021,
                            crc if e.local_crc is None else e.local_crc, len(data),
                            len(e.data) if e.local_size is None else e.local_size, len(name),
                            len(e.local_extra))
        blob += name + e.local_extra + data + gap
    directory_at = len(blob)
    for e, local in rows or [(e, i) for i, e in enumerate(entries)]:
        offset, data, crc = places[local]
        blob += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, e.made, 20, e.flags, e.method, 0,
                            0x5021, crc, len(data), len(e.data), len(e.name),
                            len(e.central_extra), len(e.comment), 0, 0, e.external, offset)
        blob += e.name + e.central_extra + e.comment
    count = len(rows) if rows else len(entries)
    blob += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, min(count, 0xFFFF), min(count, 0xFFFF),
                        len(blob) - directory_at, directory_at, len(comment)) + comment
    open(path, "wb").write(blob)


def bundle(path, extra, **layout):
    """The two logs, the extra entries, and a manifest naming them all."""
    entries = [Entry("log_ZVSERV_1/Log/a.log"), Entry("log_ZVSERV_1/Log/b.log")] + extra
    write(path, entries + [manifest_for(entries, layout.pop("manifest_rows", ()))], **layout)


def unicode_path(name, shown):
    """The Info-ZIP Unicode path extra field: its version, the CRC-32 of the name it stands for."""
    field = struct.pack("<BI", 1, zlib.crc32(name.encode())) + shown.encode("utf-8")
    return struct.pack("<HH", 0x7075, len(field)) + field


def overlapping(path):
    entries = [Entry("log_ZVSERV_1/Log/a.log"), Entry("log_ZVSERV_1/Log/b.log")]
    entries.append(manifest_for(entries))
    write(path, entries, rows=[(entries[0], 0), (entries[1], 0), (entries[2], 2)])


def bomb(path, rows=65535):
    """Every row points at one deflated megabyte: each byte of it many times over."""
    data = b"\0" * (1 << 20)
    first = Entry("bomba/00000.log", data)
    write(path, [first], rows=[(Entry("bomba/%05d.log" % i, data), 0) for i in range(rows)])


def big_directory(path):
    """A directory of 68 MB, as many rows with names of 65,000 characters."""
    long_name = "d/" + "x" * 64990
    first = Entry(long_name + "0000", b"x")
    write(path, [first], rows=[(Entry("%s%04d" % (long_name, i), b"x"), 0) for i in range(1100)])


def symlink(path):
    bundle(path, [Entry("log_ZVSERV_1/Log/atalho.log", b"/etc/passwd", method=0, made=0x031E,
                        external=0o120777 << 16)])


def device(path):
    bundle(path, [Entry("log_ZVSERV_1/Log/fifo.log", b"", method=0, made=0x031E,
                        external=0o010644 << 16)])


def slow(path, megabytes=200):
    """A history file, then a log long enough to be read for some seconds."""
    lines = b"".join(b"%015d %015d\r\n" % (i, i * 7) for i in range(megabytes * 1024 * 1024 // 34))
    bundle(path, [Entry("log_ZVSERV_1/Data/term_01.hst", b"\0" * 4096),
                  Entry("log_ZVSERV_1/Log/longo.log", lines)])


TRICKS = {
    "slow": slow,
    "whole": lambda p: bundle(p, []),
    "overlap": overlapping,
    "bomb": bomb,
    "big-directory": big_directory,
    "local-name": lambda p: bundle(p, [Entry("log_ZVSERV_1/Log/c.log", local_name=b"../c.log")]),
    "local-size": lambda p: bundle(p, [Entry("log_ZVSERV_1/Log/c.log", local_size=7)]),
    "local-crc": lambda p: bundle(p, [Entry("log_ZVSERV_1/Log/c.log", local_crc=0x12345678)]),
    "local-method": lambda p: bundle(p, [Entry("log_ZVSERV_1/Log/c.log", local_method=0)]),
    "prefix": lambda p: bundle(p, [], prefix=b"MZ" + b"\x90" * 510),
    "gap": lambda p: bundle(p, [], gap=b"\0" * 64),
    "lzma": lambda p: bundle(p, [Entry("log_ZVSERV_1/Log/c.log", method=14)]),
    "bzip2": lambda p: bundle(p, [Entry("log_ZVSERV_1/Log/c.log", method=12)]),
    "ppmd": lambda p: bundle(p, [Entry("log_ZVSERV_1/Log/c.log", method=98)]),
    "deflate64": lambda p: bundle(p, [Entry("log_ZVSERV_1/Log/c.log", method=9)]),
    "aes": lambda p: bundle(p, [Entry("log_ZVSERV_1/Log/c.log", method=99, flags=1)]),
    "encrypted": lambda p: bundle(p, [Entry("log_ZVSERV_1/Log/c.log", flags=1)]),
    "symlink": symlink,
    "device": device,
    "folder-with-data": lambda p: bundle(p, [Entry("log_ZVSERV_1/pasta/", b"dados")]),
    "nested": lambda p: bundle(p, [Entry("log_ZVSERV_1/Log/antigo.zip", b"PK\3\4" + LOG),
                                   Entry("log_ZVSERV_1/Log/antigo.log.gz", b"\x1f\x8b" + LOG)]),
    "double-slash": lambda p: bundle(p, [Entry("log_ZVSERV_1//Log/c.log")]),
    "pan-name": lambda p: bundle(p, [Entry("log_ZVSERV_1/Log/cartao_%s.log" % PAN)]),
    "pan-local-name": lambda p: bundle(p, [Entry("log_ZVSERV_1/Log/c.log",
                                                 local_name=("log_ZVSERV_1/Log/%s.log" % PAN).encode())]),
    "pan-unicode-path": lambda p: bundle(p, [Entry("log_ZVSERV_1/Log/c.log", central_extra=unicode_path(
        "log_ZVSERV_1/Log/c.log", "log_ZVSERV_1/Log/%s.log" % PAN))]),
    "pan-zip-comment": lambda p: bundle(p, [], comment=("cartao %s" % PAN).encode()),
    "pan-entry-comment": lambda p: bundle(p, [Entry("log_ZVSERV_1/Log/c.log",
                                                    comment=("cartao %s" % PAN).encode())]),
    "pan-manifest-cell": lambda p: bundle(p, [], manifest_rows=[
        "omitido\tC:\\Zelvo\\Log\\%s.log\t\t\t\tsem acesso\t" % PAN]),
}
# Names a Windows desk cannot unpack as written, one trick each.
WINDOWS_NAMES = {
    "name-device": "log_ZVSERV_1/Log/CON", "name-device-extension": "log_ZVSERV_1/aux.txt",
    "name-device-two-dots": "log_ZVSERV_1/Log/nul.tar.gz", "name-device-folder": "COM1/a.log",
    "name-device-blank": "log_ZVSERV_1/LPT9 .log", "name-stream": "log_ZVSERV_1/a.txt:oculto",
    "name-trailing-dot": "log_ZVSERV_1/Log/c.", "name-trailing-blank": "log_ZVSERV_1/Log /c.log",
    "name-reserved-star": "log_ZVSERV_1/c*.log", "name-reserved-pipe": "log_ZVSERV_1/c|d.log",
    "name-reserved-quote": 'log_ZVSERV_1/"c".log', "name-control": "log_ZVSERV_1/c\x01.log",
    "name-backslash": "log_ZVSERV_1\\Log\\c.log",
    "name-component-256": "log_ZVSERV_1/" + "c" * 252 + ".log",
    "name-path-260": "log_ZVSERV_1/" + "/".join(["c" * 60] * 4) + "/c.log",
}
for trick, name in WINDOWS_NAMES.items():
    TRICKS[trick] = lambda p, n=name: bundle(p, [Entry(n)])
TRICKS["name-case"] = lambda p: bundle(p, [Entry("log_ZVSERV_1/Log/A.LOG")])
TRICKS["name-case-accent"] = lambda p: bundle(p, [Entry("log_ZVSERV_1/Log/ção.log"),
                                                  Entry("log_ZVSERV_1/Log/ÇÃO.log")])
def oem_name(path):
    """No trick: a name as 7-Zip on Windows stores it (the OEM code page) with
    the Unicode path field that agrees with it."""
    name = "log_ZVSERV_1/Log/Relat\u00f3rio.log"
    oem = name.encode("cp850")
    field = struct.pack("<BI", 1, zlib.crc32(oem)) + name.encode("utf-8")
    extra = struct.pack("<HH", 0x7075, len(field)) + field
    write(path, [Entry("log_ZVSERV_1/Log/a.log"), Entry(oem, central_extra=extra, local_extra=extra)])


TRICKS["oem-name"] = oem_name
TRICKS["name-file-and-folder"] = lambda p: bundle(p, [Entry("log_ZVSERV_1/Log/a.log/x.log")])

if __name__ == "__main__":
    if sys.argv[1:] == ["--list"]:
        print("\n".join(TRICKS))
    elif len(sys.argv) == 3 and sys.argv[1] in TRICKS:
        TRICKS[sys.argv[1]](sys.argv[2])
    else:
        sys.exit(__doc__)
