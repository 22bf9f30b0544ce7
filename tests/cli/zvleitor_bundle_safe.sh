#!/usr/bin/env bash
# ZVLeitor never writes over the bundle it reads, whatever spelling of its
# name the page is given, and leaves nothing of the shop behind: its work
# folder goes when it is stopped, a leftover of a killed run is removed by the
# next, and a run at work beside keeps its own.
#   zvleitor_bundle_safe.sh <ZVLeitor> [emulator]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
reader=$(realpath "$1")
emulator=${2:-}
tricks=$here/trick_zip.py
make_work
# The reader's scratch folder: $TMPDIR natively, the prefix's user folders under Wine.
if [ -z "$emulator" ]; then
  scratch=$work/scratch
  mkdir -p "$scratch" && export TMPDIR=$scratch
else
  scratch=$(find "${WINEPREFIX:-$HOME/.wine}/drive_c/users/$user" -maxdepth 4 -type d -name Temp | head -1)
  setup "the Wine prefix's temporary folder is found" [ -n "$scratch" ]
fi
work_folders() { find "$scratch" -maxdepth 1 -name 'ZVLeitor.tmp*' 2>/dev/null | sort; }
left_before=$(work_folders)

bundles=$work/pacotes
mkdir -p "$bundles/sub"
setup "a whole bundle" python3 "$tricks" whole "$bundles/b.zip"
sum=$(sha256sum <"$bundles/b.zip")
ln -s b.zip "$bundles/atalho.html"
ln "$bundles/b.zip" "$bundles/outro_nome.html"
# run <arguments...>: ZVLeitor from the bundles' folder; status, out and err.
run() {
  (cd "$bundles" && timeout 120 $emulator "$reader" "$@" </dev/null >"$work/out" 2>"$work/err.raw")
  status=$?
  console_text "$work/err.raw" "$work/err"
}

# The page named as the bundle itself, by each spelling.
spellings=(b.zip ./b.zip sub/../b.zip "$bundles/b.zip" atalho.html outro_nome.html)
[ -n "$emulator" ] || spellings+=(B.ZIP)  # the prefix layer matches names without regard to case
for page in "${spellings[@]}"; do
  run relatorio b.zip -o "$page" --substituir
  check "page $page: refused (status 1, was $status)" $([ $status -eq 1 ]; echo $?)
  grep -a -q "é o próprio pacote" "$work/err"
  check "page $page: the error stream says it is the bundle itself" $?
  check "page $page: the bundle is unchanged" $([ "$sum" = "$(sha256sum <"$bundles/b.zip")" ]; echo $?)
done
run relatorio b.zip -o pagina.html
check "a page of another name is written (status 0, was $status)" \
  $([ $status -eq 0 ] && [ -s "$bundles/pagina.html" ]; echo $?)

# A killed run's leftover, with the shop's history inside, goes with a line.
leftover=$scratch/ZVLeitor.tmp7
mkdir -p "$leftover" && : >"$leftover/ZVLeitor.lock" && echo historico >"$leftover/entrada1.tmp"
run verificar b.zip
check "a leftover: the next run ends well (status 0, was $status)" $([ $status -eq 0 ]; echo $?)
check "a leftover: removed" $([ ! -e "$leftover" ]; echo $?)
grep -a -q "removida a pasta de trabalho" "$work/err"
check "a leftover: the error stream says so" $?

# A run at work beside: its folder is not a leftover to the next run.
setup "a bundle that takes seconds to read" python3 "$tricks" slow "$bundles/lento.zip"
(cd "$bundles" && exec $emulator "$reader" verificar lento.zip </dev/null >"$work/slow.out" 2>"$work/slow.err") &
slow=$!
for _ in $(seq 100); do
  busy=$(find "$scratch" -maxdepth 2 -name entrada1.tmp -path '*ZVLeitor.tmp*' 2>/dev/null | head -1)
  [ -n "$busy" ] && break
  sleep 0.1
done
require "a run at work: its history file is in its work folder" $([ -n "$busy" ]; echo $?)
run verificar b.zip
check "a run beside: the other run's work folder is kept" $([ -e "$busy" ]; echo $?)
! grep -a -q "removida a pasta" "$work/err"
check "a run beside: no folder was removed" $?
kill -TERM "$slow" 2>/dev/null
wait "$slow"
# Under Wine the signal ends the run at once, as a power cut would: the next
# run removes what it left, once Wine has let go of its files.
for _ in 1 2 3 4 5; do
  run verificar b.zip
  [ "$(work_folders)" = "$left_before" ] && break
  sleep 1
done
check "after a run was ended: nothing is left in the scratch folder" \
  $([ "$(work_folders)" = "$left_before" ]; echo $?)

# Stopped: the work folder goes. Natively by each signal; under Wine by
# SIGINT, which Wine hands the program as a Ctrl+C console event (its SIGTERM
# ends the program at once, as above).
signals=(INT TERM HUP)
[ -z "$emulator" ] || signals=(INT)
for signal in "${signals[@]}"; do
  (cd "$bundles" && exec $emulator "$reader" verificar lento.zip </dev/null >"$work/slow.out" 2>"$work/slow.err.raw") &
  slow=$!
  busy=
  for _ in $(seq 100); do
    busy=$(find "$scratch" -maxdepth 2 -name entrada1.tmp -path '*ZVLeitor.tmp*' | head -1)
    [ -n "$busy" ] && break
    sleep 0.1
  done
  kill -"$signal" "$slow"
  wait "$slow"
  status=$?
  console_text "$work/slow.err.raw" "$work/slow.err"
  check "SIG$signal: the run ends with status 1 (was $status)" $([ $status -eq 1 ]; echo $?)
  check "SIG$signal: the work folder is gone" $([ -n "$busy" ] && [ "$(work_folders)" = "$left_before" ]; echo $?)
  grep -a -q "interrompido" "$work/slow.err"
  check "SIG$signal: the error stream says it was stopped" $?
  ! grep -a -q "^OK: " "$work/slow.out"
  check "SIG$signal: no verdict on a bundle read in part" $?
done
# A long run shows its progress on the error stream when that is a console,
# and only then. Linux only: script(1) gives it a terminal; Wine's programs
# started from a terminal get no Windows console.
run verificar lento.zip
! grep -a -q "entradas, .* MB de" "$work/err"
check "progress: nothing on an error stream that is a file" $?
if [ -z "$emulator" ] && command -v script >/dev/null; then
  (cd "$bundles" && script -q -e -c "'$reader' verificar lento.zip 2>&1 >/dev/null" /dev/null \
    </dev/null >"$work/tty")
  grep -a -q -E "ZVLeitor: lidas [0-9]+ de 5 entradas, [0-9]+ MB de [0-9]+ MB \([0-9]+%\)" "$work/tty"
  check "progress: a console gets entries, bytes and a percentage" $?
fi
check "nothing is left in the scratch folder" $([ "$(work_folders)" = "$left_before" ]; echo $?)
finish
