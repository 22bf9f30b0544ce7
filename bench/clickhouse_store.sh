#!/usr/bin/env bash
# The ClickHouse catalogue's figures on the release build: ingest rate of
# transaction rows, the network view's read over them, and the rows and
# bytes per bundle in the server's parts, each run on a fresh server.
#   bench/clickhouse_store.sh [transaction rows (10000000)] [runs (3)] [records per bundle (5000)] [bundles per call (1)]
set -euo pipefail
cd "$(dirname "$0")/.."
rows=${1:-10000000}
runs=${2:-3}
per_bundle=${3:-5000}
together=${4:-1}
cmake --preset release >/dev/null
cmake --build --preset release -j8 --target clickhouse_store_bench >/dev/null
bench=$PWD/build/release/bench/clickhouse_store_bench
for run in $(seq "$runs"); do
  echo "run $run"
  bash tests/support/clickhouse_server.sh build/release/bench-clickhouse bash -c '
    curl -sS "http://127.0.0.1:$CLICKHOUSE_PORT/" --data-binary "CREATE DATABASE zv_bench"
    "$0" "$1" 5 "$2" "$3"
    curl -sS "http://127.0.0.1:$CLICKHOUSE_PORT/" --data-binary "
      SELECT table, sum(rows), sum(bytes_on_disk),
             round(sum(bytes_on_disk) / (SELECT count() FROM zv_bench.bundle), 1) AS bytes_per_bundle,
             round(sum(rows) / (SELECT count() FROM zv_bench.bundle), 1) AS rows_per_bundle
      FROM system.parts WHERE database = '"'"'zv_bench'"'"' AND active GROUP BY table ORDER BY table"
  ' "$bench" "$rows" "$per_bundle" "$together"
done
