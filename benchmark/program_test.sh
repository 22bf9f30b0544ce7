#!/bin/bash
# One whole run of the real program as the log packer starts it: BenchMark
# ZVZipLog in an empty folder, no console input. Checks the console block and
# the dated result file line by line, and that the work files are gone.
# Usage: program_test.sh [emulator] <BenchMark program>
set -u
. "$(dirname "$0")/../tests/cli/common.sh"

fail() {
    echo "FAIL: $*" >&2
    [ -n "${folder:-}" ] && { echo "--- console:"; cat -v "$folder/console.out"; } >&2
    exit 1
}

make_work
folder=$work
setup "the empty folder the program runs in" cd "$folder"

before=$(date +%y%m%d)
"$@" ZVZipLog </dev/null >console.out 2>console.err
status=$?
after=$(date +%y%m%d)
[ "$status" -eq 0 ] || fail "exit status $status"

# Both line-end styles read alike: the Windows runtime writes "\r\n" as "\r\r\n".
mapfile -t console < <(sed -e 's/\r*$//' console.out)

cr=$'\r'
bs=$'\b'
year='[0-9]{4}'
count='([0-9]+)'
mb='[ 0-9]{12} MB'
separator='-{69}'
expected_console=(
    ''
    '={70}'
    '========== BenchMark - Teste de Performance para o Zelvo ============'
    '======== ZVZipLog - Compactador de arquivos de log do Zelvo ========='
    "=+ v1\\.08 - $year =+"
    '={70}'
    ''
    "Executando criptografias \\(aguarde\\)[.$bs]*${cr}Foram realizadas $count operacoes de criptografia"
    ''
    "Executando escritas \\(aguarde\\)[.$bs]*${cr}Foram realizadas $count operacoes de escrita"
    ''
    "Executando leituras \\(aguarde\\)[.$bs]*${cr}Foram realizadas $count operacoes de leitura"
    ''
    "$separator"
    'RESULTADO FINAL:'
    ''
    'Criptografia     NOTA: ([0-9]+)'
    'Escrita          NOTA: ([0-9]+)'
    'Leitura          NOTA: ([0-9]+)'
    "$separator"
    'CONFIGURACOES:'
    ''
    'Nome do computador:        .+'
    'Sistema Operacional:       WINDOWS [0-9]+ v[0-9]+\.[0-9]+ b[0-9]+ .*'
    'Processador:       .*'
    "Espaco total     \\(HD\\) =        $mb"
    "Espaco livre     \\(HD\\) =        $mb"
    "Espaco utilizado \\(HD\\) =        $mb"
    "Memoria total   \\(RAM\\) =        $mb"
    "Memoria livre   \\(RAM\\) =        $mb"
    'Tempo de Atividade    =    \[[0-9]+\] Dia\(s\) [0-9]{2}:[0-5][0-9]:[0-5][0-9]'
)

[ "${#console[@]}" -eq "${#expected_console[@]}" ] ||
    fail "console has ${#console[@]} lines, expected ${#expected_console[@]}"
counts=()
grades=()
for i in "${!expected_console[@]}"; do
    [[ ${console[$i]} =~ ^${expected_console[$i]}$ ]] ||
        fail "console line $((i + 1)): $(printf %q "${console[$i]}")"
    case $i in
        7 | 9 | 11) counts+=("${BASH_REMATCH[1]}") ;;
        16 | 17 | 18) grades+=("${BASH_REMATCH[1]}") ;;
    esac
done

# Each grade is its count on the workload's scale.
lows=(82503 83 45681)
highs=(640308 10725 321020)
for k in 0 1 2; do
    c=${counts[$k]} low=${lows[$k]} high=${highs[$k]}
    if ((c <= low)); then g=1; elif ((c >= high)); then g=10; else g=$(((c - low) * 10 / (high - low) + 1)); fi
    [ "$g" -eq "${grades[$k]}" ] || fail "grade ${grades[$k]} for count $c of workload $k"
done

for i in 0 1 2 3 4 5 6 7 8 9; do
    [ ! -e "BENCHMARK$i.txt" ] || fail "work file BENCHMARK$i.txt left behind"
done

# The result file is named for the start date.
result="Resultado_Benchmark_$before.txt"
[ -f "$result" ] || result="Resultado_Benchmark_$after.txt"
[ -f "$result" ] || fail "no result file: $(ls)"
[ "$(ls Resultado_Benchmark* | wc -l)" -eq 1 ] || fail "more than one result file: $(ls)"

# Every line ends in CR LF.
lf=$(tr -cd '\n' <"$result" | wc -c)
crlf=$(grep -c $'\r$' "$result")
[ "$lf" -eq "$crlf" ] || fail "$((lf - crlf)) lines of $result do not end in CR LF"
mapfile -t report < <(sed -e 's/\r$//' "$result")

today="$(date +%d/%m/%Y)|$(date -d "-1 minute" +%d/%m/%Y)"
expected_report=(
    "v1\\.08 - ($today) [0-2][0-9]:[0-5][0-9]"
    ''
    "$separator"
    "${console[7]#*$cr}"
    ''
    "${console[9]#*$cr}"
    ''
    "${console[11]#*$cr}"
    ''
    "$separator"
)
# From the grades to the uptime the report repeats the console's lines.
for i in $(seq 14 30); do expected_report+=("=${console[$i]}"); done
expected_report+=("$separator" '')

[ "${#report[@]}" -eq "${#expected_report[@]}" ] ||
    fail "$result has ${#report[@]} lines, expected ${#expected_report[@]}"
for i in "${!expected_report[@]}"; do
    want=${expected_report[$i]}
    if [[ $want == =* ]]; then
        [ "${report[$i]}" == "${want#=}" ] || fail "$result line $((i + 1)): ${report[$i]}"
    elif ((i >= 3 && i <= 7)) && [ -n "$want" ]; then
        [ "${report[$i]}" == "$want" ] || fail "$result line $((i + 1)): ${report[$i]}"
    else
        [[ ${report[$i]} =~ ^${want}$ ]] || fail "$result line $((i + 1)): ${report[$i]}"
    fi
done
echo "BenchMark ZVZipLog: counts ${counts[*]}, grades ${grades[*]}"
