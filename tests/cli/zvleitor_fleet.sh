#!/usr/bin/env bash
# The desk's views on a catalogue of the fleet fixture's bundles (packer-made,
# overlapping periods, a failing and a card-bearing one), on the fixture's
# day: each day loja shows is its owner's as that bundle's own resumo counts
# it; frota's shops, silences and limit flags are resumo's; redes adds up the
# owned days; comparar finds the overlapping bundles' common days; a limit
# changed in ZVLeitor.ini after ingest changes the fleet's flags without
# reading a bundle again; the fleet's page, opened in headless Chromium,
# shows frota's figures, and is never written over the catalogue.
#   zvleitor_fleet.sh <make_sample_fleet> <ZVLeitor> <screenshot.png> [emulator]
# Chromium is looked for in $CHROMIUM, then on the search path; without it
# the page's checks fail.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
. "$here/fleet_fixture.sh"
needs "$1" "the fleet maker of a Linux build"
maker=$(realpath "$1")
screenshot=$(realpath -m "$3")
emulator=${4:-}
make_work

setup "the fleet fixture" fleet_fixture "$maker" "$work/f"
# The reader in a folder of its own, so that its ZVLeitor.ini can change.
bin=$work/bin
setup "the reader's folder" mkdir -p "$bin"
setup "the reader" cp "$(realpath "$2")" "$bin/"
reader=$bin/$(basename "$2")
setup "the desk's limits" cp "$zv_tests/../kit/ZVLeitor.ini" "$bin/"
update_prefix

# zv <output> <arguments...>: the reader in the work folder on the fixture's
# day, its console as UTF-8 in <output>; sets status.
zv() {
  local out=$1
  shift
  (cd "$work" && timeout 300 "$faketime" "$start" $emulator "$reader" "$@" </dev/null >"$out.raw" 2>&1)
  status=$?
  console_text "$out.raw" "$out"
}

zv "$work/catalogar" catalogar cat.db f/pacotes
setup_run "catalogar" "$([ $status -eq 1 ] && echo 0 || echo $status)" "$work/catalogar"
check "catalogar says the card-bearing bundle is kept as its SHA-256 alone" \
  "$(grep -q 'cartao.zip: catalogado só pelo SHA-256' "$work/catalogar"; echo $?)"

