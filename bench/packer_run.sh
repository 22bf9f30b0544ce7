#!/usr/bin/env bash
# A whole `ZVZipLog 90` on a machine whose server and client hold 90 days of
# varied logs (the sample machine of tools/make_sample_machine with
# tools/write_day_logs' logs), without BenchMark beside it: the packer packs
# without its result. The Linux build, or with --wine the shipped 32-bit
# build under 32-bit Wine. For each run it prints:
#   - the run's seconds;
#   - the archiver's seconds: every 7za run the packer made (timed by the
#     test stand-in, tests/support/archiver_standin.cpp, put in front of the
#     real archiver), beside one `7za a` and one `7za t` of the same files
#     (the archive's contents, extracted) with the same switches, timed by
#     the same stand-in, and their ratio;
#   - the longest silence on the console (its output a pipe, as a log
#     takes it: progress then comes as lines of their own), and the line
#     that ended it.
# Then the median, minimum and maximum of each over the runs.
#
#   bench/packer_run.sh [--megabytes 1100] [--runs 3] [--wine] [--packer PROGRAM]
#
# Needs the release build (its tools and stand-in), and for --wine the
# windows build. --packer runs another build of ZVZipLog (such as main's)
# on the same machine. The machine is kept in build/release/packer-run/.
set -euo pipefail
cd "$(dirname "$0")/.."

megabytes=1100
runs=3
wine=
packer=
while [ $# -gt 0 ]; do
  case "$1" in
    --megabytes) megabytes=$2; shift ;;
    --runs) runs=$2; shift ;;
    --wine) wine=/usr/lib/wine/wine ;;
    --packer) packer=$(realpath "$2"); shift ;;
    *) echo "usage: $0 [--megabytes N] [--runs N] [--wine] [--packer PROGRAM]" >&2; exit 7 ;;
  esac
  shift
done

tools="$PWD/build/release/tools"
if [ -n "$wine" ]; then
  [ -n "$packer" ] || packer="$PWD/build/windows/packer/ZVZipLog.exe"
  standin="$PWD/build/windows/tests/archiver_standin.exe"
  real="$PWD/build/windows/packer/7za.exe"
  suffix=.exe
else
  [ -n "$packer" ] || packer="$PWD/build/release/packer/ZVZipLog"
  standin="$PWD/build/release/tests/archiver_standin"
  real=$(command -v 7za)
  suffix=
fi
for needed in "$packer" "$standin" "$real" "$tools/make_sample_machine" "$tools/write_day_logs"; do
  [ -e "$needed" ] || { echo "missing: $needed (build it first)" >&2; exit 1; }
done

work="$PWD/build/release/packer-run"
machine="$work/machine-$megabytes"
# Wine's user: the sample machine's Desktop is then the one Wine uses (a
# profile Wine makes itself links its Desktop to the Linux home).
user=$(id -un)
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
export WINEPREFIX="$machine" WINEDEBUG=-all
c="$machine/drive_c"
desktop="$c/users/$user/Desktop"
[ -d "$desktop" ] && [ ! -L "$desktop" ] || { echo "no Desktop folder at $desktop" >&2; exit 1; }
# The run's folder: the program, the stand-in as its 7za, the real archiver
# beside it, and no BenchMark. Windows looks beside the program first.
run="$c/bench-run"
rm -rf "$run"
mkdir -p "$run"
cp "$packer" "$run/ZVZipLog$suffix"
cp "$standin" "$run/7za$suffix"
if [ -n "$wine" ]; then cp "$real" "$run/7za-real.exe"; else ln -s "$real" "$run/7za-real"; fi
times_file="$run/archiver-times.txt"
if [ -n "$wine" ]; then
  $wine wineboot -u </dev/null >/dev/null 2>&1
  # One Wine server for every run, started before the clocks.
  /usr/lib/wine/wineserver -p 2>/dev/null || true
  export ZV_REAL_ARCHIVER='C:\bench-run\7za-real.exe' ZV_STANDIN_TIMES='C:\bench-run\archiver-times.txt'
  archiver() { ZV_STANDIN_TIMES='C:\bench-run\base-times.txt' $wine "$run/7za.exe" "$@"; }
  place() { echo "C:\\${1#"$c/"}" | tr / '\\'; }
