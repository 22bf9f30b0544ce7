#!/usr/bin/env bash
# A whole `ZVZipLog 90` on a machine whose server and client hold 90 days of
# varied logs, about 500 MB in all (the sample machine of
# tools/make_sample_machine with tools/write_day_logs' logs), without
# BenchMark beside it: the packer packs without its result. Prints each run's
# seconds and their median, minimum and maximum.
#
#   bench/packer_run.sh [--megabytes 500] [--runs 3] [--packer PROGRAM]
#
# Needs the release build. The machine is kept in build/release/packer-run/.
set -euo pipefail
cd "$(dirname "$0")/.."

megabytes=500
runs=3
packer="$PWD/build/release/packer/ZVZipLog"
while [ $# -gt 0 ]; do
  case "$1" in
    --megabytes) megabytes=$2; shift ;;
    --runs) runs=$2; shift ;;
    --packer) packer=$(realpath "$2"); shift ;;
    *) echo "usage: $0 [--megabytes N] [--runs N] [--packer PROGRAM]" >&2; exit 7 ;;
  esac
  shift
done

work="$PWD/build/release/packer-run"
machine="$work/machine-$megabytes"
tools="$PWD/build/release/tools"
user=suporte
if [ ! -f "$machine/ready" ]; then
  echo "Making the machine in $machine..." >&2
  rm -rf "$machine"
  mkdir -p "$work"
  "$tools/make_sample_machine" "$machine" "$user" >/dev/null
  zelvo="$machine/drive_c/Zelvo"
  "$tools/write_day_logs" "$zelvo/Servidor/Log" "$zelvo/Cliente/Log" 90 \
    $((megabytes * 1000000 / 360))
  touch "$machine/ready"
fi
export WINEPREFIX="$machine"
desktop="$machine/drive_c/users/$user/Desktop"
# Where no BenchMark is.
cd "$work"
times=()
for run in $(seq 1 "$runs"); do
  rm -rf "${desktop:?}"/*
  start=$(date +%s%N)
  "$packer" 90 </dev/null >"$work/run-$run.log" 2>&1 ||
    { echo "ZVZipLog failed (exit $?): see $work/run-$run.log" >&2; exit 1; }
  end=$(date +%s%N)
  seconds=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", (e - s) / 1e9 }')
  times+=("$seconds")
  echo "run $run: $seconds s, $(du -cb "$desktop"/*.zip | tail -1 | cut -f1) bytes of zip," \
    "load $(cut -d' ' -f1-3 /proc/loadavg)"
done
printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END {
  printf "ZVZipLog 90: median %.1f s, min %.1f s, max %.1f s of %d runs\n", t[int((NR + 1) / 2)], t[1], t[NR], NR }'
