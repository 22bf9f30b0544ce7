#!/usr/bin/env python3
"""Checks that Windows XP SP3 can load the kit's programs, and that ours say what they are.

check_programs.py <allowed imports> <version> <our program.exe>... [--others <program.exe>...]

Every program, ours and the others the kit carries, may import only the
functions on the committed list, and its PE subsystem version must be at most
5.01: XP refuses to start a program that asks for a newer system. Wine exports
every newer function, so no run under Wine shows this; only the import table does.
Our programs also carry a version resource of the given version and an
application manifest that XP accepts.
"""
import re
import struct
import sys

XP_SUBSYSTEM = (5, 1)
SUPPORTED_OS = {  # supportedOS Ids, Vista to Windows 10/11
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "10/11",
}
failures = []


def fail(program, what):
    failures.append(program)
    print("FAILED: %s: %s" % (program, what))


class Image:
    """The parts of a PE file read here: headers, sections, data directories."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        if self.data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        sections, optional_size = struct.unpack_from("<H12xH", self.data, pe + 6)
        optional = pe + 24
        self.pe32plus = struct.unpack_from("<H", self.data, optional)[0] == 0x20B
        self.subsystem_version = struct.unpack_from("<HH", self.data, optional + 48)
        directories = optional + (112 if self.pe32plus else 96)
        self.directories = [struct.unpack_from("<II", self.data, directories + 8 * i) for i in range(16)]
        table = optional + optional_size
        self.sections = [struct.unpack_from("<8xIIII", self.data, table + 40 * i) for i in range(sections)]

    def offset(self, rva):
        for size, address, raw_size, raw in self.sections:
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise ValueError("address %#x lies in no section" % rva)

    def text(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def imports(self):
        """(DLL, function) of every import; a function imported by number is '#n'."""
        result = []
        rva = self.directories[1][0]
        while rva:
            lookup, _, _, name, thunks = struct.unpack_from("<IIIII", self.data, self.offset(rva))
            if name == 0:
                break
            dll = self.text(name)
            width, by_number = (8, 1 << 63) if self.pe32plus else (4, 1 << 31)
            entry = self.offset(lookup or thunks)
            while True:
                value = int.from_bytes(self.data[entry:entry + width], "little")
                if value == 0:
                    break
                result.append((dll, "#%d" % (value & 0xFFFF) if value & by_number else self.text(value + 2)))
                entry += width
            rva += 20
        return result

    def resource(self, kind):
        """The bytes of the first resource of a numbered type, or None."""
        base = self.directories[2][0]
        if not base:
            return None
        start = self.offset(base)

        def entries(directory):
            named, numbered = struct.unpack_from("<12xHH", self.data, start + directory)
            for i in range(named + numbered):
                yield struct.unpack_from("<II", self.data, start + directory + 16 + 8 * i)

        found = [offset for ident, offset in entries(0) if ident == kind]
        if not found:
            return None
        node = found[0]
        while node & 0x80000000:  # name, then language
            node = next(entries(node & 0x7FFFFFFF))[1]
        rva, size = struct.unpack_from("<II", self.data, start + node)
        return self.data[self.offset(rva):self.offset(rva) + size]


def version_value(block, key):
    """A StringFileInfo value: it starts at the 32-bit boundary after its key."""
    marker = (key + "\0").encode("utf-16le")
    at = block.find(marker)
    if at < 0:
        return None
    value = (at + len(marker) + 3) & ~3
    end = value
    while block[end:end + 2] != b"\0\0":
        end += 2
    return block[value:end].decode("utf-16le")


def check_resources(program, image, version):
    name = program.replace("\\", "/").rsplit("/", 1)[-1]
    block = image.resource(16)  # RT_VERSION
    if block is None:
        fail(program, "no version resource")
    else:
        fixed = block.find(struct.pack("<I", 0xFEEF04BD))
        ms, ls = struct.unpack_from("<II", block, fixed + 8)
        parts = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
        expected = tuple(int(p) for p in (version + ".0.0.0").split(".")[:4])
        if parts != expected:
            fail(program, "file version %s, not %s" % (parts, expected))
        for key, wanted in (("FileVersion", version), ("ProductVersion", version),
                            ("OriginalFilename", name), ("ProductName", None),
                            ("FileDescription", None), ("LegalCopyright", None)):
            value = version_value(block, key)
            if not value or (wanted and value != wanted):
                fail(program, "%s is %r" % (key, value))
        description = version_value(block, "FileDescription") or ""
        try:
            description.encode("cp1252")
        except UnicodeEncodeError:
            fail(program, "FileDescription is not Windows-1252: %r" % description)
        if b"0\x004\x001\x006\x000\x004\x00E\x004\x00" not in block:
            fail(program, "strings not in the Portuguese (Brazil), Windows-1252 block 041604E4")
    manifest = image.resource(24)  # RT_MANIFEST
    if manifest is None:
        fail(program, "no application manifest")
        return
    text = re.sub(r"<!--.*?-->", "", manifest.decode("utf-8"), flags=re.S).lower()
    if 'level="asinvoker"' not in text:
        fail(program, "the manifest does not ask for asInvoker")
    for ident, windows in SUPPORTED_OS.items():
        if ident not in text:
            fail(program, "the manifest does not name Windows %s" % windows)
    # XP's loader rejects settings it does not know and trustInfo outside asm.v2.
    if "windowssettings" in text or "dpiaware" in text:
        fail(program, "the manifest has settings XP rejects")
    if "urn:schemas-microsoft-com:asm.v3" in text:
        fail(program, "trustInfo in the asm.v3 namespace, which XP rejects")


def read_allowed(path):
    allowed = {}
    with open(path, encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split()
            if len(fields) < 3 or fields[2] not in ("XP", "2000"):
                raise SystemExit("%s:%d: want '<DLL> <function> <XP or 2000> [note]'" % (path, number))
            allowed[(fields[0].lower(), fields[1])] = fields[2]
    return allowed


def main():
    allowed_list, version = sys.argv[1:3]
    ours, others = sys.argv[3:], []
    if "--others" in ours:
        at = ours.index("--others")
        ours, others = ours[:at], ours[at + 1:]
    allowed = read_allowed(allowed_list)
    for program in ours + others:
        image = Image(program)
        if image.subsystem_version > XP_SUBSYSTEM:
            fail(program, "subsystem version %d.%02d is newer than XP's 5.01" % image.subsystem_version)
        if image.directories[13][0]:
            fail(program, "delay-loaded imports, which this check does not read")
        imports = image.imports()
        for dll, function in imports:
            if (dll.lower(), function) not in allowed:
                fail(program, "imports %s from %s, which is not on the list of XP functions (%s)"
                      % (function, dll, allowed_list))
        if program in ours:
            check_resources(program, image, version)
        print("%s: %d imports, subsystem %d.%02d" % (program, len(imports), *image.subsystem_version))
    if failures:
        print("%d problems" % len(failures))
        return 1
    print("every program loads on Windows XP SP3")
    return 0


if __name__ == "__main__":
    sys.exit(main())
