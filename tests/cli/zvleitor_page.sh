#!/usr/bin/env bash
# ZVLeitor on a bundle the packer of the same build made from the sample
# machine on a fixed day: resumo, then relatorio, whose page is opened from
# its file in headless Chromium. The rendered page gives the verdict and the
# counts resumo printed, holds no outside address, and a screenshot of it is
# kept for people to look at. The reader writes only its page beside the
# bundle, never over a file without --substituir, leaves no work folder, and
# the product's files stay as they were.
#   zvleitor_page.sh <ZVZipLog> <BenchMark> <ZVLeitor> <make_sample_machine> <screenshot.png> [emulator]
# Chromium is looked for in $CHROMIUM, then on the search path; without it
# the test is skipped.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
needs "$4" "the sample-machine builder of a Linux build"
chromium=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
[ -n "$chromium" ] && [ -x "$chromium" ] ||
  { echo "skipped: Chromium is missing (tools/install-deps.sh installs it, or set CHROMIUM)"; exit 77; }
packer=$(realpath "$1")
benchmark=$(realpath "$2")
reader=$(realpath "$3")
builder=$(realpath "$4")
screenshot=$5
emulator=${6:-}
make_work

make_machine "$builder"
export WINEPREFIX=$machine
run=$work/run
setup "the run folder" mkdir -p "$run"
setup "BenchMark in the run folder" cp "$benchmark" "$run/"
[ -z "$emulator" ] || setup "the archiver in the run folder" cp "$(dirname "$packer")/7za.exe" "$run/"
update_prefix
before=$(product_snapshot)
(cd "$run" && timeout 600 "$faketime" "$start" $emulator "$packer" 7 </dev/null >"$work/packer.out" 2>&1)
test -f "$desktop/log_ZVSERV_12_log_ZVCli_777.zip"
setup_run "the packer makes the bundle" $? "$work/packer.out"

# The desk's folder holds the bundle; the reader's scratch folder is one of the
# test's own on Linux, the prefix's C:\users\<user>\Temp under Wine (where
# Wine keeps its own server's folder in $TMPDIR).
desk=$work/mesa
setup "the desk's folder" mkdir -p "$desk" "$work/tmp"
setup "the bundle in the desk's folder" cp "$desktop/log_ZVSERV_12_log_ZVCli_777.zip" "$desk/pacote.zip"
[ -n "$emulator" ] || export TMPDIR=$work/tmp
desk_files() { (cd "$desk" && find . -type f -exec sha256sum {} + | sort); }
desk_before=$(desk_files)
# reader <output> <args...>: ZVLeitor in the desk's folder; sets status, its output as UTF-8.
reader() {
  local output=$1
  shift
  (cd "$desk" && timeout 300 $emulator "$reader" "$@" </dev/null >"$work/raw" 2>"$work/err")
  status=$?
  if [ -n "$emulator" ]; then iconv -f cp1252 -t utf-8 <"$work/raw"; else cat "$work/raw"; fi |
    tr -d '\r' >"$output"
}

reader "$work/resumo" resumo pacote.zip
head -12 "$work/resumo"
check "resumo: status 0 or 1 (was $status)" $([ $status -le 1 ]; echo $?)
[ "$desk_before" = "$(desk_files)" ]
check "resumo writes nothing beside the bundle" $?
summary_status=$status

reader "$work/relatorio" relatorio pacote.zip
check "relatorio: the status of resumo (was $status, resumo $summary_status)" \
  $([ $status -eq $summary_status ]; echo $?)
