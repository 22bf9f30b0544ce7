#!/usr/bin/env bash
# The speed table: builds the release preset, runs the benchmarks of bench/
# and prints one table of every measure with the project's figure, the
# reference's, the ratio of the two (median, minimum and maximum of the runs,
# each run's pair measured together) and the goal, with the load average.
#
#   bench/run.sh [--quick] [--runs N]
#
# N runs of each measure (5 unless told), alternated: Google Benchmark's
# repetitions interleaved at random, selection_bench's rounds with the
# references first every other round, reader_bench's and the archiver's own
# alternation. --quick skips reader_bench (whose first run builds a 500 MB
# machine: about 2 minutes and 2 GB) and times the archiver at 50 MB, not 500.
# Results are kept in build/release/bench-results/. Tests never assert timings;
# this is where they are looked at.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
runs=5
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --runs) runs=$2; shift ;;
    *) echo "usage: $0 [--quick] [--runs N]" >&2; exit 7 ;;
  esac
  shift
done

echo "Building the release preset..." >&2
cmake --preset release >/dev/null
cmake --build --preset release -j2 >/dev/null

bin=build/release/bench
results="$PWD/build/release/bench-results"
rm -rf "$results"
mkdir -p "$results"
[ "$quick" = 1 ] && touch "$results/quick"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# gbench NAME PROGRAM ARGS...: a Google Benchmark program's results as JSON.
gbench() {
  local name=$1; shift
  echo "Running $name..." >&2
  "$@" --benchmark_out="$results/$name.json" --benchmark_out_format=json >"$results/$name.txt" 2>&1 &&
    [ -s "$results/$name.json" ] ||
    { echo "$name failed: see $results/$name.txt" >&2; return 1; }
}
repeated=(--benchmark_repetitions="$runs" --benchmark_enable_random_interleaving=true)

gbench aes "$bin/aes_bench" "${repeated[@]}" \
  --benchmark_filter='^(zv|openssl)(Encrypt|Decrypt)/(128|256)$|^zvSetKey128$|^opensslSetKeys128$'
gbench card_mask "$bin/card_mask_bench" "${repeated[@]}"
gbench history "$bin/history_bench" "${repeated[@]}" --benchmark_filter='^(WalkHistory|ExportHistory)(/|$)'
gbench search "$bin/search_bench" "${repeated[@]}"
steps='^BM_(SelectAndCopy90Days|ReferenceCopy|ArchivePackage|ReferenceArchive|VerifyArchive|ReferenceTest|DeletePackage|ReferenceDelete)(/|$)'
for round in $(seq 1 "$runs"); do
  order=()
  [ $((round % 2)) = 0 ] && order=(--reference_first)
  gbench "selection-$round" "$bin/selection_bench" "${order[@]}" --benchmark_filter="$steps"
done
if [ "$quick" = 1 ]; then
  size=50
else
  size=500
  gbench reader "$bin/reader_bench"
fi
echo "Running the archiver at $size MB..." >&2
bash bench/archiver_settings.sh --compare --sizes "$size" --runs "$runs" \
  --out "$results/archiver.tsv" >"$results/archiver.txt" 2>&1 ||
  { echo "the archiver's measure failed: see $results/archiver.txt" >&2; exit 1; }

load_after=$(cut -d' ' -f1-3 /proc/loadavg)
python3 bench/bench_table.py table "$results" "$load_before" "$load_after" | tee "$results/table.txt"
