#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang, libFuzzer, ASan and
# UBSan) and runs them, printing one line per target:
#   <target>  <executions> runs  <n> exec/s  cov <edges>  ft <features>  corpus <n>  findings <n>
#
#   bash fuzz/run_all.sh smoke [target...]     the same runs on every machine
#   bash fuzz/run_all.sh SECONDS [target...]   a longer search, before stopping
#   bash fuzz/run_all.sh 0                     builds the targets only
#
# smoke (CI): a fixed seed and a fixed number of runs per target over the
# committed inputs only (fuzz/corpus/<target>/, the history target's seeds
# from its writer), so that it fails only when the code changed. What it
# finds is written to build/fuzz/findings/<target>/; nothing is kept.
#
# SECONDS: a random seed and ZV_FUZZ_WORKERS processes per target (default 4)
# for SECONDS each, growing build/fuzz/corpus/<target>/ from the committed
# inputs; then the inputs that add coverage are merged into the committed
# corpus (commit them), and findings are written as above (replay:
# build/fuzz/fuzz/<target> <file>; a finding becomes a committed input and a
# test once mended).
#
# ZV_FUZZ_JOBS targets run at a time (default 1). Exits non-zero when a
# target finds anything or cannot run. Needs clang and libclang-rt-14-dev
# (tools/install-deps.sh installs them).
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:?usage: fuzz/run_all.sh smoke|SECONDS [target...]}
shift
all=(profile_fuzz registry_fuzz formatter_fuzz bounded_fuzz protected_fuzz wildcard_fuzz history_fuzz
     card_mask_fuzz manifest_fuzz)
[ $# -gt 0 ] && targets=("$@") || targets=("${all[@]}")
jobs=${ZV_FUZZ_JOBS:-1}
workers=${ZV_FUZZ_WORKERS:-4}
build="$root/build/fuzz"
# The smoke run's seed, and its runs per target: about 30 s each on a CI core.
smoke_seed=20270103
smoke_runs() {
    case $1 in
        history_fuzz) echo 20000 ;;
        manifest_fuzz) echo 40000 ;;
        registry_fuzz) echo 100000 ;;
        card_mask_fuzz | protected_fuzz) echo 200000 ;;
        profile_fuzz) echo 250000 ;;
        wildcard_fuzz) echo 1000000 ;;
        *) echo 2000000 ;;
    esac
}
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
[ "$mode" = 0 ] && exit 0

# The committed inputs of target: its corpus folder, and for the history
# target the history files its writer makes (the same on every machine).
committed_inputs() {
    local target=$1
    [ -d "fuzz/corpus/$target" ] && echo "fuzz/corpus/$target"
    if [ "$target" = history_fuzz ]; then
        local seeds="$build/seeds/history_fuzz"
        rm -rf "$seeds" && mkdir -p "$seeds" && "$build/fuzz/history_fuzz_seeds" "$seeds" &&
            echo "$seeds"
    fi
}

# Runs one target; its summary line goes to results/<target>.
run_one() {
    local target=$1
    local findings="$build/findings/$target"
    local log="$findings/last-run.log"
    mkdir -p "$findings"
    local inputs
    mapfile -t inputs < <(committed_inputs "$target")
    local options=(-timeout=30 -rss_limit_mb=2048 -print_final_stats=1
                   -artifact_prefix="$findings/")
    [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
    [ "$target" = history_fuzz ] && options+=(-max_len=20000)
    local corpus
    if [ "$mode" = smoke ]; then
        # A fresh folder for what the run finds, so that the next run starts
        # from the committed inputs again.
        corpus="$build/smoke/$target"
        rm -rf "$corpus" && mkdir -p "$corpus"
        options+=(-seed="$smoke_seed" -runs="$(smoke_runs "$target")")
        # The inputs named one by one, in the order of their names: a folder
        # lists its files in an order of its file system's own, and inputs of
        # one size keep that order, so the same seed would run otherwise on
        # another checkout.
        local list="$build/smoke/$target.inputs"
        find "${inputs[@]}" -type f | LC_ALL=C sort | paste -sd, - >"$list"
        options+=(-seed_inputs=@"$list")
        inputs=()
    else
        corpus="$build/corpus/$target"
        mkdir -p "$corpus"
        options+=(-max_total_time="$mode" -fork="$workers" -ignore_crashes=0)
    fi

    local before after status
    before=$(find "$findings" -type f ! -name '*.log' | wc -l)
    "$build/fuzz/$target" "${options[@]}" "$corpus" "${inputs[@]}" >"$log" 2>&1
    status=$?
    after=$(find "$findings" -type f ! -name '*.log' | wc -l)
    if [ "$mode" != smoke ] && [ -d "fuzz/corpus/$target" ]; then
        "$build/fuzz/$target" -merge=1 "${options[@]:0:4}" "fuzz/corpus/$target" "$corpus" \
            >"$findings/last-merge.log" 2>&1 || status=1
    fi

    local runs speed cov ft corp
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    [ -n "$runs" ] || runs=$(grep -o '#[0-9]*' "$log" | tail -1 | tr -d '#')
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
    if ! grep -q 'findings 0$' "$build/results/$target" 2>/dev/null; then
        status=1
        # What the run said about it, so that a machine's own log is not
        # the only place it can be read.
        grep -a -E '^(==[0-9]+== ?ERROR|SUMMARY|MS:|Base64:|artifact_prefix|property check failed)' \
            "$build/findings/$target/last-run.log" 2>/dev/null | head -12 | sed 's/^/    /'
    fi
done
exit $status
