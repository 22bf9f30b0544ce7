#!/usr/bin/env bash
# ZVZipLog packs a machine with server, client and Tubrix for a fixed day, and
# the archive is read back with an independent reader.
#   zvziplog_pack.sh <ZVZipLog> <make_sample_machine> [emulator]
# With an emulator (the Windows build under Wine), the archiver is the Windows
# 7za.exe beside the program; natively, Debian's 7za.
set -u
program=$(realpath "$1")
builder=$(realpath "$2")
emulator=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
cleanup() {
  # The machine's own wineserver must end before its prefix can go.
  [ -n "$emulator" ] && WINEPREFIX=$work/machine "$(dirname "$emulator")/wineserver64" -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
today_text='2016-11-18 12:00:00'
user=$(id -un)
failures=0
check() { if [ "$2" -eq 0 ]; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi; }

machine=$work/machine
faketime "$today_text" "$builder" "$machine" "$user" >/dev/null || exit 1
if [ -z "$emulator" ]; then
  # A FIFO among the logs must not block the copy or the archiver.
  mkfifo "$machine/drive_c/Zelvo/Servidor/Log/PPfnc_fifo.log"
fi
export WINEPREFIX=$machine
run=$work/run
mkdir -p "$run"
if [ -n "$emulator" ]; then
  cp "$(dirname "$program")/7za.exe" "$run/"
  # A hand-made prefix is brought up to date by Wine's first start.
  $emulator wineboot -u </dev/null >/dev/null 2>&1
fi
snapshot() { (cd "$machine/drive_c" && find Zelvo Welmar -type f -exec sha256sum {} + | sort); }
before=$(snapshot)

cd "$run"
timeout 300 faketime "$today_text" $emulator "$program" 7 </dev/null >"$work/out" 2>"$work/err"
status=$?
tr -d '\r' <"$work/out"
check "exit status 0 (was $status)" $([ $status -eq 0 ]; echo $?)
if [ -z "$emulator" ]; then
  # The message box is a console line on Linux; under Wine it is a window.
  grep -q 'ZVZipLog: O Arquivo:' "$work/out" && grep -q '^log_ZVSERV_12_log_ZVCli_777.zip$' "$work/out"
  check "success box names the archive" $?
fi
python3 "$here/check_archive.py" "$machine" "$user" 161118 160820
check "archive contents" $?
[ "$before" = "$(snapshot)" ]
check "the product's files are unchanged" $?
[ -z "$(ls "$run" | grep -v '^7za.exe$')" ]
check "nothing left in the current folder" $?

echo "$failures failed"
[ $failures -eq 0 ]
