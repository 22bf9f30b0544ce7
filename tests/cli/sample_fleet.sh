#!/usr/bin/env bash
# make_sample_fleet makes four shops on a fixed day, and the reader finds in
# each bundle what its row of frota.tsv says it was made to show: the shop's
# whole identifiers in the package names, the computer name, the period and
# the records dated in it, the damaged entry failing verification (and every
# other bundle whole), the failing network's days standing out in the day
# counts, the wrong clock and the low grades flagged, the silent shop's old
# period, the overlapping periods. The same seed makes the same fleet again,
# the desk tests' fixture holds what it says, and a folder that holds
# anything else is never emptied.
#   sample_fleet.sh <make_sample_fleet> <ZVLeitor>
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
maker=$(realpath "$1")
reader=$(realpath "$2")
make_work
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR"

# The desk's day, and the failing network's days (the 4th and 3rd before it).
desk_day=2016-11-18
failing_days='14/11/2016 15/11/2016'
fleet=$work/fleet
"$maker" "$fleet" 4 --seed 3 --date "$desk_day" >"$work/maker.out" 2>&1
setup_run "make_sample_fleet makes four shops" $? "$work/maker.out"
listing=$fleet/frota.tsv
setup "the fleet's listing" test -s "$listing"
cat "$work/maker.out"

# day_number <dd/mm/yyyy>: days since 1970, for comparing periods.
day_number() { echo $(($(date -u -d "$(echo "$1" | awk -F/ '{print $3"-"$2"-"$1}')" +%s) / 86400)); }
has() { [[ ",$1," == *",$2,"* ]]; }

# The failure share of each day of resumo's day counts: "<day> <percent>" lines.
day_shares() {
  sed -n 's/^    \([0-9/]*\): \([0-9]*\) (.*desfeita ou falha \([0-9]*\),.*/\1 \2 \3/p' "$1" |
    awk '$2 > 0 {printf "%s %d\n", $1, 100 * $3 / $2}'
}

# check_failing <bundle> <resumo>: the failing days at least 25% failed, the others at most 12%.
check_failing() {
  local day share low=1 high=1
  while read -r day share; do
    if [[ " $failing_days " == *" $day "* ]]; then
      [ "$share" -ge 25 ] || high=0
    else
      [ "$share" -le 12 ] || low=0
    fi
  done < <(day_shares "$2")
  check "$1: the failing network's days fail 25% or more" $([ $high -eq 1 ]; echo $?)
  check "$1: its other days fail 12% or less" $([ $low -eq 1 ]; echo $?)
}

newest_end=0
silent_end=
overlapping=()
rows=0
# Fields apart by a unit separator: read would join the empty ones a tab leaves.
while IFS=$'\x1f' read -r shop name city computer role server client bundle first last run clock \
  grades records traits damaged status; do
  rows=$((rows + 1))
  zip=$fleet/pacotes/$bundle
  out=$work/resumo-$rows
  "$reader" resumo "$zip" </dev/null >"$out" 2>&1
  "$reader" verificar "$zip" </dev/null >"$work/verify-$rows" 2>&1
  verified=$?
  what="$shop $computer $bundle"
  grep -q -x "  Computador: $computer" "$out"
  check "$what: the computer name" $?
  grep -q -x "  Período: $first - $last" "$out"
  check "$what: the period $first - $last" $?
  grep -q "^  Componente: cliente .*(log_ZVCli_$client, " "$out"
  check "$what: the client's whole identifier $client" $?
  if [ "$role" = servidor ]; then
    grep -q "^  Componente: servidor .*(log_ZVSERV_${server:-XXXX}, " "$out"
    check "$what: the server's whole identifier ${server:-(empty, XXXX)}" $?
  else
    ! grep -q "^  Componente: servidor" "$out"
    check "$what: a client only" $?
  fi
  grep -q -x "  No período: $records; .*" "$out"
  check "$what: $records records in the period" $?
  if has "$traits" danificado; then
    check "$what: verificar fails (status $verified)" $([ $verified -eq 1 ]; echo $?)
    grep -q -F "FALHA: $damaged: " "$work/verify-$rows"
    check "$what: the failure names the damaged entry $damaged" $?
  else
    check "$what: verificar finds it whole (status $verified)" $([ $verified -eq 0 ]; echo $?)
    has "$traits" rede_em_falha && check_failing "$what" "$out"
  fi
  for kind in criptografia:1 escrita:2 leitura:3; do
    grade=$(echo "$grades" | cut -d, -f"${kind#*:}")
    grep -q -x "  Nota de ${kind%:*}: $grade (mínimo [0-9]*)" "$out"
    check "$what: the ${kind%:*} grade $grade" $?
  done
  grep -q "^  ALERTA BenchMark: nota de" "$out"
  flagged=$?
  has "$traits" notas_baixas
  check "$what: low grades flagged exactly when low" $([ $flagged -eq $? ]; echo $?)
  grep -q "^  ALERTA relógio: o registro mais recente do histórico é de " "$out"
  flagged=$?
  has "$traits" relogio_errado
  check "$what: the wrong clock flagged exactly when wrong" $([ $flagged -eq $? ]; echo $?)
  end=$(day_number "$last")
  if has "$traits" silenciosa; then silent_end=$end; else [ "$end" -gt "$newest_end" ] && newest_end=$end; fi
  has "$traits" sobreposto && overlapping+=("$(day_number "$first") $end")
