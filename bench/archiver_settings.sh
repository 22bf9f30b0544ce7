#!/usr/bin/env bash
# The archiver's settings measured on what a package holds: a seeded mix of
# day logs, terminal history files and their exports (tools/make_archiver_mix),
# archived by `7za a` with the switches the packer passes and each compression
# level (-mx1, -mx3, the archiver's default) with each thread setting (the
# archiver's default, -mmt=off, -mmt=2), the settings of a round in turn and
# every other round in the reverse order. Timings with Linux 7za and with the
# 64-bit 7za.exe under wine64; sizes once at the smallest size with the
# shipped 32-bit 7za.exe under 32-bit Wine (sizes do not depend on the machine,
# and its emulated CPU, where there is one, is too slow to time).
#
#   bench/archiver_settings.sh [--sizes "50 500"] [--runs 5] [--tools "linux wine64 sizes32"]
#                              [--compare] [--out FILE]
#
# --compare times only the packer's switches (read from packer/archiver.cpp)
# beside the archiver's default level, with Linux 7za: bench/run.sh's row.
# Needs the release build (cmake --preset release && cmake --build --preset release -j2).
# The mixes are kept in build/release/archiver-settings/ (about 1.2 times the sizes).
set -euo pipefail
cd "$(dirname "$0")/.."

sizes="50 500"
runs=5
tools="linux wine64 sizes32"
compare=0
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --sizes) sizes=$2; shift ;;
    --runs) runs=$2; shift ;;
    --tools) tools=$2; shift ;;
    --compare) compare=1 ;;
    --out) out=$2; shift ;;
    *) echo "usage: $0 [--sizes \"50 500\"] [--runs N] [--tools \"linux wine64 sizes32\"] [--compare] [--out FILE]" >&2
       exit 7 ;;
  esac
  shift
done

work="$PWD/build/release/archiver-settings"
maker="$PWD/build/release/tools/make_archiver_mix"
[ -x "$maker" ] || { echo "$maker is missing: build the release preset" >&2; exit 1; }
mkdir -p "$work"
[ -n "$out" ] || out="$work/results.tsv"
vendor="$PWD/tools/vendor/node_modules/7zip-bin/win"

# The switches the packer passes before "--", and its compression switches
# among them (none: the archiver's default).
packer_line=$(perl -0777 -ne 'print $1 if /arguments\[\] = \{"a",(.*?)\};/s' packer/archiver.cpp)
[ -n "$packer_line" ] || { echo "the packer's archiver arguments were not found in packer/archiver.cpp" >&2; exit 1; }
packer_switches=$(grep -o '"-[^"-][^"]*"' <<<"$packer_line" | tr -d '"' | tr '\n' ' ')
packer_compression=$(grep -oE -- '-(mx|mmt)[^ ]*' <<<"$packer_switches" | tr '\n' ' ' || true)
# The packer's command and its other switches: the base of every setting.
base="a $(sed -E 's/-(mx|mmt)[^ ]*//g' <<<"$packer_switches")"

if [ "$compare" = 1 ]; then
  names=("default" "packer")
  switches=("" "$packer_compression")
  tools="linux"
else
  names=() switches=()
  for level in "-mx1" "-mx3" ""; do
    for threads in "" "-mmt=off" "-mmt=2"; do
      names+=("${level:-default}${threads:+ $threads}")
      switches+=("$level $threads")
    done
  done
fi

mix() {  # the mix of $1 MB, made once
  local folder="$work/mix-$1"
  if [ ! -f "$folder/ready" ]; then
    echo "Making the $1 MB mix in $folder..." >&2
    rm -rf "$folder"
    "$maker" "$folder" "$1" >&2
    touch "$folder/ready"
  fi
  echo "$folder/drive_c/mix"
}

wine_ready=0
wine_setup() {
  [ "$wine_ready" = 1 ] && return
  export WINEPREFIX="$PWD/build/wineprefix" WINEDEBUG=-all
  [ -f "$WINEPREFIX/system.reg" ] || /usr/lib/wine/wine64 wineboot -i </dev/null >/dev/null 2>&1
  # One server for all the runs, gone a minute after the last.
  /usr/lib/wine/wineserver64 -p60
  /usr/lib/wine/wine64 cmd.exe /c exit </dev/null >/dev/null 2>&1
  wine_ready=1
}

windows_path() { local p="Z:$1"; echo "${p//\//\\}"; }

# archive TOOL SOURCE ZIP SWITCHES...: one archiver run; prints its seconds.
archive() {
  local tool=$1 source=$2 zip=$3; shift 3
  local start end
  rm -f "$zip"
  start=$(date +%s%N)
  case "$tool" in
    linux) 7za $base "$@" -- "$zip" "$source" >/dev/null ;;
    wine64) /usr/lib/wine/wine64 "$vendor/x64/7za.exe" $base "$@" -- \
              "$(windows_path "$zip")" "$(windows_path "$source")" </dev/null >/dev/null ;;
    sizes32) /usr/lib/wine/wine "$vendor/ia32/7za.exe" $base "$@" -- \
              "$(windows_path "$zip")" "$(windows_path "$source")" </dev/null >/dev/null ;;
  esac
  end=$(date +%s%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", (e - s) / 1e9 }'
}

: >"$out"
record() { printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$@" >>"$out"; }

for tool in $tools; do
  [ "$tool" = linux ] || wine_setup
  tool_sizes=$sizes tool_runs=$runs
  # The sizes alone: one run at the smallest size.
  if [ "$tool" = sizes32 ]; then
    tool_sizes=$(tr ' ' '\n' <<<"$sizes" | sort -n | head -1) tool_runs=1
  fi
  for size in $tool_sizes; do
    source=$(mix "$size")
    source_bytes=$(du -sb "$source" | cut -f1)
    zip="$work/try-$tool.zip"
    for run in $(seq 1 "$tool_runs"); do
      order=$(seq 0 $((${#names[@]} - 1)))
      [ $((run % 2)) = 0 ] && order=$(tac <<<"$order")
      for i in $order; do
        # The 32-bit build's sizes do not change with threads.
        if [ "$tool" = sizes32 ] && [[ "${switches[$i]}" == *-mmt* ]]; then continue; fi
        # shellcheck disable=SC2086
        seconds=$(archive "$tool" "$source" "$zip" ${switches[$i]})
        bytes=$(stat -c %s "$zip")
        record "$tool" "$size" "${names[$i]}" "$run" "$seconds" "$bytes" "$source_bytes"
        echo "$tool ${size} MB run $run ${names[$i]}: ${seconds} s, $bytes bytes" >&2
      done
    done
    # The archive of the last setting is a standard Deflate zip that unzip and
    # Python read.
    unzip -tq "$zip" >/dev/null && python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); assert z.testzip() is None and all(i.compress_type in (0, 8) for i in z.infolist())' "$zip" ||
      { echo "$zip: not a readable Deflate zip" >&2; exit 1; }
    rm -f "$zip"
  done
done

echo "packer's switches: $packer_switches" >&2
python3 bench/bench_table.py archiver "$out"
