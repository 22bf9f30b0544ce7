#!/usr/bin/env bash
# A prefix that Wine wrote itself, read by both builds: boots a fresh prefix,
# gives it the product's keys with Wine's own "reg add", then runs the Linux
# platform_test natively and the Windows one (either build: wine64 hands a
# 32-bit program to 32-bit Wine) against it. Both
# check the same list of expected reads, so both read the same values.
#
# Usage: wine_prefix_test.sh <Linux platform_test> <Windows platform_test.exe>
# Exit 77 (skipped) when wine64 or one of the two builds is missing.
set -euo pipefail

native=$1
windows=$2
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64

[ -x "$wine" ] || { echo "skipped: wine64 is not installed"; exit 77; }
[ -x "$native" ] || { echo "skipped: no Linux build at $native"; exit 77; }
[ -f "$windows" ] || { echo "skipped: no Windows build at $windows"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zv-wine-prefix-XXXXXX")
export WINEPREFIX="$work/prefix" WINEDEBUG=-all LC_ALL=C.UTF-8
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$wine" wineboot -i </dev/null >/dev/null 2>&1

add() {
  "$wine" reg add "$@" /f </dev/null >/dev/null 2>&1 || { echo "reg add $* failed"; exit 1; }
}
# The programs are 32-bit: their keys live in the 32-bit view (/reg:32, that
# is Software\Wow6432Node in a 64-bit prefix). The 64-bit view gets a decoy.
server='HKLM\Software\ORVEL\Zelvo Servidor'
add "$server" /v AppData /d 'C:\Zelvo\Servidor' /reg:32
add "$server" /v AppData /d 'the 64-bit view'
add "$server" /v VPNName /d TUBRIX /reg:32
add "$server" /v IniFile /t REG_EXPAND_SZ /d '%WINDIR%\Zelvo.ini' /reg:32
add "$server" /v SolutionIdx /t REG_DWORD /d 42 /reg:32
add "$server" /v Names /t REG_MULTI_SZ /d 'a\0b' /reg:32
add 'HKLM\Software\ORVEL\Zelvo Cliente' /v AppData /d 'C:\Zelvo\Cliente Ação – €' /reg:32
add 'HKLM\Software\Welmar\Tubrix' /v Dados /d 'C:\Tubrix' /reg:32
# Reached through a registry link Wine keeps for the 32-bit view.
add 'HKLM\Software\Classes\ZelvoTest' /v Kind /d 'class of the 32-bit view' /reg:32
# Wine puts the user's shell folders back to its own on every start, so the
# Desktop is the one Wine makes for this Unix user.
shell='Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'
desktop="C:\\users\\$(id -un)\\Desktop"
add "HKCU\\$shell" /v Desktop /d "$desktop"
printf '1234abcd\n' >"$WINEPREFIX/drive_c/.windows-serial"
# Saves the registry files; the serial file is read when the server starts.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true

hex() { printf '%s' "$1" | iconv -f UTF-8 -t CP1252 | od -An -v -tx1 | tr -d ' \n'; }
tab=$'\t'
{
  echo "HKLM${tab}Software\\ORVEL\\Zelvo Servidor${tab}AppData${tab}1${tab}$(hex 'C:\Zelvo\Servidor')00"
  echo "HKLM${tab}Software\\ORVEL\\Zelvo Servidor${tab}VPNName${tab}1${tab}$(hex TUBRIX)00"
  echo "HKLM${tab}Software\\ORVEL\\Zelvo Servidor${tab}IniFile${tab}2${tab}$(hex '%WINDIR%\Zelvo.ini')00"
  echo "HKLM${tab}Software\\ORVEL\\Zelvo Servidor${tab}SolutionIdx${tab}4${tab}2a000000"
  echo "HKLM${tab}Software\\ORVEL\\Zelvo Servidor${tab}Names${tab}7${tab}6100620000"
  echo "HKLM${tab}Software\\ORVEL\\Zelvo Cliente${tab}AppData${tab}1${tab}$(hex 'C:\Zelvo\Cliente Ação – €')00"
  echo "HKLM${tab}Software\\Welmar\\Tubrix${tab}Dados${tab}1${tab}$(hex 'C:\Tubrix')00"
  echo "HKLM${tab}Software\\Classes\\ZelvoTest${tab}Kind${tab}1${tab}$(hex 'class of the 32-bit view')00"
  echo "HKCU${tab}${shell}${tab}Desktop${tab}1${tab}$(hex "$desktop")00"
  echo "SERIAL${tab}C:\\${tab}1234abcd"
  echo "WINDIR${tab}C:\\windows"
} >"$WINEPREFIX/drive_c/zv-expect.txt"
export ZV_WINE_EXPECT='C:\zv-expect.txt'

status=0
run() {
  local name=$1
  shift
  local output
  output=$("$@" --gtest_filter=WineWrittenPrefix.ReadsWhatWineWrote </dev/null 2>&1) || true
  if grep -q '^\[  PASSED  \] 1 test' <<<"$output"; then
    echo "$name build: read the prefix as expected"
  else
    echo "$name build: FAILED"
    echo "$output"
    status=1
  fi
}
run Linux "$native"
run Windows "$wine" "$windows"
exit $status
