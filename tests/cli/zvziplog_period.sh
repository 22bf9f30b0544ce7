#!/usr/bin/env bash
# Whole-program checks of ZVZipLog's command line and period, on a machine where
# the server is found through a Zelvo.ini in the current folder.
#   zvziplog_period.sh <ZVZipLog program> [emulator]
# With an emulator (the Windows build), the program runs under it and the
# Wine prefix of the test run is the machine.
set -u
. "$(dirname "$0")/common.sh"
program=$(realpath "$1")
emulator=${2:-}
make_work
setup "the work folder" cd "$work"
setup "a Zelvo.ini in the current folder" touch Zelvo.ini
if [ -z "$emulator" ]; then
  export WINEPREFIX="$work/prefix"
  setup "an empty prefix" mkdir -p "$WINEPREFIX/drive_c"
fi

run() {  # run <stdin text> <args...>: sets out, status
  local input=$1
  shift
  printf '%s' "$input" >"$work/stdin"
  "$faketime" "$start" $emulator "$program" "$@" <"$work/stdin" >"$work/stdout" 2>/dev/null
  status=$?
  out=$(tr -d '\r' <"$work/stdout")
}

error_line='E obrigatorio fornecer uma quantidade valida de dias (Entre 1 e 90)'
for days in 0 91 -5 abc; do
  run '' "$days"
  [[ "$out" == *"$error_line"* && "$out" != *Periodo* ]]; check "days $days: error line" $?
  [ "$status" -eq 1 ]; check "days $days: status 1 (was $status)" $?
  [ -z "$(ls BENCHMARK* temp.bat *.zip 2>/dev/null)" ]; check "days $days: nothing started" $?
done

# Six arguments: dates no zip entry can hold (a two-digit year among them) and
# a first day after the last are refused before anything starts.
range_line='E obrigatorio fornecer datas validas entre 01/01/1980 e 31/12/2107'
reversed_line='A data inicial do periodo deve ser anterior ou igual a data final'
for period in "1 1 -2147483648 18 11 2016:$range_line" "25 10 16 5 11 16:$range_line" \
              "1 1 2016 31 12 9999:$range_line" "18 11 2016 1 11 2016:$reversed_line"; do
  dates=${period%%:*}
  line=${period#*:}
  # shellcheck disable=SC2086
  run '' $dates
  [[ "$out" == *"$line"* && "$out" != *Periodo* ]]; check "period $dates: refused" $?
  [ "$status" -eq 1 ]; check "period $dates: status 1 (was $status)" $?
  [ -z "$(ls BENCHMARK* temp.bat *.zip 2>/dev/null)" ]; check "period $dates: nothing started" $?
done

run '7x
' 
[[ "$out" == *"Informe a quantidade de dias (Entre 1 e 90): "* ]]; check "prompt shown" $?
[[ "$out" == *"Periodo: [De: 12/11/2016 Ate: 18/11/2016] - (aguarde...)"* ]]; check "prompt answer 7x takes 7" $?
[[ "$out" != *"$error_line"* ]]; check "prompt answer 7x accepted" $?

run '' 90
[[ "$out" == *"Periodo: [De: 21/08/2016 Ate: 18/11/2016]"* ]]; check "one argument 90" $?

finish
