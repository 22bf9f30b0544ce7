#!/usr/bin/env bash
# ZVZipLog on a shop machine that is not the tidy one: links where package
# folders go, a Desktop setting that is empty, relative or missing, names too
# long to form, read-only logs, an archiver that lies, two runs at once.
# Every row checks the exit status (and, on Linux, the box text), that nothing
# outside the Desktop changed and that the product's files are byte-identical.
#   zvziplog_hostile.sh <ZVZipLog> <make_sample_machine> <archiver_standin> [emulator]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
needs "$2" "the sample-machine builder of a Linux build"
program=$(realpath "$1")
builder=$(realpath "$2")
standin=$(realpath "$3")
emulator=${4:-}
make_work
cleanup() {
  [ -n "${desktop:-}" ] && mountpoint -q "$desktop" 2>/dev/null && umount "$desktop"
  remove_work
}
trap cleanup EXIT

make_machine "$builder"
export WINEPREFIX=$machine
outside=$work/outside  # what links point to: never the packer's to touch
setup "the folder outside the machine" mkdir -p "$outside/sub"
setup "files outside the machine" sh -c 'echo keep >"$1/keep.txt" && echo deep >"$1/sub/deep.txt"' - "$outside"

# The folder the packer runs in holds its own copy, as a technician's folder
# does, so that a stand-in archiver there is found first on both builds.
run=$work/run
setup "the run folder" mkdir -p "$run"
setup "the program in the run folder" cp "$program" "$run/"
program=$run/$(basename "$program")
if [ -n "$emulator" ]; then
  setup "the archiver in the run folder" cp "$(dirname "$1")/7za.exe" "$run/7za.exe"
  wineserver=$(dirname "$emulator")/wineserver64
  # The prefix's update must be over before the clock is faked for a run.
  update_prefix
  real_archiver=$run/7za-real.exe
  setup "the real archiver beside the stand-in" cp "$run/7za.exe" "$real_archiver"
else
  real_archiver=$run/7za-real
  setup "the real archiver beside the stand-in" ln -s "$(command -v 7za)" "$real_archiver"
fi

# A path as the program under test takes it: through drive Z: under Wine.
winpath() { if [ -n "$emulator" ]; then echo "Z:${1//\//\\}"; else echo "$1"; fi; }

