#!/usr/bin/env bash
# Checks the sources' layout, builds the kit and runs the whole test suite on
# each build: natively on Linux (with AddressSanitizer and
# UndefinedBehaviorSanitizer), then the shipped
# 32-bit Windows build under 32-bit Wine, then the 64-bit Windows build under
# wine64. Where the CPU refuses 32-bit code, 32-bit Wine runs on qemu-user's
# emulated CPU; that registration does not survive a restart, so it is made
# here (as root, or through sudo). Then each fuzz target runs a fixed number
# of times from a fixed seed.
# The log ends with which builds ran and how.
# Run tools/install-deps.sh first on a fresh machine.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
status=0
summary=()
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

step() { echo; echo "=== $*"; }

# suite <name> <how it runs> <test preset> [ctest options...]: runs one suite
# and keeps its counts and time for the summary. On Linux each GoogleTest case
# counts as a test, under Wine each test program.
suite() {
  local name=$1 how=$2 preset=$3
  shift 3
  step "$name tests ($how)"
  ctest --preset "$preset" "$@" 2>&1 | tee "$logs/$preset"
  local result=${PIPESTATUS[0]}
  local counts seconds
  counts=$(grep -E '^[0-9]+% tests passed' "$logs/$preset" | tail -1)
  seconds=$(sed -n 's/^Total Test time (real) = *\([0-9.]*\) sec$/\1/p' "$logs/$preset" | tail -1)
  summary+=("$name, $how: ${counts:-no test ran}${seconds:+, $seconds s}")
  [ "$result" -eq 0 ] && return
  status=1
  # Under Wine a test program is one entry; its failing cases are named here.
  [ ! -d "build/$preset/test-results" ] ||
    summary+=("  the failing cases of its test programs: build/$preset/test-results/<program>.xml")
}

# 32-bit programs: natively, or on an emulated CPU registered now.
step "32-bit programs"
wine32=/usr/lib/wine/wine
if how32=$(bash tools/enable-32bit.sh); then
  echo "$how32"
  if [ ! -x "$wine32" ]; then
    how32=
    echo "32-bit Wine ($wine32) is missing: run tools/install-deps.sh"
  fi
else
  how32=
fi
case $how32 in
  *natively*) wine32_how="32-bit Wine, natively" ;;
  ?*) wine32_how="32-bit Wine on an emulated CPU, ${how32#*: }" ;;
esac

# The layout of the sources first: a difference fails the run, but the
# builds and tests still run, so one run shows everything.
step "Formatting (clang-format 14)"
bash tools/check-format.sh 2>&1 | tee "$logs/format"
format_result=${PIPESTATUS[0]}
format_said=$(sed -n 's/^Formatting: //p' "$logs/format" | tail -1)
format_said=${format_said%:}
[ -n "$format_said" ] || format_said=$(tail -1 "$logs/format")
if [ "$format_result" -eq 0 ]; then
  summary+=("Formatting: $format_said")
else
  summary+=("Formatting: FAILED, $format_said (tools/check-format.sh lists them)")
  status=1
fi

# Everything is built first: some Linux tests also run the Windows builds.
step "Linux build"
cmake --preset native >/dev/null && cmake --build --preset native -j"$jobs" || exit 1
step "32-bit Windows build (the shipped programs)"
cmake --preset windows >/dev/null && cmake --build --preset windows -j"$jobs" || exit 1
step "64-bit Windows build"
cmake --preset windows64 >/dev/null && cmake --build --preset windows64 -j"$jobs" || exit 1

# First, so that the Windows builds' runs find the Linux build's archive.
suite "Linux" "natively" native -j"$jobs"

step "Wine"
# The fuzz targets build meanwhile, at the lowest priority: the Wine tests run
# one at a time and leave the cores mostly idle, and they keep first call on
# them (the benchmark's timed phases must not be starved).
nice -n 19 bash fuzz/run_all.sh 0 >/dev/null 2>&1 &
fuzz_build=$!
export WINEPREFIX="$PWD/build/wineprefix" WINEDEBUG=-all
wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
# A prefix booted while 32-bit Wine could not run lacks its 32-bit part.
if [ -n "$how32" ] && [ -f "$WINEPREFIX/system.reg" ] &&
   [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
  echo "The test prefix has no 32-bit part: booting it anew"
  rm -rf "$WINEPREFIX"
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine64" wineboot -i </dev/null >/dev/null 2>&1
fi
# One wineserver for the whole run, or every test start waits for a new one.
"$wineserver" -p
# Wine's own services start with the first program and live as long as the
# server; started here, they do not hold on to a test's output, which would
# keep ctest waiting.
"$wine64" cmd.exe /c exit </dev/null >/dev/null 2>&1
"$wine64" --version
# Wine processes share one server, so the Windows tests run one after another.
if [ -n "$how32" ]; then
  suite "32-bit Windows (shipped programs)" "$wine32_how" windows
else
  summary+=("32-bit Windows (shipped programs): NOT RUN, 32-bit programs cannot run here")
  status=1
fi
suite "64-bit Windows" "wine64, natively" windows64
"$wineserver" -k 2>/dev/null || true

# Every fuzz target with a fixed seed and number of runs over the committed
# inputs (about 30 s each), one per core at a time: what they find fails the
# run, and only a change of the code can make them find something (the longer
# search with a random seed: fuzz/run_all.sh 1800).
step "Fuzz smoke run (fixed seed and runs)"
wait $fuzz_build
if ZV_FUZZ_JOBS=$jobs bash fuzz/run_all.sh smoke; then
  summary+=("Fuzz smoke run: every target, fixed seed and runs, nothing found")
else
  summary+=("Fuzz smoke run: FAILED (see above)")
  status=1
fi

step "Summary"
printf '%s\n' "${summary[@]}"
if [ $status -eq 0 ]; then echo "All tests passed on all three builds."; else echo "Some tests failed or did not run."; fi
exit $status