for bundle in "$work"/f/pacotes/*.zip; do
  name=$(basename "$bundle" .zip)
  zv "$work/resumo-$name" resumo "f/pacotes/$name.zip"
done

# Every day loja shows of the shop with overlapping bundles is counted as its
# owner's own resumo counts that day; the newest bundle owns its whole period.
zv "$work/loja.tsv" loja cat.db 1008 --tsv
require "loja answers (status $status)" "$([ $status -eq 0 ]; echo $?)"
python3 - "$work" <<'PYTHON'
import glob, os, re, sys
work = sys.argv[1]
owners = {}
for path in glob.glob(work + "/resumo-*"):
    if path.endswith(".raw"):
        continue
    text = open(path, encoding="utf-8").read()
    days = dict(re.findall(r"^    (\d\d/\d\d/\d{4}): \d+ \((pendente .*)\)$", text, re.M))
    owners[os.path.basename(path)[len("resumo-"):]] = days
rows = open(work + "/loja.tsv", encoding="utf-8").read().splitlines()
failed = 0
shas = {}
for line in open(work + "/catalogar", encoding="utf-8"):
    found = re.match(r".*[/\\]([^/\\]+)\.zip: catalogado \(([0-9a-f]{64})\)", line)
    if found:
        shas[found.group(2)[:12]] = found.group(1)
for row in rows[1:]:
    day, pending, confirmed, failed_, running, files, size, who = row.split("\t")
    sha = who.split(": ")[1].split(",")[0]
    expected = owners[shas[sha]].get(day)
    shown = "pendente %s, confirmada %s, desfeita ou falha %s, em curso %s" % (pending, confirmed, failed_, running)
    if expected != shown:
        print("FAILED: loja %s (owner %s): %s; its resumo: %s" % (day, shas[sha], shown, expected))
        failed += 1
newest = [r for r in rows[1:] if r.startswith("18/11/2016")]
if len(rows) != 10 or not newest or shas[newest[0].split("\t")[7].split(": ")[1].split(",")[0]] != \
        "log_ZVSERV_1008_log_ZVCli_7027-20161118":
    print("FAILED: loja's days: %d rows, 18/11 owned by the newest bundle" % (len(rows) - 1))
    failed += 1
print("ok: each of loja's days is its owner's resumo" if failed == 0 else "")
sys.exit(1 if failed else 0)
PYTHON
check "loja's days are their owners' own counts" $?

# frota: the fixture's shops, the silent ones, and the low grades as resumo flags them.
zv "$work/frota" frota cat.db
require "frota answers (status $status)" "$([ $status -eq 0 ]; echo $?)"
grep -q -F 'Frota em 18/11/2016, últimos 7 dia(s): 4 loja(s), 4 máquina(s), 8 pacote(s)' "$work/frota"
check "frota counts the fixture's shops, machines and bundles" $?
grep -q -F 'Enviaram: 2; em silêncio: 2; com falhas ou alertas: 2' "$work/frota"
check "frota finds the two silent shops and the two flagged ones" $?
grep -q -F 'Pacotes com número de cartão em claro: 1' "$work/frota"
check "frota counts the card-bearing bundle" $?
low=$(ls "$work"/resumo-log_ZVCli_7027 2>/dev/null)
grep 'ALERTA BenchMark: nota' "$low" | sed 's/^  //' | sort >"$work/low.resumo"
grep 'L02-CAIXA2: ALERTA BenchMark: nota' "$work/frota" | sed 's/^ *L02-CAIXA2: //' | sort >"$work/low.frota"
check "frota's low-grade flags are resumo's ($(wc -l <"$work/low.resumo") of them)" \
  "$([ -s "$work/low.resumo" ] && cmp -s "$work/low.resumo" "$work/low.frota"; echo $?)"
grep -q 'identificador vazio (XXXX)' "$work/frota"
check "frota flags the shop keyed by its computer's name" $?
! grep -q -F '4111111111111111' "$work/frota" "$work/catalogar" && ! grep -a -q -F '4111111111111111' "$work"/cat.db*
check "the card number is nowhere in the catalogue or the views" $?

# redes: 18/11's records are those of the bundles whose period holds that day.
zv "$work/redes.tsv" redes cat.db --dias 3 --tsv
require "redes answers (status $status)" "$([ $status -eq 0 ]; echo $?)"
total=$(awk -F'\t' '$2 == "18/11/2016" {s += $3} END {print s + 0}' "$work/redes.tsv")
expected=0
for name in log_ZVSERV_1008_log_ZVCli_7027-20161118 log_ZVCli_7027; do
  day=$(sed -n 's|^    18/11/2016: \([0-9]*\) (pendente .*|\1|p' "$work/resumo-$name")
  expected=$((expected + ${day:-0}))
done
check "redes counts 18/11 as the owning bundles' resumo ($total, $expected)" \
  "$([ "$total" -eq "$expected" ] && [ "$expected" -gt 0 ]; echo $?)"

zv "$work/comparar" comparar f/pacotes/log_ZVSERV_1008_log_ZVCli_7027-20161118.zip \
  f/pacotes/log_ZVSERV_1008_log_ZVCli_7027-20161116.zip
grep -q -F 'Mais antigo: log_ZVSERV_1008_log_ZVCli_7027-20161116.zip' "$work/comparar" &&
  grep -q -F 'Dias em comum (5)' "$work/comparar"
check "comparar puts the earlier start first and finds the five common days" $?
sha=$(sed -n 's|.*-20161118.zip: catalogado (\([0-9a-f]*\)).*|\1|p' "$work/catalogar")
zv "$work/comparar-lojas" comparar --catalogo cat.db "$sha" f/pacotes/log_ZVSERV_LJ-0004_log_ZVCli_CX04.zip
grep -q -F 'Os pacotes são de lojas diferentes' "$work/comparar-lojas"
check "comparar says first that the bundles are of different shops" $?

# A limit changed after ingest: no grade is low any more, and the share of
# failed records that the 18/11 bundle's resumo now flags is flagged in frota.
sed -i -e 's/^NotaMinima\(Criptografia\|Escrita\|Leitura\)=.*/NotaMinima\1=1/' \
  -e 's/^PercentualMaximoNaoOk=.*/PercentualMaximoNaoOk=5/' "$bin/ZVLeitor.ini"
