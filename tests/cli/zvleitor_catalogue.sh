#!/usr/bin/env bash
# ZVLeitor catalogar and esquecer on bundles the same build's ZVZipLog made
# from the sample machine on three days, so that their periods overlap (a
# 12/11-18/11, b 14/11-20/11, c 16/11-18/11; a with BenchMark's result), and
# on a copy of a with a damaged log (it fails verification) and one with a
# card number in clear. Every figure the catalogue keeps of a whole bundle is
# checked against the bundle's own resumo; the owners of the days and the
# counts they own are the same whatever order the bundles come in; the same
# bundle twice changes nothing; a failing bundle keeps its failures only, a
# card-bearing one its SHA-256, size, date and count, and the card's digits
# are nowhere in the catalogue; esquecer passes a bundle's days on and
# catalogar brings them back; two catalogar at once leave the file whole.
# Nothing is written but the catalogue and the reader's work folder.
#   zvleitor_catalogue.sh <ZVZipLog> <BenchMark> <ZVLeitor> <make_sample_machine> [emulator]
# With an emulator (the Windows build under Wine) the packer's archiver is the
# 7za.exe beside it. The catalogue is read by Python's sqlite3, from a copy.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
needs "$4" "the sample-machine builder of a Linux build"
packer=$(realpath "$1")
benchmark=$(realpath "$2")
reader=$(realpath "$3")
builder=$(realpath "$4")
emulator=${5:-}
inspect=$here/check_catalogue.py
make_work

make_machine "$builder"
export WINEPREFIX=$machine
run=$work/run
setup "the run folder" mkdir -p "$run"
[ -z "$emulator" ] || setup "the archiver in the run folder" cp "$(dirname "$packer")/7za.exe" "$run/"
update_prefix
desk=$work/mesa
setup "the desk's folder" mkdir -p "$desk" "$work/tmp"
# pack <name> <day> <days>: a bundle of the machine packed on that day, into the desk's folder.
pack() {
  (cd "$run" && timeout 600 "$faketime" "$2 12:00:00" $emulator "$packer" "$3" </dev/null \
    >"$work/pack.out" 2>&1)
  setup_run "ZVZipLog packs the machine on $2" $? "$work/pack.out"
  setup "the bundle of $2 in the desk's folder" \
    mv "$desktop/log_ZVSERV_12_log_ZVCli_777.zip" "$desk/$1.zip"
}
setup "BenchMark in the run folder" cp "$benchmark" "$run/"
pack a 2016-11-18 7
setup "BenchMark out of the run folder" rm "$run/$(basename "$benchmark")"
pack b 2016-11-20 7
pack c 2016-11-18 3
log_entry=$(python3 -c "import zipfile, sys; print(next(n for n in zipfile.ZipFile(sys.argv[1]).namelist() if n.endswith('.log')))" "$desk/a.zip")
setup "a failing copy" cp "$desk/a.zip" "$desk/falha.zip"
setup "a failing copy is damaged" quietly python3 "$here/damage_bundle.py" "$desk/falha.zip" flip "$log_entry"
pan=4111111111111111
printf 'pagamento aprovado cartao=%s\r\n' "$pan" >"$work/cartao.log"
setup "a card-bearing copy" cp "$desk/a.zip" "$desk/cartao.zip"
setup "a card-bearing copy gets its log" quietly python3 "$here/damage_bundle.py" \
  "$desk/cartao.zip" add "log_ZVSERV_12/Log/cartao_$pan.log" "$work/cartao.log"
sha_of() { sha256sum <"$desk/$1.zip" | cut -d' ' -f1; }

# The reader's scratch folder is one of the test's own on Linux, the prefix's
# C:\users\<user>\Temp under Wine.
[ -n "$emulator" ] || export TMPDIR=$work/tmp
scratch_listing() {
  find "$work/tmp" "$c/users" "$c/windows/temp" -path "$desktop" -prune -o -print 2>/dev/null | sort
}
desk_files() { (cd "$desk" && find . -type f -exec sha256sum {} + | sort); }
product=$(product_snapshot)
bundles_before=$(desk_files)
# reader <output> <args...>: ZVLeitor in the desk's folder; sets status; its
# output as UTF-8 in <output>, its error stream in <output>.err.
reader() {
  local output=$1
  shift
  (cd "$desk" && timeout 300 $emulator "$reader" "$@" </dev/null >"$output.raw" 2>"$output.err.raw")
  status=$?
  console_text "$output.raw" "$output"
  console_text "$output.err.raw" "$output.err"
}
# line <what> <file> <text>: the output holds a line with the text.
line() {
  grep -a -q -F -- "$3" "$2"
  check "$1: says \"$3\"" $?
  grep -a -q -F -- "$3" "$2" || sed 's/^/    /' "$2" "$2.err" | head -20
}

# Each whole bundle's own resumo, to compare the catalogue with.
for name in a b c; do
  reader "$work/resumo-$name" resumo "$name.zip"
  setup "resumo of $name" [ $status -eq 0 ]
