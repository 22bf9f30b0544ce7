#!/usr/bin/env bash
# ZVLeitor on a bundle the packer of the same build made from the sample
# machine on a fixed day: resumo, then relatorio, whose page is opened from
# its file in headless Chromium. The rendered page opens with the shop, its
# period and when it was packed, then the verdict coloured by the worst flag
# and resumo's flags, and gives the counts resumo printed; it holds no
# outside address. A screenshot of it and the first page of it printed to PDF
# are kept for people to look at, and the same for a copy of the bundle with
# a damaged log. The reader writes only its page beside the bundle, never
# over a file without --substituir, leaves no work folder, and the product's
# files stay as they were.
#   zvleitor_page.sh <ZVZipLog> <BenchMark> <ZVLeitor> <make_sample_machine> <screenshot.png> [emulator]
# The PDF and its first page lie beside the screenshot (<name>.pdf,
# <name>-pdf.png), the damaged bundle's as <name>-danificado*.
# Chromium is looked for in $CHROMIUM, then on the search path; without it
# the test is skipped. The PDF's page is drawn by pdftoppm and read by
# pdftotext (poppler-utils, which tools/install-deps.sh installs).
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

headless_browser "$chromium"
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
        ("days without a record", line(r"^  Dias do per.odo sem registro: (\d+)"), element("dias-sem-registro")),
        ("the period", line(r"^  Per.odo: (.*)$"), (element("periodo") or "").split(" (")[0]),
        ("when it was packed", line(r"^  In.cio: .*; fim: (.*)$"), element("empacotado")),
        ("the kit", line(r"^  Vers.o do kit: (.*)$"), (element("kit") or "").split(" (")[0])]:
    same = printed is not None and printed == shown
    print("%s: %s: resumo %r, page %r" % ("ok" if same else "FAILED", what, printed, shown))
    failed += not same
# The sample shop sold on every day of the period: the charts show a shop's days.
sold = element("no-periodo") or "0"
every_day = int(sold) > 0 and element("dias-sem-registro") == "0"
print("%s: the sample's records fall in the period, some every day: %s" % ("ok" if every_day else "FAILED", sold))
failed += not every_day
shop = element("nome-loja") or ""
for part in ["Computador " + (line(r"^  Computador: (.*)$") or "?")] + [
        kind + " " + number for kind, number in re.findall(r"^  Componente: (servidor|cliente) (\d+) ", summary, re.M)]:
    print("%s: the shop's heading names %r: %r" % ("ok" if part in shop else "FAILED", part, shop))
    failed += part not in shop
# Every flag resumo printed, with what it is about, in the page's table.
listed = re.search(r"^Alertas \(\d+\):\n((?:  .*\n)*)", summary, re.M)
printed = [each.strip() for each in listed.group(1).splitlines()] if listed else []
rows = re.findall(r'<tr class="(\w+)"><td class="peso">(\w+)</td><td>([^<]*)</td><td>([^<]*)</td></tr>', dom)
shown = ["%s %s: %s" % (label, html.unescape(about), html.unescape(text)) for _, label, about, text in rows]
if printed == ["nenhum"]: printed = []
same = printed == shown
print("%s: the page's flags are resumo's: %r / %r" % ("ok" if same else "FAILED", printed, shown))
failed += not same
worst = {"FALHA": "falha", "AVISO": "aviso", "ALERTA": "alerta"}.get(printed[0].split()[0] if printed else "", "inteiro")
box = re.search(r'id="caixa-veredito" class="(\w+)"', dom)
same = box is not None and box.group(1) == worst
print("%s: the verdict's colour is the worst flag's (%s): %s" % ("ok" if same else "FAILED", worst, box and box.group(1)))
failed += not same
# Before anything else: the shop, its period, when it was packed, the verdict, the flags.
order = [dom.find(mark) for mark in ('id="nome-loja"', 'id="periodo"', 'id="empacotado"',
                                      'id="veredito"', 'class="alertas"', "<svg")]
same = -1 not in order and order == sorted(order) and "<section" not in dom[:order[0]]
print("%s: the page opens with the shop, the period, the packing, the verdict and the flags: %r"
      % ("ok" if same else "FAILED", order))
