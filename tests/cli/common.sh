# Sourced by the whole-program scripts that run ZVZipLog on a sample machine:
# the fixed clock, the sanitizers' leave for the preloaded clock, and the checks.
faketime=$here/../../tools/faketime.sh  # reaches 32-bit Wine too
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
# The clock starts at the fixed day and runs on, so BenchMark's phases end.
export FAKETIME_DONT_FAKE_MONOTONIC=1  # GetTickCount stays the real clock
start='2016-11-18 12:00:00'
user=$(id -un)
failures=0
check() { if [ "$2" -eq 0 ]; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi; }
