#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang, libFuzzer, ASan and
# UBSan) and runs each for SECONDS, printing one line per target:
#   <target>  <executions> runs  <n> exec/s  cov <edges>  ft <features>  corpus <n>  findings <n>
#
#   bash fuzz/run_all.sh SECONDS [target...]
#
# SECONDS 0 only builds the targets.
# Each target grows its own corpus in build/fuzz/corpus/<target>/ from its
# committed seeds (fuzz/corpus/<target>/) and uses its dictionary
# (fuzz/<target>.dict). A crash, a failed check or a hang is written to
# build/fuzz/findings/<target>/ (replay: build/fuzz/fuzz/<target> <file>) and
# the run's log is kept beside it. Exits non-zero when a target finds
# anything or cannot run. ZV_FUZZ_JOBS targets run at a time (default 1).
# Needs clang and libclang-rt-14-dev (tools/install-deps.sh installs them).
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: fuzz/run_all.sh SECONDS [target...]}
shift
all=(profile_fuzz registry_fuzz formatter_fuzz bounded_fuzz protected_fuzz wildcard_fuzz history_fuzz
     card_mask_fuzz manifest_fuzz)
[ $# -gt 0 ] && targets=("$@") || targets=("${all[@]}")
jobs=${ZV_FUZZ_JOBS:-1}
build="$root/build/fuzz"
# No fill of fresh allocations and a smaller quarantine: the targets allocate
# much and run several times faster; every overflow is still caught.
export ASAN_OPTIONS=${ASAN_OPTIONS:-max_malloc_fill_size=0:quarantine_size_mb=16}

cd "$root"
mkdir -p "$build"
if ! { cmake --preset fuzz && cmake --build --preset fuzz -j2 --target "${targets[@]}" \
        history_fuzz_seeds; } >"$build/build.log" 2>&1; then
    tail -30 "$build/build.log"
    echo "fuzz targets did not build (log: $build/build.log)"
    exit 1
fi
[ "$seconds" = 0 ] && exit 0

# Runs one target; its summary line goes to results/<target>.
run_one() {
    local target=$1
    local corpus="$build/corpus/$target" findings="$build/findings/$target"
    local log="$findings/last-run.log"
    mkdir -p "$corpus" "$findings"
    if [ "$target" = history_fuzz ] && [ -z "$(ls -A "$corpus")" ]; then
        "$build/fuzz/history_fuzz_seeds" "$corpus"
    fi
    local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
                   -print_final_stats=1 -artifact_prefix="$findings/")
    [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
    [ "$target" = history_fuzz ] && options+=(-max_len=20000)
    local seeds=()
    [ -d "fuzz/corpus/$target" ] && seeds=("fuzz/corpus/$target")

    local before after status
    before=$(find "$findings" -type f ! -name '*.log' | wc -l)
    "$build/fuzz/$target" "${options[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1
    status=$?
    after=$(find "$findings" -type f ! -name '*.log' | wc -l)

    local runs speed cov ft corp
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    corp=$(grep -o 'corp: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    local found=$((after - before))
    [ $status -ne 0 ] && [ $found -eq 0 ] && found=1
    printf '%-15s %12s runs %8s exec/s  cov %6s  ft %6s  corpus %6s  findings %d%s\n' \
        "$target" "${runs:-?}" "${speed:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$found" \
        "$([ $found -ne 0 ] && echo "  (see $log)")" >"$build/results/$target"
    return $((found != 0))
}

rm -rf "$build/results"
mkdir -p "$build/results"
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    run_one "$target" &
done
wait

status=0
for target in "${targets[@]}"; do
    cat "$build/results/$target" 2>/dev/null || { echo "$target: no result"; status=1; }
    grep -q 'findings 0$' "$build/results/$target" 2>/dev/null || status=1
done
exit $status
