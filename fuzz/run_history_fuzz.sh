#!/usr/bin/env bash
# Builds and runs the history file fuzzer (libFuzzer, clang, ASan + UBSan).
# Not part of the normal build or of CI.
#
#   bash fuzz/run_history_fuzz.sh [seconds] [extra libFuzzer flags...]
#
# Default 180 seconds. Builds the libraries with clang into build/hist-fuzz,
# seeds build/hist-fuzz/corpus/ with a few files from the history writer the
# first time, and keeps what the fuzzer finds there. Crashes land in
# build/hist-fuzz/findings/; replay one with
#   build/hist-fuzz/history_fuzz build/hist-fuzz/findings/crash-...
# Needs clang and libclang-rt-14-dev (apt-get install clang libclang-rt-14-dev).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/hist-fuzz"
seconds=${1:-180}
shift || true

flags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DZV_BENCHMARKS=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" >/dev/null
cmake --build "$build" --target zv_packer zv_historywriter zv_testsupport -j2 >/dev/null

libs=(packer/libzv_packer.a settings/libzv_settings.a crypto/libzv_crypto.a
      tests/libzv_testsupport.a common/libzv_common.a platform/libzv_platform.a
      tools/libzv_historywriter.a)
clang++ -std=c++20 $flags -fsanitize=fuzzer -I"$root" \
    "$root/fuzz/history_fuzz.cpp" "${libs[@]/#/$build/}" -lgtest -lpthread \
    -o "$build/history_fuzz"
clang++ -std=c++20 -O1 -I"$root" "$root/fuzz/history_fuzz_seeds.cpp" \
    "$root/tools/history_writer.cpp" -o "$build/history_fuzz_seeds"

corpus="$build/corpus"
if [ ! -d "$corpus" ]; then
    mkdir -p "$corpus"
    "$build/history_fuzz_seeds" "$corpus"
fi
mkdir -p "$build/findings"
cd "$build"
./history_fuzz -max_total_time="$seconds" -max_len=20000 -timeout=10 \
    -artifact_prefix="$build/findings/" -print_final_stats=1 "$@" "$corpus"