page=$desk/pacote.html
require "relatorio writes pacote.html beside the bundle" $([ -f "$page" ]; echo $?)
[ "$desk_before" = "$(desk_files | grep -v ' ./pacote.html$')" ]
check "relatorio writes nothing else beside the bundle" $?
page_sum=$(sha256sum "$page")
reader "$work/again" relatorio pacote.zip
check "relatorio over the page without --substituir: status 1 (was $status)" $([ $status -eq 1 ]; echo $?)
[ "$page_sum" = "$(sha256sum "$page")" ]
check "the page is left as it was" $?
reader "$work/nowhere" relatorio pacote.zip -o falta/p.html
check "a page that cannot be written: status 1 (was $status)" $([ $status -eq 1 ]; echo $?)
[ ! -e "$desk/falta" ] && [ "$desk_before" = "$(desk_files | grep -v ' ./pacote.html$')" ]
check "nothing of it is left" $?
reader "$work/replaced" relatorio pacote.zip --substituir
check "relatorio --substituir: the status of resumo (was $status)" $([ $status -eq $summary_status ]; echo $?)
[ "$page_sum" = "$(sha256sum "$page")" ]
check "the page replaced is the same page" $?

leftover=$( (find "$work/tmp" -mindepth 1; find "$machine/drive_c" -name 'ZVLeitor.tmp*') 2>/dev/null)
[ -z "$leftover" ]
check "the reader's work folders are gone: ${leftover:-none left}" $?
[ "$before" = "$(product_snapshot)" ]
check "the product's files are unchanged" $?

! grep -q -i -E 'https?:|//|url\(|@import' "$page"
check "the page holds no outside address" $?
grep -q "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none';" "$page"
check "the page forbids every outside request" $?

browser=("$chromium" --headless --disable-gpu --disable-quic --no-first-run
         --disable-background-networking --disable-component-update --disable-sync)
[ "$(id -u)" -eq 0 ] && browser+=(--no-sandbox)
profile() { mktemp -d "$work/chromium.XXXXXX"; }
timeout 120 "${browser[@]}" --user-data-dir="$(profile)" --dump-dom "file://$page" >"$work/dom" 2>"$work/chromium.err"
require "Chromium renders the page (status $?)" $([ -s "$work/dom" ]; echo $?)
python3 - "$work/resumo" "$work/dom" <<'PYTHON'
import html, re, sys
summary = open(sys.argv[1], encoding="utf-8").read()
dom = open(sys.argv[2], encoding="utf-8").read()
def line(pattern):
    found = re.search(pattern, summary, re.M)
    return found.group(1) if found else None
def element(id):
    found = re.search(r'id="%s"[^>]*>([^<]*)<' % id, dom)
    return html.unescape(found.group(1)) if found else None
failed = 0
for what, printed, shown in [
        ("verdict", line(r"^Veredito: (.*)$"), element("veredito")),
        ("red flags", line(r"^Alertas \((\d+)\):$"), element("alertas")),
        ("files collected", line(r"^  Arquivos coletados: (\d+) "), element("arquivos")),
        ("files left out", line(r"^  Deixados de fora: (\d+)$"), element("deixados")),
        ("card numbers masked", line(r"^  N.meros de cart.o mascarados: (\d+) "), element("mascarados")),
        ("history files", line(r"^  Arquivos de hist.rico lidos: (\d+) "), element("historicos")),
        ("records", line(r"^  Registros lidos: (\d+)$"), element("registros")),
        ("records in the period", line(r"^  No per.odo: (\d+);"), element("no-periodo")),
        ("days without a record", line(r"^  Dias do per.odo sem registro: (\d+)"), element("dias-sem-registro"))]:
    same = printed is not None and printed == shown
    print("%s: %s: resumo %r, page %r" % ("ok" if same else "FAILED", what, printed, shown))
    failed += not same
sys.exit(1 if failed else 0)
PYTHON
check "the rendered page gives resumo's verdict and counts" $?
grep -q '<svg class="grafico"' "$work/dom"
check "the rendered page holds the program's charts" $?

mkdir -p "$(dirname "$screenshot")"
rm -f "$screenshot"
timeout 120 "${browser[@]}" --user-data-dir="$(profile)" --hide-scrollbars --window-size=1000,2600 \
  --screenshot="$screenshot" "file://$page" >/dev/null 2>>"$work/chromium.err"
check "a screenshot of the page is kept as $screenshot" $([ -s "$screenshot" ]; echo $?)
finish
