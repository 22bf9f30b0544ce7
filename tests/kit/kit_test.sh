#!/usr/bin/env bash
# The kit tried as a technician would: its checksum file is checked, the zip
# is unpacked into C:\SuporteZelvo of a fresh sample machine, and
# `ZVZipLog.exe 7` runs from that folder on a fixed day. The archive on the
# Desktop holds the packages, the manifest and the benchmark's result; the
# product's files are byte-identical; nothing outside the Desktop changed,
# the kit's folder included.
#   kit_test.sh <kit zip> <make_sample_machine> <emulator>
# The kit holds Windows programs, so it runs under the emulator (Wine) only.
set -u
kit=$(realpath "$1")
builder=$(realpath "$2")
emulator=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
cleanup() {
  WINEPREFIX=$work/machine "$(dirname "$emulator")/wineserver64" -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
. "$here/../cli/common.sh"

(cd "$(dirname "$kit")" && sha256sum --quiet -c "$(basename "$kit").sha256")
check "the checksum file matches the kit" $?

machine=$work/machine
"$faketime" "$start" "$builder" "$machine" "$user" >/dev/null || exit 1
folder=$machine/drive_c/SuporteZelvo
mkdir "$folder"
unzip -q "$kit" -d "$folder"
check "the kit unpacks" $?
# One top folder, so that unpacking "here" does not scatter the files.
top=$(basename "$kit" | sed 's/-win32\.zip$//')
[ "$(cd "$folder" && ls | xargs)" = "$top" ]
check "the kit unpacks into its one folder $top: $(cd "$folder" && ls | xargs)" $?
folder=$folder/$top
expected="7-Zip-Licenca.txt 7za.exe BenchMark.exe LEIA-ME.txt VadarAvidED.exe ZVZipLog.exe"
[ "$(cd "$folder" && ls | sort | xargs)" = "$expected" ]
check "the kit holds its six files: $(cd "$folder" && ls | xargs)" $?
for program in ZVZipLog.exe BenchMark.exe VadarAvidED.exe; do
  ! objdump -h "$folder/$program" | grep -q '\.debug_'
  check "$program ships without debug sections" $?
done
python3 - "$folder/LEIA-ME.txt" <<'EOF'
import sys
text = open(sys.argv[1], "rb").read()
lines = text.split(b"\r\n")
assert lines[-1] == b"" and all(b"\n" not in line and b"\r" not in line for line in lines), "CR LF lines"
assert "Área de Trabalho".encode("cp1252") in text and b"\xc3" not in text, "Windows-1252, not UTF-8"
EOF
check "LEIA-ME.txt is Windows-1252 with CR LF lines" $?

export WINEPREFIX=$machine
$emulator wineboot -u </dev/null >/dev/null 2>&1
# Everything on the Windows drive but Wine's own folders and the Desktop.
snapshot() {
  (cd "$machine/drive_c" && find . \( -path ./windows -o -path ./users -o -path ./ProgramData \
     -o -path './Program Files*' \) -prune -o -type f -exec sha256sum {} + | sort)
}
before=$(snapshot)

cd "$folder" || exit 1
timeout 800 "$faketime" "$start" $emulator ZVZipLog.exe 7 </dev/null >"$work/out" 2>"$work/err"
status=$?
check "exit status 0 (was $status)" $([ $status -eq 0 ]; echo $?)
grep -q '^Executando BenchMark.exe - (aguarde...)' <(tr -d '\r' <"$work/out")
check "the kit's BenchMark started (Wine reports a Windows newer than XP)" $?
python3 "$here/../cli/check_archive.py" "$machine" "$user" 161118 160820 --benchmark
check "archive contents" $?
[ "$before" = "$(snapshot)" ]
check "the product's files and the kit's folder are unchanged" $?

echo "$failures failed"
[ $failures -eq 0 ]
