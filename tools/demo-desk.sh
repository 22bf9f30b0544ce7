#!/usr/bin/env bash
# The desk's demo on a sample fleet: builds the programs, makes 20 sample
# shops (tools/make_sample_fleet: one or two machines each, packed by the real
# ZVZipLog on their days, with a failing network, low grades, a silent shop, a
# wrong clock and a damaged bundle among them), catalogues their bundles in
# SQLite (build/demo-desk/frota.db), prints the fleet (ZVLeitor frota) and
# writes its page (build/demo-desk/frota.html). The newest bundles end today.
# Run tools/install-deps.sh first on a fresh machine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 8 ] || jobs=8

cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs" --target ZVZipLog ZVLeitor make_sample_fleet >/dev/null

demo=$root/build/demo-desk
fleet=$demo/frota
catalogue=$demo/frota.db
page=$demo/frota.html
reader=$root/build/release/reader/ZVLeitor
mkdir -p "$demo"
seconds=$SECONDS
"$root/build/release/tools/make_sample_fleet" "$fleet" 20 --seed 1
echo "Made in $((SECONDS - seconds)) s."
echo

# list_fleet: what was made, one line a bundle, from the fleet's listing.
list_fleet() {
  echo "Shops, machines and bundles made ($fleet/frota.tsv; bundles in $fleet/pacotes):"
  awk -F'\t' 'NR > 1 {
      printf "  %s %-20s %-13s %-8s %s - %s  %s\n    %s\n", $1, $2, $4, $5, $9, $10, $15, $8
      shops[$1] = 1; machines[$4] = 1; bundles++
    }
    END {printf "%d shop(s), %d machine(s), %d bundle(s)\n", length(shops), length(machines), bundles}' \
    "$fleet/frota.tsv"
}

# A reader without the catalogue answers an unknown command with its usage.
rm -f "$catalogue" "$catalogue-wal" "$catalogue-shm"
set +e
"$reader" catalogar "$catalogue" "$fleet/pacotes" </dev/null >"$demo/catalogar.out" 2>&1
status=$?
set -e
if [ "$status" -eq 2 ] && grep -q '^Uso: ZVLeitor' "$demo/catalogar.out"; then
  list_fleet
  echo
  echo "The catalogue (ZVLeitor catalogar, frota) is not built in this version of ZVLeitor; the bundles above are ready for it."
  exit 0
fi
cat "$demo/catalogar.out"
# The desk's names for the shops, beside the reader, where the views look for them.
cp "$fleet/lojas.tsv" "$(dirname "$reader")/ZVLeitor-lojas.txt"
list_fleet
echo
"$reader" frota "$catalogue"
"$reader" frota "$catalogue" -o "$page" --substituir
echo
echo "The fleet's page: $page"
