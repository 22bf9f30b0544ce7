#!/usr/bin/env bash
# A small fleet for the desk's tests: eight bundles that the packer made,
# dated 18/11/2016 and before, in <folder>/pacotes:
#   - three of one shop's server (shop L02, computer L02-SERVIDOR), packed on
#     16, 17 and 18/11/2016 with 7-day periods: they overlap, and each holds
#     the records of the days before its period too (history files travel whole);
#   - that shop's second machine, a client only (L02-CAIXA2), with low grades;
#   - a failing bundle: a client-only shop's (L03) with a byte changed in a log;
#   - a card-bearing bundle: a copy of L02-CAIXA2's whose client log holds the
#     whole test number 4111111111111111, the manifest set to the entry's new
#     size and CRC, so that it is a whole zip that only the reader's scan fails;
#   - the shop with the empty server identifier (XXXX) and a clock 400 days
#     behind (L01), and a silent shop whose period ended on 14/10/2016 (L04).
# <folder>/frota.tsv lists the seven the fleet maker made, what each shows.
#
# As a script: fleet_fixture.sh <make_sample_fleet> <folder>, which prints
# the roles. Sourced (after common.sh): fleet_fixture <make_sample_fleet>
# <folder> sets fixture_overlapping (an array of three paths, oldest first),
# fixture_failing, fixture_card and fixture_pan; status 1 when it could not be
# made.
fleet_fixture_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# fleet_bundles <listing> <trait>: the bundles whose traits hold it, in the listing's order.
fleet_bundles() {
  awk -F'\t' -v trait="$2" 'NR > 1 && ("," $15 ",") ~ ("," trait ",") {print $8}' "$1"
}

fleet_fixture() {
  local maker=$1 folder=$2 listing entry copy base
  "$maker" "$folder" 4 --seed 3 --date 2016-11-18 >"$folder.out" 2>&1 ||
    { echo "fleet fixture: make_sample_fleet failed:"; cat "$folder.out"; return 1; }
  listing=$folder/frota.tsv
  mapfile -t fixture_overlapping < <(fleet_bundles "$listing" sobreposto | sed "s|^|$folder/pacotes/|")
  fixture_failing=$folder/pacotes/$(fleet_bundles "$listing" danificado)
  base=$(fleet_bundles "$listing" notas_baixas | head -1)
  [ ${#fixture_overlapping[@]} -eq 3 ] && [ -f "$fixture_failing" ] && [ -n "$base" ] ||
    { echo "fleet fixture: the fleet lacks the bundles it needs"; return 1; }
  fixture_pan=4111111111111111
  fixture_card=$folder/pacotes/${base%.zip}-cartao.zip
  cp "$folder/pacotes/$base" "$fixture_card" || return 1
  entry=$(unzip -Z1 "$fixture_card" | grep -m1 '/Log/ZVCli_.*\.log$')
  copy=$folder/cartao.log
  { unzip -p "$fixture_card" "$entry"
    printf '18:02:11 TEF venda aprovada cartao %s valor 25,00\r\n' "$fixture_pan"; } >"$copy"
  python3 "$fleet_fixture_here/damage_bundle.py" "$fixture_card" replace "$entry" "$copy" &&
    rm -f "$copy" "$folder.out"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -u
  [ $# -eq 2 ] || { echo "usage: fleet_fixture.sh <make_sample_fleet> <folder>" >&2; exit 2; }
  fleet_fixture "$(realpath "$1")" "$(realpath -m "$2")" || exit 1
  printf 'sobrepostos: %s\n' "${fixture_overlapping[@]}"
  echo "com falha: $fixture_failing"
  echo "com cartão: $fixture_card"
fi