desktop_value="C:\\users\\$user\\Desktop"
set_desktop() {  # set_desktop <Windows path text> (Linux build only, see below)
  [ -n "$emulator" ] && return
  local escaped=${1//\\/\\\\}
  python3 - "$machine/user.reg" "$escaped" <<'EOF'
import re, sys
path, value = sys.argv[1], sys.argv[2]
text = open(path, encoding="latin-1").read()
text = re.sub(r'^"Desktop"=".*"$', lambda m: '"Desktop"="%s"' % value, text, flags=re.M)
open(path, "w", encoding="latin-1").write(text)
EOF
}

# Everything but the Desktop, the run folder and what Wine keeps for itself.
elsewhere() {
  (cd "$work" && find outside -printf '%p %y %l\n' -type f -exec sha256sum {} + | sort)
  (cd "$c" && find . \( -path ./windows -o -path "./users/$user/Desktop" -o -path "./users/*/AppData" \
      -o -path "./users/*/Temp" -o -path ./ProgramData -o -path './Program Files*' \) -prune \
      -o -printf '%p %y %l\n' | sort)
  ls "$run"
}
product_before=$(product_snapshot)

input=/dev/null  # what the run reads as its input
pack() {  # pack [env...]: runs "ZVZipLog 7" in the run folder; sets status, err
  (cd "$run" && timeout 600 env "$@" "$faketime" "$start" $emulator "$program" 7 <"$input" \
    >"$work/out" 2>"$work/err")
  status=$?
  err=$(tr -d '\r' <"$work/err")
}

# One row: a fresh Desktop, the row's setting, a run, the checks, then undone.
row() {  # row <name> <expected status> <box text (Linux) or -> [env...]
  local name=$1 expected=$2 text=$3
  shift 3
  local before
  before=$(elsewhere)
  pack "$@"
  check "$name: exit status $expected (was $status)" $([ "$status" -eq "$expected" ]; echo $?)
  if [ -z "$emulator" ] && [ "$text" != - ]; then
    [[ "$err" == *"$text"* ]]
    check "$name: the box says \"$text\"" $?
  fi
  [ "$before" = "$(elsewhere)" ]
  check "$name: nothing outside the Desktop changed" $?
  [ "$product_before" = "$(product_snapshot)" ]
  check "$name: the product's files are byte-identical" $?
}
reset_desktop() {
  rm -rf "$desktop"
  mkdir -p "$desktop"
  set_desktop "$desktop_value"
}
archive=$desktop/log_ZVSERV_12_log_ZVCli_777.zip

# Links where package folders go: removed as links, their targets untouched.
# Wine 8 cannot remove a link, so the Windows build stops with the folder error.
links_status=0
[ -n "$emulator" ] && links_status=1
reset_desktop
ln -s "$outside" "$desktop/log_ZVSERV_12"
row "link named like a package folder" $links_status -
reset_desktop
mkdir -p "$desktop/log_ZVCli_777/Log"
ln -s "$outside" "$desktop/log_ZVCli_777/Log/linked"
[ -z "$emulator" ] && ln -s "$outside/keep.txt" "$desktop/log_ZVCli_777/Log/keep.txt"
row "links inside a leftover package folder" $links_status -

# Desktop settings that name no folder of their own. Under Wine its desktop
# rewrites "Shell Folders" from "User Shell Folders" as a program starts, so an
# odd setting does not hold there; the in-process tests cover both builds.
if [ -z "$emulator" ]; then
  for value in "" ".." "Desktop"; do
    reset_desktop
    set_desktop "$value"
    row "Desktop \"$value\"" 1 "Não foi possivel ler o caminho do Desktop"
    [ -z "$(find "$run/.." "$c" -maxdepth 1 -name '*.zip')" ]
    check "Desktop \"$value\": no archive anywhere near" $?
  done
  reset_desktop
  set_desktop "C:\\users\\$user\\NoDesktop"
  row "missing Desktop folder" 1 "Não foi possivel criar as pastas no Desktop"
  reset_desktop
  set_desktop "Q:\\users\\$user\\Desktop"
  row "Desktop on a drive the machine lacks" 1 "A unidade Q: do Desktop ( Área de Trabalho ) não existe neste computador"
  # A Desktop on a network share, found under the prefix's dosdevices/unc as Wine does.
  reset_desktop
  unc=$machine/dosdevices/unc/server/share/Desktop
  mkdir -p "$unc"
  set_desktop "\\\\server\\share\\Desktop"
  row "Desktop on a network share" 0 -
  [ "$(ls "$unc")" = "$(basename "$archive")" ]
  check "network Desktop: the archive alone is there" $?
  rm -rf "$machine/dosdevices/unc"
else
  echo "skipped: odd Desktop settings (Wine rewrites them when a program starts)"
fi

# A client identifier whose package folder just fits but makes the archive
# name one character too long. The settings file is changed for this row only.
reset_desktop
ini=$c/Zelvo/Cliente/Zelvo.ini
cp -p "$ini" "$work/ini"
length=$((259 - 28 - ${#desktop_value}))
printf '[Client]\r\nServerAddress=192.168.0.10:%s\r\n' "$(printf 'c%.0s' $(seq $length))" >"$ini"
product_saved=$product_before
product_before=$(product_snapshot)
row "identifiers too long for the archive name" 1 "os nomes das pastas e do arquivo são longos demais"
[ -z "$(ls -A "$desktop")" ]
check "names too long: nothing made on the Desktop" $?
cp -p "$work/ini" "$ini"
product_before=$product_saved

# The server's settings saved by Notepad as "Unicode" (UTF-16LE with its byte
# order mark): the identifiers still name the archive, the network names
# still fill the exports.
reset_desktop
server_ini=$c/Zelvo/Servidor/Zelvo.ini
cp -p "$server_ini" "$work/server_ini"
python3 - "$server_ini" <<'EOF2'
import sys
text = open(sys.argv[1], "rb").read().decode("cp1252")
open(sys.argv[1], "wb").write(b"\xff\xfe" + text.encode("utf-16-le"))
EOF2
product_before=$(product_snapshot)
row "server settings in UTF-16" 0 -
[ -f "$archive" ]
check "UTF-16 settings: the archive is named by the identifiers" $?
python3 - "$archive" <<'EOF2'
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
names = b"CIELO REDE GETNET STONE SAFRAPAY BANRISUL SICREDI VERO ELO AMEX HIPERCARD".split()
seen = wrong = 0
for name in z.namelist():
    if "/term" in name and name.endswith(".txt"):
        for line in z.read(name).split(b"\r\n")[1:-1]:
            index, network = line.split(b"\t")[4:6]
            if int(index) < len(names):
                seen += 1
                wrong += network != names[int(index)]
sys.exit(0 if seen and not wrong else 1)
EOF2
check "UTF-16 settings: the exports name the networks" $?
cp -p "$work/server_ini" "$server_ini"
product_before=$product_saved

# A read-only log is copied, archived and its copy deleted, run after run.
reset_desktop
readonly_log=$c/Zelvo/Servidor/Log/ZVServ_161118.log
chmod a-w "$readonly_log"
product_before=$(product_snapshot)
row "read-only log, first run" 0 -
row "read-only log, second run" 0 -
[ "$(ls "$desktop")" = "$(basename "$archive")" ]
check "read-only log: the archive alone is on the Desktop" $?
chmod u+w "$readonly_log"
product_before=$product_saved

# The manifest's rows of a kind, from the archive or a manifest file.
manifest_rows() {  # manifest_rows <zip or txt> <kind>
  python3 - "$1" "$2" <<'EOF'
import sys, zipfile
path, kind = sys.argv[1], sys.argv[2]
if path.endswith(".zip"):
    text = zipfile.ZipFile(path).read("ZVZipLog_Manifesto.txt")
else:
    text = open(path, "rb").read()
for line in text.decode("cp1252").split("\r\n")[1:]:
    if line.startswith(kind + "\t"):
        print(line)
EOF
}

# A Desktop disk too small for the copies and an archive of their size: the
# run says what it needs before copying anything, and stops with status 1.
# A small memory file system stands for the disk (mounting needs root).
reset_desktop
if mount -t tmpfs -o size=16k zvziplog-full-disk "$desktop" 2>/dev/null; then
  row "Desktop disk too small" 1 "Espaço insuficiente no disco do Desktop ( Área de Trabalho ): são necessários"
  [ -z "$(ls -A "$desktop")" ]
  check "disk too small: nothing copied" $?
  needed=$(grep -o "são necessários [0-9]* MB e há 0 MB livres. Nada foi copiado" <<<"$err" | cut -d' ' -f3)
  # The console's text: UTF-8 on Linux, Windows-1252 bytes from the Windows build.
  copies=$(LC_ALL=C grep -a "^Ser..\?o copiados [0-9]* arquivo(s), [0-9]* MB$" <(tr -d '\r' <"$work/out") | cut -d' ' -f5)
  # Under Wine the box is a window the test cannot read.
  [ -n "$copies" ] && { [ -n "$emulator" ] || [ "${needed:-0}" -ge "$copies" ]; }
  check "disk too small: the total before copying, and the space needed and free" $?
  umount "$desktop"
else
  echo "skipped: Desktop disk too small (mounting a small file system needs root)"
fi

# Room for the copies and the older archive's copy, but not for the archiver
# to write an older archive of the same name anew with them: the box says the
# disk is full, the older archive stays as it was, the folders stay with
# whole manifests. Its entries are small, so reading them needs little room.
reset_desktop
if mount -t tmpfs -o size=8m zvziplog-full-disk "$desktop" 2>/dev/null; then
  mkdir -p "$work/older"
  for n in $(seq 25); do head -c 100K /dev/urandom >"$work/older/$n.bin"; done
  (cd "$work/older" && 7za a -mx0 "$archive" ./*.bin >/dev/null)
  older=$(sha256sum <"$archive")
  row "Desktop disk full for the archive" 1 "Falha ao compactar log_ZVSERV_12_log_ZVCli_777.zip: o disco do Desktop ( Área de Trabalho ) está cheio"
  [ "$older" = "$(sha256sum <"$archive")" ]
  check "disk full for the archive: the older archive is unchanged" $?
  manifest_rows "$desktop/log_ZVSERV_12/ZVZipLog_Manifesto.txt" execucao | grep -q "^execucao	fim	"
  check "disk full for the archive: the kept manifest is whole" $?
  umount "$desktop"
else
  echo "skipped: Desktop disk full for the archive (mounting a small file system needs root)"
fi

# What stands where the archive goes and cannot be added to: the box says
# which, before anything is made, and it is left as it was.
for obstacle in folder read-only damaged; do
  reset_desktop
  case $obstacle in
    folder) mkdir "$archive"; text="é uma pasta" ;;
    read-only)
      (cd "$work" && echo x >x.txt && 7za a "$archive" x.txt >/dev/null)
      chmod a-w "$archive"
      text="é um arquivo somente leitura" ;;
    damaged) echo "no zip" >"$archive"; text="está danificado" ;;
  esac
  desktop_before=$(cd "$desktop" && find . -printf '%p %s\n' | sort)
  row "$obstacle named like the archive" 1 "log_ZVSERV_12_log_ZVCli_777.zip no Desktop ( Área de Trabalho ) $text"
  [ "$desktop_before" = "$(cd "$desktop" && find . -printf '%p %s\n' | sort)" ]
  check "$obstacle named like the archive: the Desktop as it was" $?
  chmod -R u+w "$desktop"
done

# The user's own file named like the manifest is neither written over nor
# deleted; the archive still has its manifest at its root.
reset_desktop
printf 'notas do usuario\r\n' >"$desktop/ZVZipLog_Manifesto.txt"
row "user's file named like the manifest" 0 -
[ "$(cat "$desktop/ZVZipLog_Manifesto.txt")" = "$(printf 'notas do usuario\r\n')" ]
check "user's manifest-named file: unchanged" $?
manifest_rows "$archive" execucao | grep -q "^execucao	fim	"
check "user's manifest-named file: the archive holds the run's manifest" $?
[ "$(ls "$desktop" | sort)" = "$(printf '%s\n' "$(basename "$archive")" ZVZipLog_Manifesto.txt | sort)" ]
check "user's manifest-named file: nothing else left on the Desktop" $?

# A BenchMark that ends without leaving its result is not called a success.
reset_desktop
cp "$standin" "$run/BenchMark${emulator:+.exe}"
row "BenchMark that leaves no result" 0 - ZV_STANDIN=lie
tr -d '\r' <"$work/out" | grep -q "^O BenchMark terminou sem deixar resultado\.$" &&
  ! grep -q "BenchMark executado com sucesso" "$work/out"
check "BenchMark without result: the console says so" $?
rm -f "$run/BenchMark" "$run/BenchMark.exe"

# A log another program holds without sharing is left out, named with error
# 32 in the manifest, on the console and in the box: the archive is made,
# incomplete (status 2).
reset_desktop
locked=$c/Zelvo/Servidor/Log/ZVServ_161117.log
held=$work/held
locked_argument=$locked
[ -n "$emulator" ] && locked_argument='C:\Zelvo\Servidor\Log\ZVServ_161117.log'
release=$work/release
(cd "$run" && exec env ZV_STANDIN=hold ZV_STANDIN_SECONDS=300 ZV_STANDIN_HELD="$(winpath "$held")" \
  ZV_STANDIN_RELEASE="$(winpath "$release")" $emulator "$standin" "$locked_argument" \
  </dev/null >/dev/null 2>&1) &
holder=$!
for _ in $(seq 600); do [ -e "$held" ] && break; sleep 0.1; done
row "log locked by another program" 2 "log_ZVSERV_12_log_ZVCli_777.zip
Encontra-se no Desktop ( Área de Trabalho ), mas incompleto:
1 arquivo(s) ficaram de fora do arquivo (veja ZVZipLog_Manifesto.txt). O primeiro: C:\Zelvo\Servidor\Log\ZVServ_161117.log (bloqueado por outro programa, erro 32)"
touch "$release"
wait $holder
manifest_rows "$archive" omitido | grep -q "ZVServ_161117.log	.*	bloqueado por outro programa	32$"
check "locked log: listed as not taken with error 32" $?
grep -q "^Atencao: 1 arquivo(s) ou pasta(s) nao puderam ser copiados" <(tr -d '\r' <"$work/out")
check "locked log: the console names the omission" $?
! manifest_rows "$archive" arquivo | grep -q "ZVServ_161117.log"
check "locked log: not in the archive" $?

# A virus scanner that holds the new archive for seconds as soon as it
# appears, without sharing or sharing everything (the archiver then cannot
# put its update in place of the archive): the run waits the hold out and
# the whole bundle is made. Linux's archiver ignores Wine's locks; there the
# hold without sharing stops the packer's own read-back.
archive_argument=$archive
[ -n "$emulator" ] && archive_argument="C:\\users\\$user\\Desktop\\$(basename "$archive")"
for share in none:4 rwd:8; do
  reset_desktop
  rm -f "$held"
  (cd "$run" && exec env ZV_STANDIN=hold ZV_STANDIN_SECONDS=${share#*:} ZV_STANDIN_SHARE=${share%:*} \
    ZV_STANDIN_HELD="$(winpath "$held")" $emulator "$standin" "$archive_argument" \
    </dev/null >/dev/null 2>&1) &
  holder=$!
  row "new archive held by a scanner (sharing ${share%:*})" 0 -
  wait $holder
  if [ -z "$emulator" ] && [ "${share%:*}" = none ]; then
    grep -q "^  Aguardando: outro programa mantem aberto um arquivo do pacote ([0-9]* ms)$" "$work/out"
    check "new archive held by a scanner: the console says what the run waits for" $?
  fi
  [ -e "$held" ] && python3 "$here/check_archive.py" "$machine" "$user" 161118 160820 >/dev/null
  check "new archive held by a scanner (sharing ${share%:*}): held, and the whole archive made" $?
  [ "$(ls "$desktop")" = "$(basename "$archive")" ]
  check "new archive held by a scanner (sharing ${share%:*}): the archive alone on the Desktop" $?
done

# Card numbers in a log, in a history file and so in its export: the archive
# holds them masked only, the manifest counts them per file, the console sums
# them up, and the product's own files keep them as they were.
reset_desktop
card_log=$c/Zelvo/Servidor/Log/ZVServ_161118.log
history=$c/Zelvo/Servidor/Data/term_07.hst
cp -p "$card_log" "$work/card_log"
cp -p "$history" "$work/term_07.hst"
printf 'pagamento cartao=4111111111111111 ok\r\ntrilha ;5555555555554444=25121010000000000000?\r\n' >>"$card_log"
python3 - "$history" <<'EOF2'
import sys
path = sys.argv[1]
data = open(path, "rb").read()
# Same lengths, so the file keeps its structure: a tag the export does not
# read, and the response text that it does.
for old, new in ((b"R" * 18, b" 4111111111111111 "), (b"TRANSACAO APROVADA", b"X 5555555555554444")):
    if old not in data:
        sys.exit("no place for a card number in " + path)
    data = data.replace(old, new, 1)
open(path, "wb").write(data)
EOF2
product_before=$(product_snapshot)
row "card numbers in a log and a history file" 0 -
python3 - "$archive" <<'EOF2'
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
everything = b"".join(z.read(name) for name in z.namelist())
clear = [pan for pan in (b"4111111111111111", b"5555555555554444") if pan in everything]
log = z.read("log_ZVSERV_12/Log/ZVServ_161118.log")
masked = b"cartao=411111******1111 ok" in log and b";555555" + b"*" * 10 + b"=" + b"*" * 20 + b"?" in log
sys.exit(1 if clear or not masked else 0)
EOF2
check "card numbers: the archive holds them masked only" $?
# Each row says which way the file was masked. The sample's merchant codes
# (some of which pass as card numbers) stay whole. The export is made from
# the history file's masked copy: it holds the response text's number as the
# copy masked it, and has no row of its own.
manifest_rows "$archive" mascarado >"$work/masked"
grep -q "^mascarado	log_ZVSERV_12/Log/ZVServ_161118.log	.*	1 numero(s) de cartao e 1 trilha(s) mascarados modo=texto	$" "$work/masked" &&
  grep -q "^mascarado	log_ZVSERV_12/Data/term_07.hst	.*	2 numero(s) de cartao e 0 trilha(s) mascarados modo=historico	$" "$work/masked" &&
  ! grep -q "^mascarado	log_ZVSERV_12/term07_ZV_160820_161118.txt	" "$work/masked" &&
  python3 -c 'import sys, zipfile; sys.exit(0 if b"X 555555******4444" in zipfile.ZipFile(sys.argv[1]).read("log_ZVSERV_12/term07_ZV_160820_161118.txt") else 1)' "$archive"
check "card numbers: the manifest counts them in each file, the export holds the copy's masking" $?
python3 - "$work/out" "$work/masked" <<'EOF2'
import sys
out = open(sys.argv[1], "rb").read().replace(b"\r", b"")
try:
    text = out.decode("utf-8")
except UnicodeDecodeError:  # the Windows build's console bytes
    text = out.decode("cp1252")
rows = [line.split("\t")[5].split() for line in open(sys.argv[2]).read().splitlines()]
cards = sum(int(row[0]) + int(row[5]) for row in rows)
line = "%d número(s) de cartão mascarado(s) em %d arquivo(s)" % (cards, len(rows))
sys.exit(0 if "\n" + line + "\n" in "\n" + text else 1)
EOF2
check "card numbers: the console's closing line sums the manifest's rows" $?
cp -p "$work/card_log" "$card_log"
cp -p "$work/term_07.hst" "$history"
product_before=$product_saved

# An archive of the same name left by an earlier run is added to: its entries
# are listed as earlier ones (kept, or replaced by this run's), and the
# console says that it was there and how many of its entries stay.
reset_desktop
python3 - "$archive" <<'EOF2'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("antigo_\u00e9.txt", "de uma execucao anterior\n")
    z.writestr("ZVZipLog_Manifesto.txt", "manifesto anterior\r\n")
EOF2
row "older archive of the same name" 0 -
manifest_rows "$archive" anterior >"$work/earlier"
grep -q "^anterior	antigo_é.txt	25			mantida	$" "$work/earlier" &&
  grep -q "^anterior	ZVZipLog_Manifesto.txt	20			substituida nesta execucao	$" "$work/earlier" &&
  [ "$(wc -l <"$work/earlier")" -eq 2 ]
check "older archive: its entries are in the manifest as earlier ones" $?
python3 -c 'import sys, zipfile; sys.exit(0 if "antigo_\u00e9.txt" in zipfile.ZipFile(sys.argv[1]).namelist() else 1)' "$archive"
check "older archive: its own entry stays in it" $?
tr -d '\r' <"$work/out" | LC_ALL=C grep -aq "log_ZVSERV_12_log_ZVCli_777.zip j.* existia no Desktop .*: 1 de suas 2 entrada(s) foram mantidas.$"
check "older archive: the console says it existed and what it kept" $?

# An older archive made by a kit that did not mask card numbers: it never
# joins the bundle. It is renamed on the Desktop, unchanged, the run makes a
# new archive, and the console and the manifest say why.
reset_desktop
python3 - "$archive" <<'EOF2'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("log_ZVSERV_12/Log/caixa_antigo.log", "venda pan=4111111111111111 ok\r\n")
EOF2
older_sum=$(sha256sum <"$archive")
row "older archive holding a card number in clear" 0 -
set_aside=$desktop/log_ZVSERV_12_log_ZVCli_777-anterior.zip
[ "$(sha256sum <"$set_aside" 2>/dev/null)" = "$older_sum" ]
check "older archive with a card number: set aside byte-identical" $?
python3 -c 'import sys, zipfile; sys.exit(1 if "log_ZVSERV_12/Log/caixa_antigo.log" in zipfile.ZipFile(sys.argv[1]).namelist() else 0)' "$archive"
check "older archive with a card number: none of it in the new archive" $?
manifest_rows "$archive" anterior_separado | grep -q "^anterior_separado	log_ZVSERV_12_log_ZVCli_777-anterior.zip	.*contem numeros de cartao em claro"
check "older archive with a card number: the manifest says so" $?
tr -d '\r' <"$work/out" | grep -aq "contem numeros de cartao em claro; nao faz parte deste pacote: foi renomeado para log_ZVSERV_12_log_ZVCli_777-anterior.zip"
check "older archive with a card number: the console says so" $?

# A history file cut inside a record: its export says where the walk stopped.
reset_desktop
cp -p "$history" "$work/term_07.hst"
truncate -s -10 "$history"
product_before=$(product_snapshot)
row "history file cut short" 0 -
manifest_rows "$archive" exportacao | grep -q "^exportacao	log_ZVSERV_12/term07_ZV_160820_161118.txt	[0-9]*		.*term_07.hst	dano no deslocamento [0-9]*: registro cortado	$"
check "cut history: the export names the damaged offset" $?
cp -p "$work/term_07.hst" "$history"
product_before=$product_saved

# An archiver that writes garbage and says it succeeded: the read-back fails,
# nothing is deleted, and each kept package folder holds the manifest.
reset_desktop
cp "$standin" "$run/$(basename "$real_archiver" | sed 's/-real//')"
row "archiver that writes a corrupt archive" 1 "Não foi possivel verificar o arquivo log_ZVSERV_12_log_ZVCli_777.zip" ZV_STANDIN=garbage ZV_REAL_ARCHIVER="$(winpath "$real_archiver")"
[ -f "$desktop/log_ZVSERV_12/Log/ZVServ_161118.log" ] && [ -d "$desktop/log_ZVCli_777/Log" ]
check "corrupt archive: both package folders stay" $?
manifest_rows "$desktop/log_ZVSERV_12/ZVZipLog_Manifesto.txt" compactador | grep -q "	7za t -bsp1 -pZVZipLog -- "
check "corrupt archive: the kept folder's manifest names the archiver's test" $?

# The same archiver over an older archive of the same name: that archive
# comes back from its copy exactly as it was, and the box says so.
reset_desktop
python3 - "$archive" <<'EOF2'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("antigo.txt", "de uma execucao anterior\n")
EOF2
older_sum=$(sha256sum <"$archive")
row "archiver that writes a corrupt archive over an older one" 1 "O arquivo anterior log_ZVSERV_12_log_ZVCli_777.zip ficou como estava." ZV_STANDIN=garbage ZV_REAL_ARCHIVER="$(winpath "$real_archiver")"
[ "$(sha256sum <"$archive")" = "$older_sum" ]
check "corrupt archive over an older one: the older archive is byte-identical" $?

# An archiver that exits 0 without writing: the folders stay, the box says so.
reset_desktop
row "archiver that says done without doing it" 1 "o 7za não criou o arquivo" ZV_STANDIN=lie ZV_REAL_ARCHIVER="$(winpath "$real_archiver")"
[ -d "$desktop/log_ZVSERV_12/Log" ] && [ -d "$desktop/log_ZVCli_777/Log" ]
check "lying archiver: both package folders stay" $?

# An archiver that warns: the archive stands, and the manifest that went in
# with the run (naming it as ending cleanly) is replaced by one that gives
# the run's exit code and report.
reset_desktop
row "archiver that warns" 0 - ZV_STANDIN=warn ZV_REAL_ARCHIVER="$(winpath "$real_archiver")"
manifest_rows "$archive" compactador | grep "	7za a " >"$work/adds"
[ "$(wc -l <"$work/adds")" -eq 1 ] && grep -q "ZVZipLog_Manifesto.txt		[^	]*			1$" "$work/adds"
check "warning archiver: the manifest names its one run with exit code 1" $?
manifest_rows "$archive" "relatorio 7za" | grep -q "WARNING: aviso do substituto"
check "warning archiver: the manifest holds its report" $?
# When the second run, which replaces the manifest, fails, the bundle stands:
# it was verified before its folders went.
reset_desktop
rm -f "$work/warned"
row "archiver that warns, then fails" 0 - ZV_STANDIN=warn ZV_STANDIN_EXIT=2 ZV_STANDIN_MARK="$(winpath "$work/warned")" ZV_REAL_ARCHIVER="$(winpath "$real_archiver")"
python3 "$here/check_archive.py" "$machine" "$user" 161118 160820 >/dev/null
check "warning archiver that then fails: the whole archive" $?
tr -d '\r' <"$work/out" | grep -q "^Aviso: o manifesto de log_ZVSERV_12_log_ZVCli_777.zip nao pode ser substituido"
check "warning archiver that then fails: the console says the manifest stayed" $?

# Two runs at once: the second touches nothing, the first packs everything.
reset_desktop
mark=$work/standin-started
(cd "$run" && timeout 600 env ZV_STANDIN=slow ZV_STANDIN_SECONDS=6 ZV_STANDIN_MARK="$(winpath "$mark")" \
  ZV_REAL_ARCHIVER="$(winpath "$real_archiver")" "$faketime" "$start" $emulator "$program" 7 </dev/null \
  >"$work/first.out" 2>"$work/first.err") &
first=$!
for _ in $(seq 300); do [ -e "$mark" ] && break; sleep 0.1; done
desktop_during=$(cd "$desktop" && find . | sort)
row "second run while the first archives" 1 "Outra execução do ZVZipLog está em andamento"
[ "$desktop_during" = "$(cd "$desktop" && find . | sort)" ]
check "second run: the first run's folders untouched" $?
wait $first
first_status=$?
check "first run: exit status 0 (was $first_status)" $([ $first_status -eq 0 ]; echo $?)
python3 "$here/check_archive.py" "$machine" "$user" 161118 160820 >/dev/null
check "first run: the whole archive" $?

# An archiver that never ends is ended after its time (a few seconds here):
# the folders stay with their manifest, the box names the archive.
reset_desktop
row "archiver that never ends" 1 "Falha ao compactar log_ZVSERV_12_log_ZVCli_777.zip: o 7za ficou 3 s sem progresso e foi interrompido" ZV_STANDIN=slow ZV_STANDIN_SECONDS=300 ZVZIPLOG_ARCHIVER_TIMEOUT=3 ZV_REAL_ARCHIVER="$(winpath "$real_archiver")"
[ -f "$desktop/log_ZVSERV_12/ZVZipLog_Manifesto.txt" ] && [ -f "$desktop/log_ZVCli_777/ZVZipLog_Manifesto.txt" ]
check "archiver that never ends: both package folders keep their manifest" $?
[ ! -e "$desktop/ZVZipLog.lock" ]
check "archiver that never ends: the lock is gone" $?

# An honest archiver on a slow disk: it reports progress for longer than the
# stretch it may go without any, and is not cut off. The manifest names the
# limits used. The emulated build starts programs slowly: longer times there.
reset_desktop
stretch=4 trickle=9
[ -n "$emulator" ] && stretch=20 trickle=45
rm -f "$mark"
row "slow archiver that keeps making progress" 0 - ZV_STANDIN=trickle ZV_STANDIN_SECONDS=$trickle ZV_STANDIN_MARK="$(winpath "$mark")" ZVZIPLOG_ARCHIVER_TIMEOUT=$stretch ZV_REAL_ARCHIVER="$(winpath "$real_archiver")"
manifest_rows "$archive" execucao | grep -q "^execucao	limites 7za	.*ZVZIPLOG_ARCHIVER_TIMEOUT=$stretch: $stretch s sem progresso ao adicionar, $stretch s no teste	$"
check "slow archiver: the manifest names the limits used" $?
# Its output a file, not a console: progress comes as lines of their own.
tr -d '\r' <"$work/out" | grep -q "^  log_ZVSERV_12_log_ZVCli_777.zip: [0-9]*% compactado$" &&
  tr -d '\r' <"$work/out" | grep -q "^  Servidor: [0-9]* arquivo(s), [0-9]* KB copiados - [0-9]* de [0-9]* MB$"
check "slow archiver: the archiver's percent and the copy's MB as progress lines" $?

# An archiver that hangs while it updates an older archive: ended once its
# temporary file stops growing, the temporary file is deleted, the older
# archive comes back as it was, and the box says all three.
reset_desktop
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1], "w").writestr("antigo.txt", "anterior\n")' "$archive"
older_sum=$(sha256sum <"$archive")
row "archiver that hangs while updating an older archive" 1 "o 7za ficou 3 s sem progresso e foi interrompido. O arquivo temporário log_ZVSERV_12_log_ZVCli_777.zip.tmp deixado pelo 7za foi apagado. O arquivo anterior log_ZVSERV_12_log_ZVCli_777.zip ficou como estava." ZV_STANDIN=stall ZV_STANDIN_SECONDS=300 ZVZIPLOG_ARCHIVER_TIMEOUT=3 ZV_REAL_ARCHIVER="$(winpath "$real_archiver")"
[ ! -e "$archive.tmp" ] && [ "$(sha256sum <"$archive")" = "$older_sum" ]
check "hanging update: no temporary file left, the older archive byte-identical" $?

# One that writes garbage over the older archive and fails (exit 255): the
# older archive comes back from its copy.
reset_desktop
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1], "w").writestr("antigo.txt", "anterior\n")' "$archive"
older_sum=$(sha256sum <"$archive")
row "archiver that writes garbage over an older archive and exits 255" 1 "o 7za terminou com o erro 255. O arquivo anterior log_ZVSERV_12_log_ZVCli_777.zip ficou como estava." ZV_STANDIN=garbage ZV_STANDIN_EXIT=255 ZV_REAL_ARCHIVER="$(winpath "$real_archiver")"
[ "$(sha256sum <"$archive")" = "$older_sum" ]
check "garbage and exit 255: the older archive byte-identical" $?

# The temporary file of an archiver killed in an earlier run (the archiver
# never writes over it) is deleted, and the console says so.
reset_desktop
head -c 9K /dev/urandom >"$archive.tmp"
head -c 9K /dev/urandom >"$archive.tmp1"
row "temporary file an earlier run left" 0 - ZV_REAL_ARCHIVER="$(winpath "$real_archiver")"
[ ! -e "$archive.tmp" ] && [ ! -e "$archive.tmp1" ] && [ "$(ls "$desktop")" = "$(basename "$archive")" ]
check "earlier temporary files: deleted, the archive alone on the Desktop" $?
tr -d '\r' <"$work/out" | grep -q "^Apagado o arquivo temporario log_ZVSERV_12_log_ZVCli_777.zip.tmp deixado pelo 7za em uma execucao anterior\.$"
check "earlier temporary file: the console says so" $?

# A time setting that is no whole number of seconds is not used, silently or
# cut short: the console and the manifest say it was ignored.
reset_desktop
row "archiver time setting that sets nothing" 0 - ZVZIPLOG_ARCHIVER_TIMEOUT=2s ZV_REAL_ARCHIVER="$(winpath "$real_archiver")"
tr -d '\r' <"$work/out" | grep -q '^Aviso: ZVZIPLOG_ARCHIVER_TIMEOUT="2s" ignorado (nao e um numero inteiro de segundos de 1 a 3999999); limites usados: 180 s sem progresso ao adicionar, 60 s + 4 s por MB no teste\.$'
check "ignored time setting: the console says so" $?
manifest_rows "$archive" execucao | grep -q '^execucao	limites 7za	.*ZVZIPLOG_ARCHIVER_TIMEOUT="2s" ignorado; 180 s sem progresso ao adicionar, 60 s + 4 s por MB no teste	$'
check "ignored time setting: the manifest says so" $?
rm -f "$run/7za" "$run/7za.exe"
[ -n "$emulator" ] && cp "$real_archiver" "$run/7za.exe"

# An encrypted zip of the archive's name, with a user at the keyboard who
# types nothing: the kit cannot read its entries, so it is set aside
# unchanged and nothing asks for a password.
reset_desktop
echo secret >"$work/secret.txt"
(cd "$work" && 7za a -pzelvo "$archive" secret.txt >/dev/null)
older_sum=$(sha256sum <"$archive")
mkfifo "$work/keyboard"
sleep 600 >"$work/keyboard" &
keyboard=$!
input=$work/keyboard
row "encrypted archive of the same name" 0 -
[ "$(sha256sum <"$desktop/log_ZVSERV_12_log_ZVCli_777-anterior.zip" 2>/dev/null)" = "$older_sum" ]
check "encrypted older archive: set aside byte-identical" $?
input=/dev/null
kill $keyboard
wait $keyboard 2>/dev/null
rm -f "$work/keyboard"

# A client's Log that is a file, not a folder: the manifest names it with
# error 267, and the server's logs are still packed.
reset_desktop
client_log=$c/Zelvo/Cliente/Log
mv "$client_log" "$work/client_log"
printf 'nao e uma pasta\r\n' >"$client_log"
product_before=$(product_snapshot)
row "client's Log that is a file" 0 -
manifest_rows "$archive" omitido | grep -q "Cliente.Log	.*	pasta nao encontrada	267$"
check "client's Log that is a file: named in the manifest" $?
rm "$client_log"
mv "$work/client_log" "$client_log"
product_before=$product_saved

# A leftover package folder holding a path too long to reach: it stays, and
# the box names it.
reset_desktop
deep=$desktop/log_ZVSERV_12
for _ in $(seq 20); do deep=$deep/pasta_funda_demais; done
mkdir -p "$deep"
echo fundo >"$deep/fundo.txt"
row "leftover package folder too deep to delete" 1 "A pasta $desktop_value\\log_ZVSERV_12, de uma execução anterior, não pôde ser apagada"
[ -f "$deep/fundo.txt" ] && [ ! -e "$archive" ]
check "too deep leftover: left as it was, no archive" $?

# A day count typed at the prompt is read as the same count on the command
# line: 4294967303 is refused both ways, not wrapped around 2^32 to 7.
printf '4294967303\r\n' >"$work/typed"
for form in typed argument; do
  reset_desktop
  args=() && typed=$work/typed
  [ $form = argument ] && args=(4294967303) && typed=/dev/null
  (cd "$run" && timeout 600 "$faketime" "$start" $emulator "$program" "${args[@]}" <"$typed" \
    >"$work/out" 2>"$work/err")
  status=$?
  check "day count 4294967303 $form: refused with status 1 (was $status)" $([ $status -eq 1 ]; echo $?)
  tr -d '\r' <"$work/out" | grep -q "E obrigatorio fornecer uma quantidade valida de dias (Entre 1 e 90)$" &&
    [ -z "$(ls -A "$desktop")" ]
  check "day count 4294967303 $form: the error line, nothing packed" $?
done

# The server's AppData as installers write it. On Linux the prefix's hive is
# edited; under Wine the registry tool writes it in the 32-bit view.
set_server_folder() {  # set_server_folder <REG_SZ or REG_EXPAND_SZ> <Windows text>
  if [ -n "$emulator" ]; then
    $emulator reg add 'HKLM\Software\ORVEL\Zelvo Servidor' /v AppData /t "$1" /d "$2" /f /reg:32 \
      </dev/null >/dev/null 2>&1
    return
  fi
  python3 - "$machine/system.reg" "$1" "$2" <<'EOF'
import re, sys
path, kind, value = sys.argv[1:]
text = open(path, encoding="latin-1").read()
key = "[Software\\\\Wow6432Node\\\\ORVEL\\\\Zelvo Servidor]"
head, rest = text.split(key, 1)
escaped = value.replace("\\", "\\\\").replace('"', '\\"')
data = ('str(2):"%s"' if kind == "REG_EXPAND_SZ" else '"%s"') % escaped
rest = re.sub(r'^"AppData"=.*$', lambda m: '"AppData"=' + data, rest, count=1, flags=re.M)
open(path, "w", encoding="latin-1").write(head + key + rest)
EOF
}
# REG_EXPAND_SZ, quotes and trailing blanks: the server's logs are packed.
for value in 'REG_EXPAND_SZ|%SystemDrive%\Zelvo\Servidor' 'REG_SZ|"C:\Zelvo\Servidor"' \
  'REG_SZ|C:\Zelvo\Servidor  '; do
  reset_desktop
  set_server_folder "${value%%|*}" "${value#*|}"
  row "server folder $value" 0 -
  python3 -c 'import sys, zipfile; sys.exit(0 if "log_ZVSERV_12/Log/ZVServ_161118.log" in zipfile.ZipFile(sys.argv[1]).namelist() else 1)' "$archive" 2>/dev/null
  check "server folder $value: the server's logs are packed" $?
done
# A variable the machine lacks stays unexpanded: the manifest and the box
# say so, and the archive, made without the server, ends with status 2.
reset_desktop
set_server_folder REG_EXPAND_SZ '%ZV_SEM_ESSA_VARIAVEL%\Zelvo\Servidor'
row "server folder naming a variable the machine lacks" 2 "A pasta de dados do Servidor não foi encontrada: %ZV_SEM_ESSA_VARIAVEL%\\Zelvo\\Servidor"
manifest_rows "$archive" configuracao | grep -q "AppData	.*%ZV_SEM_ESSA_VARIAVEL%"
check "variable the machine lacks: the manifest names it" $?
set_server_folder REG_SZ 'C:\Zelvo\Servidor'

# Started from another folder (a shortcut, the Run box, a full path):
# BenchMark beside the program is found there, as the archiver is.
reset_desktop
mkdir -p "$work/elsewhere"
cp "$standin" "$run/BenchMark${emulator:+.exe}"
(cd "$work/elsewhere" && timeout 600 env ZV_STANDIN=lie "$faketime" "$start" $emulator "$program" 7 \
  </dev/null >"$work/out" 2>"$work/err")
status=$?
check "started from another folder: exit status 0 (was $status)" $([ $status -eq 0 ]; echo $?)
tr -d '\r' <"$work/out" | grep -q "^Executando BenchMark${emulator:+.exe} - (aguarde...)$"
check "started from another folder: BenchMark beside the program is started" $?
rm -f "$run/BenchMark" "$run/BenchMark.exe"
# Without BenchMark anywhere, the console says where it was looked for.
reset_desktop
row "no BenchMark in the kit" 0 -
tr -d '\r' <"$work/out" | grep -q "^BenchMark${emulator:+.exe} nao foi encontrado (procurado em .* e o caminho de busca (PATH)); o pacote segue sem o resultado do BenchMark\.$"
check "no BenchMark: the console says where it was looked for" $?

# A kit on a CD or a read-only share: the folder it runs in refuses writing
# (a read-only mount, which binds root too). BenchMark works in the user's
# temporary folder, its result is packed from there and deleted.
reset_desktop
cp "$standin" "$run/BenchMark${emulator:+.exe}"
if mount --bind "$run" "$run" 2>/dev/null && mount -o remount,ro,bind "$run" 2>/dev/null; then
  row "kit folder that refuses writing" 0 - ZV_STANDIN=lie ZV_STANDIN_MARK=Resultado_Benchmark_161118.txt
  umount "$run"
  tr -d '\r' <"$work/out" | grep -q "o BenchMark trabalha em " &&
    tr -d '\r' <"$work/out" | grep -q "^BenchMark executado com sucesso!$"
  check "kit folder that refuses writing: BenchMark ran in the temporary folder" $?
  python3 -c 'import sys, zipfile; sys.exit(0 if "Resultado_Benchmark_161118.txt" in zipfile.ZipFile(sys.argv[1]).namelist() else 1)' "$archive" 2>/dev/null
  check "kit folder that refuses writing: its result is in the archive" $?
  [ -z "$(find "$c/users" -name 'Resultado_Benchmark_*' -o -name 'temp*.bat' | head -1)" ]
  check "kit folder that refuses writing: no result or batch file left behind" $?
else
  umount "$run" 2>/dev/null
  echo "skipped: kit folder that refuses writing (a read-only mount needs root)"
fi
rm -f "$run/BenchMark" "$run/BenchMark.exe"

finish