done

listing=$(scratch_listing)
reader "$work/ingest" catalogar mesa.db a.zip b.zip c.zip falha.zip cartao.zip
check "catalogar: exit status 1 with a failing and a card-bearing bundle (was $status)" \
  $([ $status -eq 1 ]; echo $?)
for name in a b c; do line "catalogar" "$work/ingest" "$name.zip: catalogado ($(sha_of $name))."; done
line "catalogar, the failing bundle" "$work/ingest" "falha.zip: catalogado s"
line "catalogar, the failing bundle" "$work/ingest" "com as falhas da verifica"
line "catalogar, the card-bearing bundle" "$work/ingest" "cartão em claro; nada mais dele foi guardado"
cards=$(sed -n 's/^.*cartao\.zip: .* pois tem \([0-9]*\) n.*$/\1/p' "$work/ingest")
check "catalogar: the bundles are unchanged, the catalogue is all it added" \
  $([ "$(desk_files | grep -v ' ./mesa.db$')" = "$bundles_before" ] &&
    [ "$(ls -A "$desk" | sort | tr '\n' ' ')" = "a.zip b.zip c.zip cartao.zip falha.zip mesa.db " ]
    echo $?)
left=$(diff <(echo "$listing") <(scratch_listing) | sed -n 's/^> //p' | tr '\n' ' ')
check "catalogar: nothing left in the scratch folder: ${left:-none}" $([ -z "$left" ]; echo $?)
check "catalogar: the product's files are unchanged" $([ "$product" = "$(product_snapshot)" ]; echo $?)
check "catalogar: the catalogue is whole" \
  $([ "$(python3 "$inspect" whole "$desk/mesa.db")" = ok ]; echo $?)

# Every figure of a whole bundle as its resumo gives it.
for name in a b c; do
  python3 "$inspect" figures "$desk/mesa.db" "$(sha_of $name)" "$work/resumo-$name" >"$work/figures"
  while read -r verdict what; do
    check "bundle $name: ${what:0:160}" $([ "$verdict" = ok: ]; echo $?)
  done <"$work/figures"
done
grep -q "^  Nota de criptografia: [0-9]" "$work/resumo-a"
check "bundle a has BenchMark's grades to compare" $?

# The failing bundle: its failures only; the card-bearing one: four facts.
python3 "$inspect" row "$desk/mesa.db" "$(sha_of falha)" >"$work/row-falha"
grep -q "^flag=$log_entry: " "$work/row-falha" && grep -q '^shop=$' "$work/row-falha" &&
  grep -q '^day_count rows=0$' "$work/row-falha" && grep -q '^record rows=0$' "$work/row-falha"
check "the failing bundle keeps its failures and nothing of its contents" $?
python3 "$inspect" row "$desk/mesa.db" "$(sha_of cartao)" >"$work/row-cartao"
grep -q "^size=$(stat -c %s "$desk/cartao.zip")$" "$work/row-cartao" &&
  grep -q "^card_numbers=${cards:-none}$" "$work/row-cartao" && grep -q '^bundle_name=$' "$work/row-cartao" &&
  grep -q '^bundle_flag rows=0$' "$work/row-cartao" && grep -q '^kind=2$' "$work/row-cartao"
check "the card-bearing bundle keeps its SHA-256, size, date and count only" $?
found=$(grep -a -l -F "$pan" "$desk"/mesa.db* 2>/dev/null)
check "the card's digits are nowhere in the catalogue" $([ -z "$found" ]; echo $?)