failed += not same
sys.exit(1 if failed else 0)
PYTHON
check "the rendered page gives resumo's shop, verdict, flags and counts, in that order" $?
grep -q '<svg class="grafico"' "$work/dom" && grep -q '<table class="valores">' "$work/dom"
check "the rendered page holds the program's charts, each with its values" $?

# keep <page> <name> <height>: a screenshot of the page and its first printed
# page (PNG) beside it; the printed text in $work/page<name>.txt (the first
# page) and $work/page<name>-all.txt.
keep() {
  local page=$1 stem=${screenshot%.png}$2
  rm -f "$stem.png" "$stem.pdf" "$stem-pdf.png"
  timeout 120 "${browser[@]}" --user-data-dir="$(profile)" --hide-scrollbars --window-size=1000,$3 \
    --screenshot="$stem.png" "file://$page" >/dev/null 2>>"$work/chromium.err"
  check "a screenshot of the page is kept as $stem.png" $([ -s "$stem.png" ]; echo $?)
  timeout 120 "${browser[@]}" --user-data-dir="$(profile)" --no-pdf-header-footer \
    --print-to-pdf="$stem.pdf" "file://$page" >/dev/null 2>>"$work/chromium.err"
  check "the page printed to PDF is kept as $stem.pdf" $([ -s "$stem.pdf" ]; echo $?)
  if ! command -v pdftoppm >/dev/null || ! command -v pdftotext >/dev/null; then
    check "pdftoppm and pdftotext are here (tools/install-deps.sh installs poppler-utils)" 1
    return
  fi
  pdftoppm -png -r 90 -f 1 -l 1 -singlefile "$stem.pdf" "$stem-pdf"
  check "its first printed page is kept as $stem-pdf.png" $([ -s "$stem-pdf.png" ]; echo $?)
  pdftotext -layout -f 1 -l 1 "$stem.pdf" "$work/page$2.txt"
  pdftotext -layout "$stem.pdf" "$work/page$2-all.txt"
}
mkdir -p "$(dirname "$screenshot")"
keep "$page" "" 2600
# printed <name> <text> <what>: the printed text holds the page's text.
printed() {
  tr -s ' \n' '  ' <"$work/page$1.txt" | grep -q -F "$2"
  check "$3" $?
}
verdict=$(sed -n 's/^Veredito: //p' "$work/resumo")
printed "" "$verdict" "the first printed page carries the verdict"
printed "" "$(sed -n 's/^  Computador: /Computador /p' "$work/resumo")" "the first printed page names the shop"
printed "" "Alertas" "the first printed page carries the flags"
tr -s ' \n' '  ' <"$work/page-all.txt" | grep -q -F "Valores do gr"
check "the printed page carries the charts' values" $?

# The same bundle with a log of the period damaged: a failure the verdict's
# colour and the flags give first, and a log drawn apart in its chart.
damaged_log=log_ZVSERV_12/Log/ZVServ_161115.log
setup "the damaged bundle" cp "$desk/pacote.zip" "$desk/danificado.zip"
setup "a byte of $damaged_log changed" python3 "$here/damage_bundle.py" "$desk/danificado.zip" flip "$damaged_log"
reader "$work/damaged" relatorio danificado.zip
check "relatorio of the damaged bundle: status 1 (was $status)" $([ $status -eq 1 ]; echo $?)
timeout 120 "${browser[@]}" --user-data-dir="$(profile)" --dump-dom "file://$desk/danificado.html" \
  >"$work/damaged-dom" 2>>"$work/chromium.err"
grep -q 'id="caixa-veredito" class="falha"' "$work/damaged-dom"
check "the damaged bundle's verdict has a failure's colour" $?
grep -q "<td class=\"peso\">FALHA</td><td>[^<]*</td><td>$damaged_log: " "$work/damaged-dom"
check "the damaged bundle's flags name the log" $?
grep -q 'com FALHA na verifica' "$work/damaged-dom"
check "the damaged log is drawn apart in the log chart" $?
keep "$desk/danificado.html" -danificado 2600
printed -danificado "$damaged_log" "the damaged bundle's first printed page names the log"
rm -f "$desk/danificado.zip" "$desk/danificado.html"
finish
