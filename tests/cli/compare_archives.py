#!/usr/bin/env python3
"""compare_archives.py <linux build's archive> <Windows build's archive>

The two builds packed the same sample machine: the archives must hold the same
entry names and the same bytes in every file but the benchmark's result,
which measures each run anew, and the manifest, which names its own run
(time, computer, paths as each system gives them): of the manifest, the files
it lists with their sizes must agree. Exit 77 (skipped) when an archive is missing.
"""
import os
import sys
import zipfile

linux, windows = sys.argv[1:3]
for path in (linux, windows):
    if not os.path.exists(path):
        print("no archive at %s: run the whole-program test of that build first" % path)
        sys.exit(77)
a, b = zipfile.ZipFile(linux), zipfile.ZipFile(windows)
names_a = {n.replace("\\", "/"): n for n in a.namelist()}
names_b = {n.replace("\\", "/"): n for n in b.namelist()}
failures = 0
for name in sorted(set(names_a) ^ set(names_b)):
    print("only in the %s archive: %s" % ("Linux" if name in names_a else "Windows", name))
    failures += 1
MANIFEST = "ZVZipLog_Manifesto.txt"


def listed(archive, name):
    """The manifest's files and exports with their sizes and CRCs, the benchmark result aside,
    and the networks: the run rows (the system among them) differ by build."""
    rows = [line.split("\t") for line in archive.read(name).decode("cp1252").split("\r\n")]
    return sorted((row[0], row[1], row[2], row[5] if row[0] == "arquivo" else "") for row in rows
                  if row[0] in ("arquivo", "exportacao", "rede") and not row[1].startswith("Resultado_Benchmark_"))


compared = 0
for name in sorted(set(names_a) & set(names_b)):
    if name == MANIFEST:
        compared += 1
        if listed(a, names_a[name]) != listed(b, names_b[name]):
            print("the manifests list different files")
            failures += 1
        continue
    if name.endswith("/") or name.startswith("Resultado_Benchmark_"):
        continue
    compared += 1
    if a.read(names_a[name]) != b.read(names_b[name]):
        print("different bytes: %s" % name)
        failures += 1
print("%d entries, %d files compared, %d differences" % (len(names_a), compared, failures))
sys.exit(1 if failures else 0)
