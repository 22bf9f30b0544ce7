#!/usr/bin/env bash
# The main job on the built-in sample machine: builds the programs, makes a
# fresh sample machine (a Wine prefix folder with the Zelvo server, client and
# Tubrix tunnel), runs "ZVZipLog 7" on it from a folder that holds BenchMark,
# lists the archive it leaves on the machine's Desktop and prints the archive's
# manifest, then checks it as the support desk does (ZVLeitor verificar).
# Run tools/install-deps.sh first on a fresh machine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc 2>/dev/null || echo 2)

cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs" --target ZVZipLog BenchMark ZVLeitor make_sample_machine >/dev/null

machine=$root/build/sample-machine
"$root/build/release/tools/make_sample_machine" "$machine" "$(id -un)"
work=$root/build/demo-run
rm -rf "$work" && mkdir -p "$work"
cp "$root/build/release/benchmark/BenchMark" "$work/"

cd "$work"
echo
WINEPREFIX=$machine "$root/build/release/packer/ZVZipLog" 7 </dev/null | tee "$work/packer.out"
echo
desktop=$machine/drive_c/users/$(id -un)/Desktop
for archive in "$desktop"/*.zip; do
  echo "Archive on the sample machine's Desktop: $archive"
  unzip -l "$archive"
  echo
  echo "Its manifest, ZVZipLog_Manifesto.txt (what was taken, left out, exported and archived):"
  unzip -p "$archive" ZVZipLog_Manifesto.txt | iconv -f CP1252 -t UTF-8 | tr -d '\r'
  echo
  echo "The desk's check of it (ZVLeitor verificar, with the SHA-256 the packer printed):"
  "$root/build/release/reader/ZVLeitor" verificar "$archive" --sha256 "$(sed -n 's/^SHA-256: //p' "$work/packer.out")"
done
