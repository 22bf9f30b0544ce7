#!/usr/bin/env python3
"""Checks the archive ZVZipLog left on a sample machine's Desktop.

check_archive.py <prefix> <user> <yymmdd of today> <yymmdd of 90 days before> [--benchmark]

Reads the zip with Python's own zipfile (not the archiver that wrote it) and
compares every entry name, and every copied file's bytes, with the product's
files; the history exports are checked for their form.
"""
import datetime
import os
import re
import shutil
import subprocess
import sys
import zipfile

prefix, user, today, window = sys.argv[1:5]
with_benchmark = "--benchmark" in sys.argv[5:]
c = os.path.join(prefix, "drive_c")
desktop = os.path.join(c, "users", user, "Desktop")
server = os.path.join(c, "Zelvo", "Servidor")
client = os.path.join(c, "Zelvo", "Cliente")
tubrix = os.path.join(c, "Welmar", "Tubrix", "log")
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


day = datetime.date(2000 + int(today[:2]), int(today[2:4]), int(today[4:]))
days = [day - datetime.timedelta(days=n) for n in range(7)]
expected = {}  # entry name -> source file (None: a folder or generated file)
for d in days:
    yymmdd = d.strftime("%y%m%d")
    expected["log_ZVSERV_12/Log/ZVServ_%s.log" % yymmdd] = os.path.join(server, "Log", "ZVServ_%s.log" % yymmdd)
    expected["log_ZVSERV_12/Log/Trace_%s_1.txt" % yymmdd] = os.path.join(server, "Log", "Trace_%s_1.txt" % yymmdd)
    expected["log_ZVCli_777/Log/%s.F00" % d.strftime("%Y%m%d")] = os.path.join(client, "Log", "%s.F00" % d.strftime("%Y%m%d"))
    expected["log_ZVCli_777/Log/ZVCli_%s.log" % yymmdd] = os.path.join(client, "Log", "ZVCli_%s.log" % yymmdd)
expected["log_ZVSERV_12/Log/PPfnc_servidor.log"] = os.path.join(server, "Log", "PPfnc_servidor.log")
expected["log_ZVCli_777/Log/PPfnc_cliente.log"] = os.path.join(client, "Log", "PPfnc_cliente.log")
expected["log_ZVCli_777/Log/Resultado_Benchmark_160818.txt"] = os.path.join(client, "Log", "Resultado_Benchmark_160818.txt")
for t in ("00", "01", "02", "07", "50"):
    expected["log_ZVSERV_12/Data/term_%s.hst" % t] = os.path.join(server, "Data", "term_%s.hst" % t)
expected["log_ZVCli_777/Data/term_10.hst"] = os.path.join(client, "Data", "term_10.hst")
for name in ("Tubrix.log", "Tubrix.log.1", "Tubrix.log.2"):
    expected["log_ZVSERV_12/Log_Tubrix/" + name] = os.path.join(tubrix, name)
exports = ["log_ZVSERV_12/term%s_ZV_%s_%s.txt" % (t, window, today) for t in ("00", "01", "02", "07")]
for name in exports:
    expected[name] = None
for folder in ("log_ZVSERV_12/", "log_ZVSERV_12/Log/", "log_ZVSERV_12/Data/", "log_ZVSERV_12/Log_Tubrix/",
               "log_ZVCli_777/", "log_ZVCli_777/Log/", "log_ZVCli_777/Data/"):
    expected[folder] = None
result = "Resultado_Benchmark_%s.txt" % today
if with_benchmark:
    expected[result] = None
manifest = "ZVZipLog_Manifesto.txt"
expected[manifest] = None

archive = os.path.join(desktop, "log_ZVSERV_12_log_ZVCli_777.zip")
check(sorted(os.listdir(desktop)) == ["log_ZVSERV_12_log_ZVCli_777.zip"],
      "the archive alone is left on the Desktop: %s" % sorted(os.listdir(desktop)))
