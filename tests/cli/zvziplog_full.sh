#!/usr/bin/env bash
# The whole job: ZVZipLog on the sample machine (server, client and Tubrix)
# for a fixed day, with BenchMark beside it or ("-") without. BenchMark runs in
# packer mode; the archive, read back with an independent reader, holds the
# packages, the history exports and the benchmark result, the product's files
# are unchanged, and nothing else is left behind.
#   zvziplog_full.sh <ZVZipLog> <BenchMark or -> <make_sample_machine> [emulator]
# With an emulator (the Windows build under Wine) the archiver is the Windows
# 7za.exe beside the program; natively, Debian's 7za.
# ZV_KEEP_ARCHIVE=<file> keeps a copy of the archive (for the comparison of builds).
# ZV_NO_ARCHIVER=1: no archiver can be found; the run must fail with a box that
# names the archive and the cause, and leave the package folders on the Desktop.
# ZV_CHILD_SIGNAL_IGNORED=1 (Linux only): ZVZipLog starts with SIGCHLD ignored,
# as some parents hand it down; it must still get its children's exit codes.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
needs "$3" "the sample-machine builder of a Linux build"
program=$(realpath "$1")
benchmark=$2
[ "$benchmark" != - ] && benchmark=$(realpath "$benchmark")
builder=$(realpath "$3")
emulator=${4:-}
make_work
# A copy left by an earlier run must not stand in for this run's archive.
[ -z "${ZV_KEEP_ARCHIVE:-}" ] || setup "the earlier kept archive is removed" rm -f "$ZV_KEEP_ARCHIVE"

make_machine "$builder"
if [ -z "$emulator" ]; then
  # A FIFO among the logs must not block the copy or the archiver.
  setup "a FIFO among the logs" mkfifo "$c/Zelvo/Servidor/Log/PPfnc_fifo.log"
fi
export WINEPREFIX=$machine
run=$work/run
setup "the run folder" mkdir -p "$run"
[ "$benchmark" = - ] || setup "BenchMark in the run folder" cp "$benchmark" "$run/"
no_archiver=${ZV_NO_ARCHIVER:-}
search_path=()
if [ -n "$no_archiver" ]; then
  # Windows looks beside the program first: the copy has no 7za beside it.
  setup "the program in the run folder" cp "$program" "$run/"
  program=$run/$(basename "$program")
  [ -z "$emulator" ] && search_path=(/usr/bin/env PATH=/nonexistent)
elif [ -n "$emulator" ]; then
  setup "the archiver in the run folder" cp "$(dirname "$program")/7za.exe" "$run/"
fi
update_prefix
before=$(product_snapshot)

ignoring=()
if [ -n "${ZV_CHILD_SIGNAL_IGNORED:-}" ]; then
  ignoring=(python3 -c 'import os, signal, sys
signal.signal(signal.SIGCHLD, signal.SIG_IGN)
os.execv(sys.argv[1], sys.argv[1:])')
fi

cd "$run"
timeout 600 "$faketime" "$start" $emulator "${search_path[@]}" "${ignoring[@]}" "$program" 7 </dev/null >"$work/out" 2>"$work/err"
status=$?
if [ -n "$no_archiver" ]; then
  check "exit status 1 (was $status)" $([ $status -eq 1 ]; echo $?)
  if [ -z "$emulator" ]; then
    grep -q 'Falha ao compactar log_ZVSERV_12_log_ZVCli_777.zip: o arquivador 7za não foi encontrado' "$work/err"
    check "error box names the archive and the cause" $?
  fi
    [ -f "$desktop/log_ZVSERV_12/Log/PPfnc_servidor.log" ] && [ -d "$desktop/log_ZVCli_777" ]
  check "the package folders stay on the Desktop" $?
  [ ! -e "$desktop/log_ZVSERV_12_log_ZVCli_777.zip" ]
  check "no archive was made" $?
  [ "$before" = "$(product_snapshot)" ]
  check "the product's files are unchanged" $?
  finish
fi
tr -d '\r' <"$work/out" | grep -v -E '^(Compressing|Scanning|Creating|Updating|Open|Path|Type|Physical|Add new|Keep old|Files read|Archive size|Everything|7-Zip|p7zip|--|[0-9]+ (folders|files|file)|\+|U |$)' | head -40
check "exit status 0 (was $status)" $([ $status -eq 0 ]; echo $?)
benchmark_name=$(basename "$benchmark")
with_benchmark=
if [ "$benchmark" != - ]; then
  with_benchmark=--benchmark
  grep -q "^Executando $benchmark_name - (aguarde...)" <(tr -d '\r' <"$work/out")
  check "BenchMark started" $?
  grep -q '^BenchMark executado com sucesso!' <(tr -d '\r' <"$work/out")
  check "BenchMark ran" $?
fi
if [ -z "$emulator" ]; then
  grep -q '^log_ZVSERV_12_log_ZVCli_777.zip$' "$work/out"
  check "success box names the archive" $?
fi
# The archiver's report stays off the console: one line of the packer's own per step.
! grep -q -E "^(7-Zip|p7zip|Everything is Ok|Scanning)" <(tr -d '\r' <"$work/out") &&
  [ "$(tr -d '\r' <"$work/out" | grep -c ", verificado$")" -ge 3 ]
check "the console shows the packer's lines, not the archiver's report" $?
archive=$desktop/log_ZVSERV_12_log_ZVCli_777.zip
grep -q "^SHA-256: $(sha256sum "$archive" | cut -d' ' -f1)$" <(tr -d '\r' <"$work/out") &&
  grep -q "^Arquivo log_ZVSERV_12_log_ZVCli_777.zip: $(stat -c %s "$archive") bytes$" <(tr -d '\r' <"$work/out")
check "the console gives the archive's size and SHA-256" $?
python3 "$here/check_archive.py" "$machine" "$user" 161118 160820 $with_benchmark
check "archive contents" $?
[ "$before" = "$(product_snapshot)" ]
check "the product's files are unchanged" $?
left=$(ls "$run" | grep -v -x -e 7za.exe -e "$benchmark_name")
[ -z "$left" ]
check "result, work and batch files gone from the current folder: ${left:-none left}" $?
if [ -n "${ZV_KEEP_ARCHIVE:-}" ]; then
  cp "$archive" "$ZV_KEEP_ARCHIVE"
  check "the archive is kept as $ZV_KEEP_ARCHIVE" $?
fi
finish
