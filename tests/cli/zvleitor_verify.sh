#!/usr/bin/env bash
# ZVLeitor verificar on a bundle the same build's ZVZipLog made from the sample
# machine, whole and then damaged in one way a case, each case on a fresh copy:
# the exit status, a line that names the damage, and nothing written but the
# reader's own work folder (the bundle byte for byte the same, the product's
# files too, no ZVLeitor.tmp folder left in the scratch folder).
#   zvleitor_verify.sh <ZVZipLog> <ZVLeitor> <make_sample_machine> [emulator]
# With an emulator (the Windows build under Wine) the packer's archiver is the
# 7za.exe beside it; the damages are made on Linux (Debian's 7za, python3) for
# every build alike. A failed case prints "FAILED: <case>: <what>".
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
needs "$3" "the sample-machine builder of a Linux build"
packer=$(realpath "$1")
reader=$(realpath "$2")
builder=$(realpath "$3")
emulator=${4:-}
damage=$here/damage_bundle.py
make_work

make_machine "$builder"
export WINEPREFIX=$machine
run=$work/run
setup "the run folder" mkdir -p "$run"
[ -z "$emulator" ] || setup "the archiver in the run folder" cp "$(dirname "$packer")/7za.exe" "$run/"
update_prefix
# The reader's scratch folder: $TMPDIR on Linux, the prefix's C:\users\<user>\Temp
# under Wine (where Wine keeps its own server's folder in $TMPDIR).
scratch=$work/scratch
setup "the scratch folder" mkdir -p "$scratch"
[ -n "$emulator" ] || export TMPDIR=$scratch

(cd "$run" && timeout 600 "$faketime" "$start" $emulator "$packer" 7 </dev/null >"$work/pack.out" 2>&1)
setup_run "ZVZipLog packs the sample machine" $? "$work/pack.out"
bundle=$work/bundle.zip
setup "the bundle is on the Desktop" cp "$desktop/log_ZVSERV_12_log_ZVCli_777.zip" "$bundle"
sha=$(tr -d '\r' <"$work/pack.out" | sed -n 's/^SHA-256: \([0-9a-f]\{64\}\)$/\1/p')
setup "the packer's console gives the bundle's SHA-256" [ "$sha" = "$(sha256sum <"$bundle" | cut -d' ' -f1)" ]
product=$(product_snapshot)

# A damaged copy of the bundle for one case, in a folder of its own: sets zip.
copy_for() {
  zip=$work/cases/$1/bundle.zip
  mkdir -p "$(dirname "$zip")" && cp "$bundle" "$zip"
}
# The folders the reader may use for its work folder, as one listing.
scratch_listing() {
  find "$scratch" "$c/users" "$c/windows/temp" -path "$desktop" -prune -o -print 2>/dev/null | sort
}