with zipfile.ZipFile(archive) as z:
    check(z.testzip() is None, "archive CRCs")
    # A standard zip whatever level the packer asks for: Deflate, or stored
    # where Deflate would not make an entry smaller.
    methods = set(i.compress_type for i in z.infolist())
    check(methods <= {zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED} and zipfile.ZIP_DEFLATED in methods,
          "Deflate and stored entries only: %s" % sorted(methods))
    names = set(n.replace("\\", "/") for n in z.namelist())
    missing = sorted(set(expected) - names)
    extra = sorted(names - set(expected))
    check(not missing, "entries missing: %s" % missing)
    check(not extra, "unexpected entries: %s" % extra)
    for name, source in sorted(expected.items()):
        if source is None or name not in names:
            continue
        with open(source, "rb") as f:
            check(z.read(name) == f.read(), "bytes of " + name)
    for name in exports:
        if name in names:
            data = z.read(name)
            check(data.startswith(b"data/hora\tstatus simpl.\tstatus\t"), "export header of " + name)
            check(b"opera\xe7\xe3o\t" in data.split(b"\r\n")[0], "Windows-1252 labels in " + name)
            lines = data.split(b"\r\n")
            check(lines[-1] == b"" and all(line.endswith(b"\t") for line in lines[:-1]),
                  "every line ends in TAB CR LF in " + name)
            check(all(line.count(b"\t") >= 41 for line in lines[:-1]), "41 fields a line in " + name)
    if manifest in names:
        # The manifest names every file the archive holds besides itself, no more.
        text = z.read(manifest)
        check(text.endswith(b"\r\n") and b"\n" not in text.replace(b"\r\n", b""), "manifest CR LF lines")
        rows = [line.split(b"\t") for line in text.split(b"\r\n")[:-1]]
        check(rows and rows[0] == b"tipo\tentrada\ttamanho\tdata\torigem\tdetalhe\terro".split(b"\t"),
              "manifest header")
        check(all(len(row) == 7 for row in rows), "manifest: seven columns a line")
        listed = set(row[1].decode("cp1252") for row in rows[1:] if row[0] in (b"arquivo", b"exportacao"))
        files = set(n for n in names if not n.endswith("/")) - {manifest}
        check(listed == files, "manifest entries match the archive: only listed %s, only archived %s"
              % (sorted(listed - files), sorted(files - listed)))
        # Each file's size and CRC-32 as the copy was written are the archive entry's own.
        for row in rows[1:]:
            if row[0] != b"arquivo" or row[1].decode("cp1252") not in names:
                continue
            name, info = row[1].decode("cp1252"), z.getinfo(row[1].decode("cp1252"))
            check(info.file_size == int(row[2]), "manifest size of %s: %s, archived %d"
                  % (name, row[2].decode(), info.file_size))
            check(row[5] == b"crc32=%08X" % info.CRC, "manifest CRC of %s: %s, archived crc32=%08X"
                  % (name, row[5].decode("cp1252"), info.CRC))
        kinds = set(row[0] for row in rows[1:])
        check({b"execucao", b"componente", b"compactador", b"exportacao", b"rede"} <= kinds,
              "manifest record kinds")
        # One run adds everything, the manifest with it (a second run, which
        # replaces the manifest after a warning, cannot name itself), with the
        # packer's switches, its fastest Deflate level among them.
        adds = [row[1] for row in rows[1:] if row[0] == b"compactador" and row[1].startswith(b"7za a ")]
        check(len(adds) == 1 and adds[0].startswith(b"7za a -bsp1 -ssw -spd -mx1 -- ")
              and adds[0].endswith(manifest.encode("cp1252")),
              "manifest archiver runs: %r" % adds)
        facts = dict((row[1], row[5]) for row in rows[1:] if row[0] == b"execucao")
        check(re.fullmatch(rb"\d+\.\d+\.\d+", facts.get(b"versao do kit", b"")) is not None,
              "manifest kit version: %r" % facts.get(b"versao do kit"))
        check(facts.get(b"versao") == b"ZVZipLog 18/Nov/2016", "manifest program version")
        # Every build here runs on Wine; a Windows build under Wine may not know the prefix.
        check(re.fullmatch(rb"Wine \d[^,]*(, prefixo .+)?", facts.get(b"sistema", b"")) is not None,
              "manifest system: %r" % facts.get(b"sistema"))
        networks = [(row[1], row[5]) for row in rows[1:] if row[0] == b"rede"]
        check(all(n.isdigit() and 0 <= int(n) < 80 and name for n, name in networks)
              and len(set(n for n, _ in networks)) == len(networks), "manifest networks: %r" % networks)
    if with_benchmark and result in names:
        text = z.read(result)
        check(b"RESULTADO FINAL:" in text and b"Criptografia     NOTA: " in text, "benchmark result content")

if shutil.which("unzip"):
    tested = subprocess.run(["unzip", "-tq", archive], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    check(tested.returncode == 0, "unzip -t: %s" % tested.stdout.decode(errors="replace"))

print("%d failed" % len(failures))
sys.exit(1 if failures else 0)
