#!/usr/bin/env bash
# ZVLeitor verificar on zips that play each trick of the format
# (trick_zip.py): each is a FALHA that names the entry, with status 1; a zip
# that plays none passes; a card number planted in any text of a bundle never
# reaches an output (console, error stream, page) in clear.
#   zvleitor_tricks.sh <ZVLeitor> [emulator]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
reader=$(realpath "$1")
emulator=${2:-}
tricks=$here/trick_zip.py
make_work
[ -n "$emulator" ] || { mkdir -p "$work/scratch" && export TMPDIR=$work/scratch; }
pan=4532019473528015

# run <zip> <command> [arguments...]: status, out and err (UTF-8, without CR).
run() {
  local zip=$1
  shift
  local seconds=$SECONDS
  (cd "$(dirname "$zip")" && timeout 120 $emulator "$reader" "$1" "$(basename "$zip")" "${@:2}" \
    </dev/null >"$work/out.raw" 2>"$work/err.raw")
  status=$?
  took=$((SECONDS - seconds))
  console_text "$work/out.raw" "$work/out"
  console_text "$work/err.raw" "$work/err"
}
# trick <name> <status> <text>: verificar ends with the status and a FALHA
# line holds the text (or, for status 0, no FALHA line at all).
trick() {
  local zip=$work/$1/pacote.zip
  mkdir -p "$work/$1"
  setup "the zip of $1" python3 "$tricks" "$1" "$zip"
  run "$zip" verificar
  check "$1: status $2 (was $status, $took s)" $([ $status -eq "$2" ]; echo $?)
  [ $status -eq "$2" ] || sed 's/^/    /' "$work/out" "$work/err" | head -12
  if [ "$2" -eq 0 ]; then
    ! grep -a -q "^FALHA: " "$work/out"
    check "$1: no FALHA line" $?
  else
    # A bundle that cannot be read at all says so on the error stream.
    { grep -a "^FALHA: " "$work/out"; grep -a "FALHA: " "$work/err"; } | grep -a -q -F -- "$3"
    check "$1: a FALHA line says: $3" $?
  fi
}

trick whole 0
trick double-slash 0
trick nested 0
grep -a "^OK: entradas lidas" "$work/out" | grep -a -q "2 arquivo(s) compactado(s) dentro do pacote"
check "nested: the OK line says the archives inside were read as they are, not opened" $?
# An OEM name and its Unicode path field are one name, on every build (the
# manifest is left out: this system may not read the OEM page to match it).
mkdir -p "$work/oem-name"
setup "the zip of oem-name" python3 "$tricks" oem-name "$work/oem-name/pacote.zip"
run "$work/oem-name/pacote.zip" verificar
! grep -a "^FALHA: " "$work/out" | grep -a -q -v "não tem manifesto"
check "oem-name: no FALHA line but the missing manifest's" $?
trick overlap 1 "log_ZVSERV_1/Log/b.log: os dados se sobrepõem aos de log_ZVSERV_1/Log/a.log"
trick bomb 1 "bomba/00001.log: os dados se sobrepõem"
check "bomb: 65,535 rows over one entry refused within 30 s (took $took s)" $([ "$took" -le 30 ]; echo $?)
grep -a -q "^FALHA: e mais 655[0-9]* entrada(s) sobrepostas" "$work/out"
check "bomb: the rows past the first ten are counted in one line" $?
trick big-directory 1 "o diretório do zip tem 68 MB, mais do que os 64 MB"
for field in name size crc method; do
  trick local-$field 1 "log_ZVSERV_1/Log/c.log: o cabeçalho local difere do diretório"
done
trick prefix 1 "512 byte(s) antes da primeira entrada"
trick gap 1 "64 byte(s) entre log_ZVSERV_1/Log/a.log e log_ZVSERV_1/Log/b.log"
trick lzma 1 "log_ZVSERV_1/Log/c.log: comprimida pelo método 14, LZMA"
trick bzip2 1 "comprimida pelo método 12, BZip2"
trick ppmd 1 "comprimida pelo método 98, PPMd"
trick deflate64 1 "comprimida pelo método 9, Deflate64"
trick aes 1 "log_ZVSERV_1/Log/c.log: entrada cifrada (AES)"
trick encrypted 1 "log_ZVSERV_1/Log/c.log: entrada cifrada (ZipCrypto)"
trick symlink 1 "log_ZVSERV_1/Log/atalho.log: ligação simbólica"
trick device 1 "log_ZVSERV_1/Log/fifo.log: entrada de um tipo especial"
trick folder-with-data 1 "log_ZVSERV_1/pasta/: pasta com dados (5 bytes)"
for name in $(python3 "$tricks" --list | grep '^name-'); do
  trick "$name" 1 "$(case $name in
    name-case*) echo "o Windows o toma pelo mesmo nome" ;;
    name-file-and-folder) echo "um arquivo e uma pasta" ;;
    *) echo "que o Windows não descompacta como está" ;;
  esac)"
done

# A manifest stored by another archiver's method is that entry's failure,
# not an unreadable bundle.
mkdir -p "$work/manifest-lzma"
setup "a bundle whose manifest is LZMA" python3 - "$tricks" "$work/manifest-lzma/pacote.zip" <<'PY'
import importlib.util, sys
found = importlib.util.spec_from_file_location("tricks", sys.argv[1])
tricks = importlib.util.module_from_spec(found)
found.loader.exec_module(tricks)
entries = [tricks.Entry("log_ZVSERV_1/Log/a.log")]
manifest = tricks.manifest_for(entries)
manifest.method = 14
tricks.write(sys.argv[2], entries + [manifest])
PY
run "$work/manifest-lzma/pacote.zip" verificar
check "a manifest in LZMA: status 1 (was $status)" $([ $status -eq 1 ]; echo $?)
grep -a -q "^FALHA: ZVZipLog_Manifesto.txt: comprimida pelo método 14, LZMA" "$work/out"
check "a manifest in LZMA: its FALHA line names the method" $?

# A card number planted in each text: every output of every command is
# searched for its digits (whole, and the six that masking hides).
for case in $(python3 "$tricks" --list | grep '^pan-') pan-bundle-name; do
  folder=$work/$case
  mkdir -p "$folder"
  if [ "$case" = pan-bundle-name ]; then
    zip=$folder/pacote_$pan.zip
    setup "the zip of $case" python3 "$tricks" whole "$zip"
  else
    zip=$folder/pacote.zip
    trick "$case" 1 "número de cartão em claro"
  fi
  for command in verificar resumo relatorio; do
    run "$zip" $command
    ! grep -a -q -e "$pan" -e "${pan:6:6}" "$work/out" "$work/err" "$folder"/*.html 2>/dev/null
    check "$case, $command: no output holds the card number's digits" $?
    rm -f "$folder"/*.html
  done
done
finish