# verify <case> <expected status> <zip> [arguments...]: runs verificar from the
# bundle's folder (a relative path, as on Windows) and checks what every case
# needs; the output is in $out ($err for the error stream) as UTF-8 without CR.
verify() {
  local name=$1 expected=$2 path=$3
  shift 3
  local folder before listing seconds
  folder=$(dirname "$path")
  before=$(sha256sum <"$path")
  listing=$(scratch_listing)
  seconds=$SECONDS
  (cd "$folder" && timeout 120 $emulator "$reader" verificar "$(basename "$path")" "$@" \
    </dev/null >"$work/out.raw" 2>"$work/err.raw")
  status=$?
  took=$((SECONDS - seconds))
  console_text "$work/out.raw" "$work/out"
  console_text "$work/err.raw" "$work/err"
  out=$work/out
  err=$work/err
  check "$name: exit status $expected (was $status, $took s)" \
    $([ $status -eq "$expected" ]; echo $?)
  [ $status -eq "$expected" ] || sed 's/^/    /' "$out" "$err" | head -20
  check "$name: the bundle is unchanged" $([ "$before" = "$(sha256sum <"$path")" ]; echo $?)
  check "$name: nothing but the bundle beside it" \
    $([ "$(ls -A "$folder")" = "$(basename "$path")" ]; echo $?)
  local left
  left=$(diff <(echo "$listing") <(scratch_listing) | sed -n 's/^> //p' | tr '\n' ' ')
  check "$name: nothing left in the scratch folder: ${left:-none}" $([ -z "$left" ]; echo $?)
  check "$name: the product's files are unchanged" $([ "$product" = "$(product_snapshot)" ]; echo $?)
  # Failures first, then warnings, then what held.
  local order
  order=$(grep -a -o -E '^(FALHA|AVISO|OK): ' "$out" | uniq | tr -d ': ' | tr '\n' ' ')
  [[ "$order" =~ ^(FALHA )?(AVISO )?(OK )?$ ]]
  check "$name: FALHA lines first, then AVISO, then OK" $?
}
# line <case> <kind> <text>: a line of that kind that holds the text.
line() {
  grep -a -F -- "$3" "$out" | grep -q "^$2: "
  check "$1: a $2 line names $3" $?
}
# manifest_line <case>: a FALHA line about the manifest, by its entry's name or as "manifesto".
manifest_line() {
  grep -a "^FALHA: " "$out" | grep -q -i manifesto
  check "$1: a FALHA line names the manifest" $?
}
# no_line <case> <kind>: no line of that kind.
no_line() {
  ! grep -a -q "^$2: " "$out"
  check "$1: no $2 line" $?
}

# The whole bundle.
copy_for whole
verify whole 0 "$zip" --sha256 "$sha"
grep -a -q -x "SHA-256: $sha" "$out"
check "whole: the bundle's SHA-256 as the packer printed it" $?
no_line whole FALHA
grep -a -q '^OK: ' "$out"
check "whole: OK lines" $?
verify "whole, SHA-256 in uppercase and blanks" 0 "$zip" \
  --sha256 " $(echo "${sha^^}" | sed 's/.\{8\}/& /g')"
verify "whole, no SHA-256 given" 0 "$zip"
wrong=${sha:0:63}$([ "${sha:63}" = 0 ] && echo 1 || echo 0)
verify "wrong SHA-256" 1 "$zip" --sha256 "$wrong"
line "wrong SHA-256" FALHA SHA-256
verify "a command line it cannot read" 2 "$zip" --sha256
grep -q '^Uso: ZVLeitor' "$err"
check "a command line it cannot read: the usage on the error stream" $?

# Damage to entries.
log=log_ZVSERV_12/Log/ZVServ_161112.log
copy_for flipped
setup "a byte of $log's data changed" python3 "$damage" "$zip" flip "$log"
verify "a byte changed in an entry" 1 "$zip"
line "a byte changed in an entry" FALHA "$log"

removed=log_ZVSERV_12/Log/Trace_161115_1.txt
copy_for removed
setup "7za deletes $removed" quietly 7za d "$zip" "$removed"
verify "an entry removed" 1 "$zip"
line "an entry removed" FALHA "$removed"

added=log_ZVSERV_12/Log/intruso.log
copy_for added
mkdir -p "$work/extra/$(dirname "$added")" && echo "linha de fora" >"$work/extra/$added"
setup "7za adds $added" quietly sh -c 'cd "$1" && 7za a -spd "$2" "$3"' - "$work/extra" "$zip" "$added"
verify "an entry added" 1 "$zip"
line "an entry added" FALHA "$added"

# A log with a card number in clear, the manifest agreeing with its size and
# CRC: only the scan can find it.
pan=4532019473528015
printf '12:00:01.250 TEF venda aprovada NSU 000123 cartao %s valor 10,00\r\n' "$pan" >"$work/pan.log"
printf '12:00:02.004 TEF impressao do comprovante\r\n' >>"$work/pan.log"
offset=$(($(grep -b -o "$pan" "$work/pan.log" | cut -d: -f1)))
planted=log_ZVSERV_12/Log/ZVServ_161117.log
copy_for pan
setup "a log with a card number in clear" python3 "$damage" "$zip" replace "$planted" "$work/pan.log"
verify "a card number in clear" 1 "$zip"
line "a card number in clear" FALHA "$planted"
# Where in the entry: any byte of the number, counted from 0 or 1.
grep -a "^FALHA: " "$out" | grep -F "$planted" | grep -o -w -E '[0-9]+' |
  awk -v first="$offset" -v last="$((offset + ${#pan}))" '$1 >= first && $1 <= last {found = 1}
    END {exit !found}'