else
  export ZV_REAL_ARCHIVER='C:\bench-run\7za-real' ZV_STANDIN_TIMES="$times_file"
  archiver() { ZV_STANDIN_TIMES="$run/base-times.txt" "$run/7za" "$@"; }
  place() { echo "$1"; }
fi

# Reads the program's output from standard input into $1, and prints the
# longest stretch without output (the start and the end included) and the
# line that ended it.
silences='
import os, sys, time
out = open(sys.argv[1], "wb")
last = time.monotonic()
longest, after, line = 0.0, "the start", b""
while True:
    data = os.read(0, 65536)
    now = time.monotonic()
    if now - last > longest:
        longest, after = now - last, line.decode("cp1252", "replace").strip() or "the start"
    if not data:
        break
    out.write(data)
    lines = [l for l in data.replace(b"\r", b"\n").split(b"\n") if l.strip()]
    line = lines[-1] if lines else line
    last = now
print("%.1f s after \"%s\"" % (longest, after[:70]))
'

seconds() { awk -v s="$1" -v e="$2" 'BEGIN { printf "%.1f", (e - s) / 1e9 }'; }
results=()
for number in $(seq 1 "$runs"); do
  rm -rf "${desktop:?}"/* "$times_file"
  log="$work/run-$number.log"
  start=$(date +%s%N)
  set +e
  (cd "$run" && $wine "$run/ZVZipLog$suffix" 90 </dev/null 2>&1) |
    python3 -c "$silences" "$log" >"$work/silence.txt"
  status=${PIPESTATUS[0]}
  set -e
  end=$(date +%s%N)
  [ "$status" -eq 0 ] || { echo "ZVZipLog failed (exit $status): see $log" >&2; exit 1; }
  total=$(seconds "$start" "$end")
  archiving=$(awk '{ s += $2 } END { printf "%.1f", s / 1000 }' "$times_file")
  runs_made=$(awk '{ printf "%s%s", (NR > 1 ? " " : ""), $1 }' "$times_file")
  zip=$(ls "$desktop"/*.zip)
  # The same files, extracted, through one `7za a` and one `7za t` with the packer's switches.
  base="$c/bench-base"
  rm -rf "$base" && mkdir -p "$base/files"
  7za x -o"$base/files" "$zip" >/dev/null
  sources=()
  for entry in "$base/files"/*; do sources+=("$(place "$entry")"); done
  # Through the stand-in too, so that both are timed alike.
  rm -f "$run/base-times.txt"
  archiver a -bsp1 -ssw -spd -mx1 -- "$(place "$base/one.zip")" "${sources[@]}" >/dev/null
  archiver t -bsp1 -pZVZipLog -- "$(place "$base/one.zip")" >/dev/null
  once=$(awk '{ s += $2 } END { printf "%.1f", s / 1000 }' "$run/base-times.txt")
  ratio=$(awk -v a="$archiving" -v o="$once" 'BEGIN { printf "%.2f", a / o }')
  rm -rf "$base"
  echo "run $number: $total s; archiver $archiving s ($runs_made) against $once s for one" \
    "7za a + 7za t, ratio $ratio; longest silence $(cat "$work/silence.txt");" \
    "$(stat -c %s "$zip") bytes of zip, load $(cut -d' ' -f1-3 /proc/loadavg)"
  results+=("$total $archiving $once $ratio $(cut -d' ' -f1 "$work/silence.txt")")
done
# Each figure's median, minimum and maximum over the runs.
summary="ZVZipLog 90 on $megabytes MB of logs, $runs run(s):"
column=0
for name in "run s" "archiver s" "one 7za a + 7za t s" "ratio" "longest silence s"; do
  column=$((column + 1))
  sorted=($(printf '%s\n' "${results[@]}" | cut -d' ' -f$column | sort -n))
  summary+=" $name median ${sorted[$(((${#sorted[@]} - 1) / 2))]} (min ${sorted[0]}, max ${sorted[-1]});"
done
echo "$summary"