# The owners of the days: c's from 16/11 to 18/11 (the latest start), b's on
# 14/11, 15/11, 19/11 and 20/11, a's on 12/11 and 13/11, for each component.
python3 "$inspect" owners "$desk/mesa.db" >"$work/owners"
# owner_of <day> <component> [owners file]
owner_of() { awk -v d="$1" -v comp="$2" '$1 == d && $3 == comp { print $2 }' "${3:-$work/owners}"; }
for expected in 12/11/2016=a 13/11/2016=a 14/11/2016=b 15/11/2016=b 16/11/2016=c \
                18/11/2016=c 19/11/2016=b 20/11/2016=b; do
  day=${expected%=*}
  for component in servidor cliente; do
    check "$day ($component) belongs to ${expected#*=}" \
      $([ "$(owner_of "$day" "$component")" = "$(sha_of "${expected#*=}")" ]; echo $?)
  done
done
# The owned counts of a day are its owner's records of that day, as its resumo gives them.
owned_day() { awk -v d="$1" '$1 == "owned" && $2 == d { n += $NF } END { print n + 0 }' "$work/owners"; }
resumo_day() { sed -n "s|^    $1: \([0-9]*\) (pendente .*|\1|p" "$work/resumo-$2"; }
for expected in 12/11/2016=a 15/11/2016=b 17/11/2016=c 20/11/2016=b; do
  day=${expected%=*}
  owned=$(owned_day "$day")
  check "the records owned on $day are ${expected#*=}'s of that day ($owned)" \
    $([ "$owned" = "$(resumo_day "$day" "${expected#*=}")" ]; echo $?)
done

# Any order of ingest gives the same owners and owned counts.
for order in "a b c" "a c b" "b a c" "b c a" "c a b" "c b a"; do
  rm -f "$desk/ordem.db"
  reader "$work/order" catalogar ordem.db $(printf '%s.zip ' $order)
  python3 "$inspect" owners "$desk/ordem.db" >"$work/owners-order"
  check "in the order $order: exit status 0 (was $status), the same owners and counts" \
    $([ $status -eq 0 ] && cmp -s "$work/owners" "$work/owners-order"; echo $?)
done
rm -f "$desk/ordem.db"

# The same bundle twice changes nothing, and says so.
before=$(python3 "$inspect" owners "$desk/mesa.db"; python3 "$inspect" row "$desk/mesa.db" "$(sha_of b)")
reader "$work/again" catalogar mesa.db b.zip
check "b again: exit status 0 (was $status)" $([ $status -eq 0 ]; echo $?)
line "b again" "$work/again" "b.zip: j"
line "b again" "$work/again" "nada mudou"
after=$(python3 "$inspect" owners "$desk/mesa.db"; python3 "$inspect" row "$desk/mesa.db" "$(sha_of b)")
check "b again: the catalogue holds what it held" $([ "$before" = "$after" ]; echo $?)

# esquecer: c's days pass to b (16/11-18/11: b starts later than a); c again brings them back.
reader "$work/forget" esquecer mesa.db "$(sha_of c)"
check "esquecer c: exit status 0 (was $status)" $([ $status -eq 0 ]; echo $?)
python3 "$inspect" owners "$desk/mesa.db" >"$work/owners-forgotten"
check "esquecer c: 17/11 passes to b, c owns nothing" \
  $([ "$(owner_of 17/11/2016 servidor "$work/owners-forgotten")" = "$(sha_of b)" ] &&
    ! grep -q "$(sha_of c)" "$work/owners-forgotten"; echo $?)
reader "$work/forget-again" esquecer mesa.db "$(sha_of c)"
check "esquecer c again: exit status 1, not in the catalogue (was $status)" $([ $status -eq 1 ]; echo $?)
reader "$work/back" catalogar mesa.db c.zip
python3 "$inspect" owners "$desk/mesa.db" >"$work/owners-back"
check "c stored again: exit status 0 (was $status), the owners as before" \
  $([ $status -eq 0 ] && cmp -s "$work/owners" "$work/owners-back"; echo $?)

# A catalogue that cannot be used: exit status 2, and nothing made.
reader "$work/missing" esquecer outro.db "$(sha_of c)"
check "esquecer on a missing catalogue: exit status 2 (was $status), no file made" \
  $([ $status -eq 2 ] && [ ! -e "$desk/outro.db" ]; echo $?)
line "esquecer on a missing catalogue" "$work/missing.err" "outro.db n"
reader "$work/itself" catalogar a.zip b.zip a.zip
check "catalogar into a bundle read: exit status 2 (was $status), the bundle unchanged" \
  $([ $status -eq 2 ] && [ "$(desk_files | grep -v ' ./mesa.db$')" = "$bundles_before" ]; echo $?)
line "catalogar into a bundle read" "$work/itself.err" "dos pacotes lidos"
printf 'loja;caixa\n12;1\n' >"$desk/planilha.db"
reader "$work/foreign" catalogar planilha.db a.zip
check "catalogar into a file that is no catalogue: exit status 2 (was $status), the file unchanged" \
  $([ $status -eq 2 ] && [ "$(cat "$desk/planilha.db")" = "$(printf 'loja;caixa\n12;1')" ]; echo $?)
rm -f "$desk/planilha.db"

# Two catalogar at once on one file: each stores all or waits and fails
# clearly, and the file ends whole with every bundle.
rm -f "$desk/junto.db"
(cd "$desk" && timeout 300 $emulator "$reader" catalogar junto.db a.zip b.zip c.zip \
  </dev/null >"$work/one.raw" 2>"$work/one.err") &
first=$!
(cd "$desk" && timeout 300 $emulator "$reader" catalogar junto.db c.zip b.zip a.zip \
  </dev/null >"$work/two.raw" 2>"$work/two.err")
second=$?
wait $first
first=$?
for each in "1 $first one" "2 $second two"; do
  set -- $each
  check "catalogar at once ($1): exit status 0, or 2 saying the catalogue is in use (was $2)" \
    $([ "$2" -eq 0 ] || { [ "$2" -eq 2 ] && grep -a -q "uso por outro programa" <(console_text "$work/$3.err" /dev/stdout); }; echo $?)
done
python3 "$inspect" owners "$desk/junto.db" >"$work/owners-together"
check "catalogar at once: the file is whole, with the owners and counts of all three" \
  $([ "$(python3 "$inspect" whole "$desk/junto.db")" = ok ] &&
    cmp -s "$work/owners" "$work/owners-together"; echo $?)
finish