check "a card number in clear: its line gives where it is (bytes $offset to $((offset + ${#pan} - 1)))" $?
! grep -a -q -e "$pan" -e "${pan:6:6}" "$out" "$err"
check "a card number in clear: the output never holds its digits" $?

# The manifest against the archive.
copy_for size
setup "the manifest's size of $log changed" python3 "$damage" "$zip" row-number arquivo "$log" 1
verify "a size in the manifest" 1 "$zip"
line "a size in the manifest" FALHA "$log"
export=log_ZVSERV_12/term01_ZV_160820_161118.txt
copy_for count
setup "the manifest's record count of $export changed" \
  python3 "$damage" "$zip" row-number exportacao "$export" 1
verify "an export's record count" 1 "$zip"
line "an export's record count" FALHA "$export"

# What is no bundle, and bundles that lie.
mkdir -p "$work/cases/text"
printf 'isto n\xe3o \xe9 um zip\r\n' >"$work/cases/text/bundle.zip"
verify "a text file" 2 "$work/cases/text/bundle.zip"
copy_for cut
setup "the bundle cut short" truncate -s $(($(stat -c %s "$bundle") / 2)) "$zip"
verify "a bundle cut short" 2 "$zip"
copy_for header
setup "the manifest's header line removed" python3 "$damage" "$zip" drop-header
verify "a manifest without its header" 2 "$zip"
copy_for no-manifest
setup "7za deletes the manifest" quietly 7za d "$zip" ZVZipLog_Manifesto.txt
verify "no manifest" 1 "$zip"
manifest_line "no manifest"
copy_for six
setup "a manifest row of six columns" python3 "$damage" "$zip" row-cut execucao computador
verify "a manifest row of six columns" 1 "$zip"
manifest_line "a manifest row of six columns"
copy_for foreign
setup "a manifest row with byte 0x81" python3 "$damage" "$zip" row-byte execucao computador 81
verify "a manifest byte outside Windows-1252" 1 "$zip"
manifest_line "a manifest byte outside Windows-1252"

# Names that would write outside the folder they are unpacked into, each
# listed in the manifest with its size and CRC.
echo "fora da pasta" >"$work/outside.txt"
for name in ../x /abs C:/x; do
  copy_for "name$(echo "$name" | tr -c 'a-zA-Z0-9\n' _)"
  setup "an entry named $name" python3 "$damage" "$zip" add "$name" "$work/outside.txt"
  verify "an entry named $name" 1 "$zip"
  line "an entry named $name" FALHA "$name"
done

# A zip bomb: a log whose headers (and manifest) claim 100 GiB, its stream 1
# GiB of zeros. It is refused in seconds without being written out.
bomb=log_ZVSERV_12/Log/ZVServ_161116.log
copy_for bomb
setup "a zip bomb in place of $bomb" python3 "$damage" "$zip" bomb "$bomb"
peak=$work/peak
used() { du -s -k "$scratch" "$c/users" 2>/dev/null | awk '{s += $1} END {print s}'; }
base=$(used)
(most=0
 while :; do
   grown=$(($(used) - base))
   [ "$grown" -gt "$most" ] && most=$grown && echo "$most" >"$peak"
   sleep 0.2
 done) &
watcher=$!
verify "a zip bomb" 1 "$zip"
kill "$watcher" 2>/dev/null
wait "$watcher" 2>/dev/null
check "a zip bomb: refused within 60 s (took $took s)" $([ "$took" -le 60 ]; echo $?)
line "a zip bomb" FALHA "$bomb"
grown=$(cat "$peak" 2>/dev/null || echo 0)
check "a zip bomb: the scratch folder grew by at most 64 MB (grew $((grown / 1024)) MB)" \
  $([ "$grown" -le 65536 ]; echo $?)
finish
