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
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../cli/common.sh"
needs "$2" "the sample-machine builder of a Linux build"
kit=$(realpath "$1")
builder=$(realpath "$2")
emulator=$3
make_work

(cd "$(dirname "$kit")" && sha256sum --quiet -c "$(basename "$kit").sha256")
check "the checksum file matches the kit" $?

make_machine "$builder"
folder=$c/SuporteZelvo
setup "the folder the kit is unpacked into" mkdir "$folder"
unzip -q "$kit" -d "$folder"
require "the kit unpacks" $?
# One top folder, so that unpacking "here" does not scatter the files.
top=$(basename "$kit" | sed 's/-win32\.zip$//')
[ "$(cd "$folder" && ls | xargs)" = "$top" ]
require "the kit unpacks into its one folder $top: $(cd "$folder" && ls | xargs)" $?
folder=$folder/$top
expected="7-Zip-Licenca.txt 7za.exe BenchMark.exe LEIA-ME.txt VadarAvidED.exe ZVLeitor.exe ZVLeitor.ini ZVZipLog.exe"
[ "$(cd "$folder" && ls | sort | xargs)" = "$expected" ]
check "the kit holds its eight files: $(cd "$folder" && ls | xargs)" $?
for program in ZVZipLog.exe BenchMark.exe VadarAvidED.exe ZVLeitor.exe; do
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
update_prefix
# Everything on the Windows drive but Wine's own folders and the Desktop.
snapshot() {
  (cd "$machine/drive_c" && find . \( -path ./windows -o -path ./users -o -path ./ProgramData \
     -o -path './Program Files*' \) -prune -o -printf '%p %y %m\n' -type f -exec sha256sum {} + | sort)
}

# Where technicians unpack it: a folder with spaces and accents.
technician="$machine/drive_c/Suporte Técnico/Kit Zelvo 1.0"
setup "the technician's folder" mkdir -p "$(dirname "$technician")"
setup "the kit moved to the technician's folder" mv "$folder" "$technician"
setup "the first folder emptied" rmdir "$c/SuporteZelvo"
folder=$technician
before=$(snapshot)

# run <name> <working folder> <program>: `ZVZipLog 7` on a fresh Desktop.
run() {
  local name=$1 where=$2 program=$3
  rm -rf "$desktop"
  mkdir -p "$desktop"
  (cd "$where" && timeout 800 "$faketime" "$start" $emulator "$program" 7 </dev/null \
     >"$work/out" 2>"$work/err")
  status=$?
  out=$(tr -d '\r' <"$work/out")
  echo "--- $name: status $status"
}
packed() {  # packed <name>: the whole archive, BenchMark's result in it
  local name=$1
  check "$name: exit status 0 (was $status)" $([ $status -eq 0 ]; echo $?)
  grep -q '^Executando BenchMark.exe - (aguarde...)' <<<"$out"
  check "$name: the kit's BenchMark started (Wine reports a Windows newer than XP)" $?
  python3 "$here/../cli/check_archive.py" "$machine" "$user" 161118 160820 --benchmark
  check "$name: archive contents" $?
  [ "$before" = "$(snapshot)" ]
  check "$name: the product's files and the kit's folder are unchanged" $?
}

run "from the kit's folder" "$folder" ZVZipLog.exe
packed "from the kit's folder"

# A shortcut or the Run box: another working folder, the program by its path.
run "from another folder" "$machine/drive_c/users/$user" "$folder/ZVZipLog.exe"
packed "from another folder"

# A CD or a read-only share: BenchMark works in the user's temporary folder.
# A read-only bind mount stops root too; mounting needs root.
if mount --bind "$folder" "$folder" 2>/dev/null; then
  if mount -o remount,bind,ro "$folder" 2>/dev/null; then
    run "from a read-only copy" "$folder" ZVZipLog.exe
    packed "from a read-only copy"
  else
    echo "skipped: from a read-only copy (a read-only mount needs root)"
  fi
  umount "$folder"
else
  echo "skipped: from a read-only copy (a bind mount needs root)"
fi

# ZVZipLog.exe alone, as when it is double-clicked inside the zip viewer: it
# says what is missing, and nothing of the product's changes.
alone=$c/Sozinho
setup "a folder for ZVZipLog.exe alone" mkdir "$alone"
setup "ZVZipLog.exe alone in it" cp "$folder/ZVZipLog.exe" "$alone/"
before=$(snapshot)
run "ZVZipLog.exe alone" "$alone" ZVZipLog.exe
check "ZVZipLog.exe alone: exit status 1 (was $status)" $([ $status -eq 1 ]; echo $?)
grep -q 'BenchMark.exe nao foi encontrado' <<<"$out"
check "ZVZipLog.exe alone: the console says BenchMark was not found" $?
LC_ALL=C grep -aq 'o arquivador 7za n.*o foi encontrado' "$work/err"
check "ZVZipLog.exe alone: the error stream says the archiver was not found" $?
[ "$before" = "$(snapshot)" ]
check "ZVZipLog.exe alone: the product's files and its folder are unchanged" $?

finish