done < <(tail -n +2 "$listing" | tr '\t' '\037')
check "the listing names seven bundles (named $rows)" $([ $rows -eq 7 ]; echo $?)
check "the silent shop's period ended 30 days or more before the others' (ended $silent_end)" \
  $([ -n "$silent_end" ] && [ $((newest_end - silent_end)) -ge 30 ]; echo $?)
# Consecutive runs of one machine: each period begins a day after the one before.
printf '%s\n' "${overlapping[@]}" | awk 'NR > 1 && ($1 != first + 1 || $2 != last + 1) {bad = 1}
  {first = $1; last = $2} END {exit bad || NR < 2}'
check "three overlapping bundles, each run a day after the one before" $?

# The same seed, the same fleet: listing, logs and history files alike (the
# manifests and BenchMark's results carry the time of the run).
"$maker" "$work/again" 4 --seed 3 --date "$desk_day" >"$work/again.out" 2>&1
setup_run "the same fleet made again" $? "$work/again.out"
cmp -s "$listing" "$work/again/frota.tsv"
check "the same seed gives the same listing" $?
contents() {
  for zip in "$1"/pacotes/*.zip; do
    unzip -v "$zip" | awk -v z="$(basename "$zip")" '$8 ~ /\/(Log|Data)\/./ {print z, $7, $8}'
  done
}
[ "$(contents "$fleet")" = "$(contents "$work/again")" ] && [ -n "$(contents "$fleet")" ]
check "the same seed gives the same logs and history files" $?

# The desk tests' fixture: eight bundles, the card-bearing one a whole zip
# that only the reader's scan fails, without showing the number.
. "$here/fleet_fixture.sh"
fleet_fixture "$maker" "$work/fixture"
setup "the fleet fixture is made" [ $? -eq 0 ]
count=$(ls "$work/fixture/pacotes"/*.zip | wc -l)
check "the fixture holds eight bundles (holds $count)" $([ "$count" -eq 8 ]; echo $?)
unzip -tq "$fixture_card" >/dev/null
check "the card-bearing bundle is a whole zip" $?
"$reader" verificar "$fixture_card" </dev/null >"$work/card" 2>&1
status=$?
check "the card-bearing bundle fails verificar (status $status)" $([ $status -eq 1 ]; echo $?)
grep -q "^FALHA: .*número de cartão em claro" "$work/card" && ! grep -q "${fixture_pan:6:6}" "$work/card"
check "the failure names the card number, not its digits" $?

# A folder of someone's files is left alone.
mkdir -p "$work/other" && echo meu >"$work/other/nota.txt"
"$maker" "$work/other" 1 --date "$desk_day" >"$work/other.out" 2>&1
status=$?
check "a folder that is no fleet: status 1 (was $status)" $([ $status -eq 1 ]; echo $?)
[ "$(ls -A "$work/other")" = nota.txt ]
check "a folder that is no fleet: its files are left as they were" $?
finish
