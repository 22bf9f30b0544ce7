#!/usr/bin/env bash
# ZVLeitor catalogar and esquecer on a ClickHouse catalogue, beside a SQLite
# one given the same bundles (the desk's fleet fixture): the same lines and
# exit status, the same bundles, day owners and owned counts in both, and the
# same output of every view; the
# same bundles again change nothing; the card number is in no table; a
# forgotten bundle's days pass to the next owner. A server that is down and a
# database without the catalogue are refused with exit status 2.
# Run by tests/support/clickhouse_server.sh (CLICKHOUSE_PORT, CLICKHOUSE_CLOSED_PORT).
#   zvleitor_catalogue_clickhouse.sh <make_sample_fleet> <ZVLeitor>
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
. "$here/fleet_fixture.sh"
maker=$(realpath "$1")
reader=$(realpath "$2")
make_work
export TMPDIR=$work/tmp
setup "the scratch folder" mkdir -p "$TMPDIR"
setup "the fleet fixture" fleet_fixture "$maker" "$work/fleet"
bundles=("$work"/fleet/pacotes/*.zip)
port=$CLICKHOUSE_PORT
# sql <query>: the server's answer as TabSeparated.
sql() { curl -sS --fail-with-body "http://127.0.0.1:$port/" --data-binary "$1"; }
setup "a database for the catalogue" sql "CREATE DATABASE zv_cli"
setup "a database without it" sql "CREATE DATABASE zv_other"
clickhouse=clickhouse://127.0.0.1:$port/zv_cli
# run <output> <args...>: ZVLeitor; sets status.
run() {
  local output=$1
  shift
  timeout 300 "$reader" "$@" </dev/null >"$output" 2>"$output.err"
  status=$?
}

run "$work/sqlite" catalogar "$work/mesa.db" "${bundles[@]}"
sqlite_status=$status
run "$work/clickhouse" catalogar "$clickhouse" "${bundles[@]}"
check "catalogar: exit status 1 in both, with a failing and a card-bearing bundle ($sqlite_status, $status)" \
  $([ $sqlite_status -eq 1 ] && [ $status -eq 1 ]; echo $?)
# ClickHouse stores bundles by the fifty: their lines come after the reading's.
check "catalogar: the same line for each bundle in both" \
  $(diff <(grep -v '^Pacote ' "$work/sqlite") <(grep -v '^Pacote ' "$work/clickhouse") >&2; echo $?)

# The catalogue's rows as both engines keep them: bundles, owners, owned counts.
sqlite_rows() {
  python3 - "$work/mesa.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for q in ["SELECT sha256, kind, shop, machine, first_day, last_day, records, counted FROM bundle ORDER BY sha256",
          "SELECT shop, machine, component, day, sha256 FROM day_owner ORDER BY shop, machine, component, day",
          "SELECT shop, machine, day, network_key, status, records FROM owned_count "
          "ORDER BY shop, machine, day, network_key, network_scope, status"]:
    for row in db.execute(q):
        print("\t".join(str(v) for v in row))
PY
}
# The same, with the owner rule drawn as the store draws it.
owners="SELECT ingest, shop, machine, component, day, sha256 FROM zv_cli.coverage
  WHERE ingest IN (SELECT ingest FROM zv_cli.bundle WHERE ingest NOT IN (SELECT ingest FROM zv_cli.forgotten))
  ORDER BY shop, machine, component, day, first_day DESC, sha256 LIMIT 1 BY shop, machine, component, day"
clickhouse_rows() {
  sql "SELECT sha256, kind, shop, machine, first_day, last_day, records, counted FROM zv_cli.bundle
    WHERE ingest NOT IN (SELECT ingest FROM zv_cli.forgotten) ORDER BY sha256"
  sql "SELECT shop, machine, component, day, sha256 FROM ($owners)"
  sql "SELECT shop, machine, day, network_key, status, sum(records) FROM zv_cli.day_count
    WHERE (ingest, component, day) IN (SELECT ingest, component, day FROM ($owners))
    GROUP BY shop, machine, day, network_key, network_scope, status
    ORDER BY shop, machine, day, network_key, network_scope, status"
}
sqlite_rows >"$work/sqlite.rows"
clickhouse_rows >"$work/clickhouse.rows"
check "catalogar: the same bundles, owners and owned counts in both ($(wc -l <"$work/sqlite.rows") rows)" \
  $([ -s "$work/sqlite.rows" ] && diff "$work/sqlite.rows" "$work/clickhouse.rows" >&2; echo $?)

run "$work/again" catalogar "$clickhouse" "${bundles[@]}"
known=$(grep -c "nada mudou" "$work/again")
check "catalogar again: exit status 0, each of the ${#bundles[@]} already known (was $status, $known)" \
  $([ $status -eq 0 ] && [ "$known" -eq ${#bundles[@]} ]; echo $?)
clickhouse_rows >"$work/again.rows"
check "catalogar again: the rows are unchanged" $(diff "$work/clickhouse.rows" "$work/again.rows" >&2; echo $?)

# Every view, on the console and as TSV, the same from both engines.
shop=$(python3 -c "import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute(
  'SELECT shop FROM bundle WHERE kind = 0 ORDER BY sha256 LIMIT 1').fetchone()[0])" "$work/mesa.db")
older=$(sha256sum "${fixture_overlapping[0]}" | cut -d' ' -f1)
newer=$(sha256sum "${fixture_overlapping[1]}" | cut -d' ' -f1)
views=("frota" "frota --tsv" "frota --dias 400" "loja $shop" "redes" "redes --dias 400"
       "comparar --catalogo")
for view in "${views[@]}"; do
  read -r -a words <<<"$view"
  for engine in sqlite clickhouse; do
    catalogue=$work/mesa.db
    [ $engine = clickhouse ] && catalogue=$clickhouse
    if [ "${words[0]}" = comparar ]; then
      run "$work/view.$engine" comparar --catalogo "$catalogue" "$older" "$newer"
    else
      run "$work/view.$engine" "${words[0]}" "$catalogue" "${words[@]:1}"
    fi
    echo "$status" >>"$work/view.$engine"
  done
  check "$view: the same output and exit status from both engines" \
    $([ -s "$work/view.sqlite" ] && diff "$work/view.sqlite" "$work/view.clickhouse" >&2; echo $?)
done

for table in bundle bundle_flag bundle_figure bundle_omission day_count log_day record coverage; do
  sql "SELECT * FROM zv_cli.$table" >>"$work/everything"
done
check "the card number is in no table" $(! grep -q "$fixture_pan" "$work/everything"; echo $?)

newest=$(sha256sum "${fixture_overlapping[2]}" | cut -d' ' -f1)
run "$work/forget" esquecer "$clickhouse" "$newest"
run "$work/forget.sqlite" esquecer "$work/mesa.db" "$newest"
sqlite_rows >"$work/sqlite.rows"
clickhouse_rows >"$work/clickhouse.rows"
check "esquecer: the same rows in both, the newest bundle's days passed on" \
  $(! grep -q "$newest" "$work/clickhouse.rows" && diff "$work/sqlite.rows" "$work/clickhouse.rows" >&2
    echo $?)

run "$work/down" catalogar "clickhouse://127.0.0.1:$CLICKHOUSE_CLOSED_PORT/zv_cli" "${bundles[0]}"
check "a server that is down: exit status 2 and why (was $status)" \
  $([ $status -eq 2 ] && grep -q "recusada" "$work/down.err"; echo $?)
run "$work/other" esquecer "clickhouse://127.0.0.1:$port/zv_other" "$newest"
check "a database without the catalogue: exit status 2 and why (was $status)" \
  $([ $status -eq 2 ] && grep -q "não é um catálogo" "$work/other.err"; echo $?)
check "a database without the catalogue is left empty" \
  $([ -z "$(sql "SHOW TABLES FROM zv_other")" ]; echo $?)
finish
