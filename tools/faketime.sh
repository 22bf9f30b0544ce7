#!/usr/bin/env bash
# faketime for 64-bit and 32-bit programs alike, for the whole-program tests:
#   faketime.sh '<date and time>' <program> [arguments...]
# The clock starts at the given local time and runs on, in the program and in
# every program it starts. Unlike the faketime wrapper, nothing is shared
# between processes: libfaketime's shared semaphore is laid out differently
# for 32-bit and 64-bit processes, and Wine mixes both, so a shared one hangs
# them. After libfaketime, it preloads faketime_helper.c (built by the Linux
# build into build/native/faketime, or into the folder ZV_FAKETIME_DIR names),
# which keeps each process's semaphore its own and reaches 32-bit programs
# with a 64-bit time_t.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: faketime.sh '<date and time>' <program> [arguments...]" >&2; exit 2; }
helpers=${ZV_FAKETIME_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build/native/faketime}
for arch in x86_64-linux-gnu i386-linux-gnu; do
  [ -f "$helpers/lib/$arch/libzvfaketime.so" ] ||
    { echo "faketime.sh: no $helpers/lib/$arch/libzvfaketime.so: build the native preset first" >&2; exit 2; }
done
case $helpers in *[' :']*)
  echo "faketime.sh: $helpers: LD_PRELOAD cannot name a folder with a blank or colon" >&2; exit 2 ;;
esac
start=$(date -d "$1" +%s)
shift
# An offset from the real clock: the programs a program starts share its time.
export FAKETIME=$(printf '%+d' $((start - $(date +%s))))
# ld.so expands $LIB to lib/<architecture> for each process. The helper comes
# after libfaketime, so that its initializer runs first.
# shellcheck disable=SC2016
export LD_PRELOAD="/usr/\$LIB/faketime/libfaketime.so.1 $helpers/\$LIB/libzvfaketime.so${LD_PRELOAD:+ $LD_PRELOAD}"
unset FAKETIME_SHARED
# Only the clock: with file times faked too, Wine takes its own setup file for
# a newer one and updates the prefix at every start under the fake clock.
export NO_FAKE_STAT=1
exec "$@"