zv "$work/frota2" frota cat.db
zv "$work/resumo2" resumo f/pacotes/log_ZVSERV_1008_log_ZVCli_7027-20161118.zip
! grep -q 'ALERTA BenchMark: nota' "$work/frota2"
check "with lower minimum grades frota flags no grade" $?
flag=$(grep -m1 'ALERTA transações: .*% com falha' "$work/resumo2" | sed 's/^  //')
[ -n "$flag" ] && grep -q -F "L02-SERVIDOR: $flag" "$work/frota2"
check "with a lower failed share frota flags what resumo flags (${flag:0:50})" $?

# The fleet's page: never over the catalogue, frota's figures (with the
# changed limits) in Chromium.
zv "$work/pagina-catalogo" frota cat.db -o cat.db --substituir
check "the page is never written over the catalogue (status $status)" \
  "$([ $status -eq 1 ] && grep -q 'próprio catálogo' "$work/pagina-catalogo"; echo $?)"
zv "$work/pagina" frota cat.db -o frota.html
page=$work/frota.html
require "frota -o writes the page (status $status)" "$([ $status -eq 0 ] && [ -s "$page" ]; echo $?)"
zv "$work/pagina-de-novo" frota cat.db -o frota.html
check "an existing page is replaced only with --substituir" "$([ $status -eq 1 ]; echo $?)"
! grep -q -i -E 'https?:|//|url\(|@import' "$page"
check "the page holds no outside address" $?
chromium=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
require "Chromium is here (tools/install-deps.sh installs it, or set CHROMIUM)" \
  "$([ -n "$chromium" ] && [ -x "$chromium" ]; echo $?)"
headless_browser "$chromium"
timeout 120 "${browser[@]}" --user-data-dir="$(profile)" --dump-dom "file://$page" >"$work/dom" \
  2>"$work/chromium.err"
require "Chromium renders the page" "$([ -s "$work/dom" ]; echo $?)"
# The page is drawn with the limits as they are now: frota's second answer.
python3 - "$work/frota2" "$work/dom" <<'PYTHON'
import html, re, sys
fleet = open(sys.argv[1], encoding="utf-8").read()
dom = open(sys.argv[2], encoding="utf-8").read()
def printed(pattern):
    found = re.search(pattern, fleet, re.M)
    return found.group(1) if found else None
def shown(id):
    found = re.search(r'id="%s"[^>]*>([^<]*)<' % id, dom)
    return html.unescape(found.group(1)) if found else None
failed = 0
for id, pattern in [("lojas", r"(\d+) loja\(s\),"), ("maquinas", r"(\d+) máquina\(s\), \d+ pacote"),
                    ("pacotes", r"(\d+) pacote\(s\)$"), ("enviaram", r"Enviaram: (\d+);"),
                    ("silenciosas", r"em silêncio: (\d+);"), ("com-problemas", r"com falhas ou alertas: (\d+)"),
                    ("com-cartao", r"cartão em claro: (\d+)")]:
    if printed(pattern) is None or printed(pattern) != shown(id):
        print("FAILED: the page's %s is %s, frota printed %s" % (id, shown(id), printed(pattern)))
        failed += 1
worst = re.findall(r'<td class="nome">([^<]*)</td>', dom)
listed = re.findall(r"^  Loja (\S+): \d+ falha", fleet, re.M)
if [html.unescape(w) for w in worst] != listed:
    print("FAILED: the page's shops %s, frota's %s" % (worst, listed))
    failed += 1
if '<svg class="grafico"' not in dom:
    print("FAILED: the page has no grade chart")
    failed += 1
sys.exit(1 if failed else 0)
PYTHON
check "the rendered page shows frota's figures and shops, worst first" $?
mkdir -p "$(dirname "$screenshot")"
rm -f "$screenshot"
timeout 120 "${browser[@]}" --user-data-dir="$(profile)" --hide-scrollbars \
  --window-size=1000,2000 --screenshot="$screenshot" "file://$page" >/dev/null 2>>"$work/chromium.err"
check "a screenshot of the page is kept as $screenshot" "$([ -s "$screenshot" ]; echo $?)"
finish
