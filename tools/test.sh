#!/usr/bin/env bash
# Builds the kit and runs the whole test suite twice: natively on Linux (with
# AddressSanitizer and UndefinedBehaviorSanitizer) and the Windows build under
# Wine, then each fuzz target for 30 seconds. The shipped 32-bit Windows
# programs are built as well; they cannot run on hosts without 32-bit process
# support, so the Windows tests run on the 64-bit Windows build of the same
# sources.
# Run tools/install-deps.sh first on a fresh machine.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
status=0

step() { echo; echo "=== $*"; }

# Everything is built first: some Linux tests also run the Windows build.
step "Linux build"
cmake --preset native >/dev/null && cmake --build --preset native -j"$jobs" || exit 1
step "32-bit Windows build (shipped programs)"
cmake --preset windows >/dev/null && cmake --build --preset windows -j"$jobs" --target ZVZipLog BenchMark || exit 1
step "Windows test build"
cmake --preset windows64 >/dev/null && cmake --build --preset windows64 -j"$jobs" || exit 1

step "Linux tests"
ctest --preset native -j"$jobs" || status=1

step "Windows tests under Wine"
# The fuzz targets build meanwhile, at the lowest priority: the Wine tests run
# one at a time and leave the cores mostly idle, and they keep first call on
# them (the benchmark's timed phases must not be starved).
nice -n 19 bash fuzz/run_all.sh 0 >/dev/null 2>&1 &
fuzz_build=$!
export WINEPREFIX="$PWD/build/wineprefix" WINEDEBUG=-all
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot -i </dev/null >/dev/null 2>&1
fi
# One wineserver for the whole run, or every test start waits for a new one.
"$wineserver" -p
# Wine's own services start with the first program and live as long as the
# server; started here, they do not hold on to a test's output, which would
# keep ctest waiting.
"$wine" cmd.exe /c exit </dev/null >/dev/null 2>&1
# Wine processes share one server, so the Windows tests run one after another.
ctest --preset windows64 || status=1
"$wineserver" -k 2>/dev/null || true

# Every fuzz target for 30 seconds, one per core at a time: what they find fails
# the run (the long run: fuzz/run_all.sh 1800).
step "Fuzz smoke run (30 s per target)"
wait $fuzz_build
ZV_FUZZ_JOBS=$jobs bash fuzz/run_all.sh 30 || status=1

echo
if [ $status -eq 0 ]; then echo "All tests passed on both builds."; else echo "Some tests failed."; fi
exit $status
