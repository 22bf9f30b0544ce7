# Sourced by the whole-program scripts (tests/cli, tests/kit, benchmark/):
# the work folder, the fixed clock and the sanitizers' leave for the preloaded
# clock, the sample machine, the checks, and the snapshots that show what a
# run changed. Set-up steps go through `setup`: the first that fails ends the
# run as a failure that names it, before any check could report on a machine
# that was never made.
zv_tests=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
faketime=$zv_tests/../tools/faketime.sh  # reaches 32-bit Wine too
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
# The clock starts at the fixed day and runs on, so BenchMark's phases end.
export FAKETIME_DONT_FAKE_MONOTONIC=1  # GetTickCount stays the real clock
start='2016-11-18 12:00:00'
user=$(id -un)
failures=0
check() { if [ "$2" -eq 0 ]; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi; }

# setup <what> <command...>: a step the checks rely on; its failure ends the run.
setup() {
  local what=$1
  shift
  "$@" && return
  echo "FAILED: set-up: $what (status $?); the checks cannot run"
  exit 1
}
# setup_run <what> <status> <output file>: a set-up run the checks rely on; when
# its status is not 0 the run's output is shown, as nothing else tells why.
setup_run() {
  [ "$2" -eq 0 ] && return
  echo "FAILED: set-up: $1 (status $2); the checks cannot run. Its output:"
  tr -d '\r' <"$3" | tail -40
  exit 1
}
# require <check> <status>: a check the later ones rely on; its failure ends the run.
require() {
  check "$1" "$2"
  [ "$2" -eq 0 ] || { echo "$failures failed (stopped: the later checks need this one)"; exit 1; }
}
# needs <file> <what>: skips the test (status 77) when another build has not made it.
needs() {
  [ -e "$1" ] && return
  echo "skipped: $2 is missing ($1)"
  exit 77
}
# finish: the count of failed checks, and the script's status.
finish() {
  echo "$failures failed"
  [ "$failures" -eq 0 ]
  exit
}

# The work folder, removed on exit with what Wine started there. Sets work.
make_work() {
  work=$(mktemp -d) || { echo "FAILED: set-up: no temporary folder"; exit 1; }
  trap remove_work EXIT
}
remove_work() {
  [ -n "${emulator:-}" ] && WINEPREFIX=$work/machine "$(dirname "$emulator")/wineserver64" -k 2>/dev/null
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}

# make_machine <builder>: the sample machine at $work/machine for the fixed
# day, its drive in c and its user's Desktop in desktop.
make_machine() {
  machine=$work/machine
  c=$machine/drive_c
  desktop=$c/users/$user/Desktop
  setup "the sample machine is made" quietly "$faketime" "$start" "$1" "$machine" "$user"
}
quietly() { "$@" >/dev/null; }
# console_text <raw> <text>: what a program wrote to the console, as UTF-8
# without CR: under Wine (emulator set) its bytes are Windows-1252; natively
# the program writes UTF-8.
console_text() {
  if [ -n "${emulator:-}" ]; then iconv -f WINDOWS-1252 -t UTF-8 <"$1"; else cat "$1"; fi |
    tr -d '\r' >"$2"
}
# Under Wine, the prefix's update is over before a run (and its clock) starts.
update_prefix() {
  [ -n "${emulator:-}" ] || return 0
  $emulator wineboot -u </dev/null >/dev/null 2>&1
  "$(dirname "$emulator")/wineserver64" -w
}

# The product's files: their contents, links and modes.
product_snapshot() {
  (cd "$c" && find Zelvo Welmar \( -type f -o -type l \) -exec sha256sum {} + | sort
   find Zelvo Welmar -printf '%p %m\n' | sort)
}

# headless_browser <chromium>: sets browser to Chromium run headless, with
# nothing of its own fetched, and profile to a command giving a fresh profile
# folder in the work folder.
headless_browser() {
  browser=("$1" --headless --disable-gpu --disable-quic --no-first-run
           --disable-background-networking --disable-component-update --disable-sync)
  [ "$(id -u)" -eq 0 ] && browser+=(--no-sandbox)
  profile() { mktemp -d "$work/chromium.XXXXXX"; }
}
