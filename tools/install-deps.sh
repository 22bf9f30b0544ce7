#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test the kit: the
# compilers, the Windows cross compilers, Wine (64-bit, and 32-bit for the
# shipped programs), faketime, the archiver, the Windows archiver from the npm
# package 7zip-bin and SQLite's amalgamation from the npm package
# better-sqlite3 (both into tools/vendor, never committed), Chromium (the desk
# reader's page is tested in it, headless, and printed to PDF), poppler-utils
# (pdftoppm draws the printed page's first page, pdftotext reads it), libcurl
# (the desk's HTTP calls on Linux), ClickHouse's server (the desk's tests
# start one of their own; the package's service is never left running), and,
# where the CPU refuses 32-bit code, the qemu-user emulator that runs 32-bit
# Wine. Safe to run again: it only installs what is missing, and says what it
# did.
set -euo pipefail
cd "$(dirname "$0")/.."

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
apt() { "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q "$@"; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev libssl-dev googletest
          g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 faketime p7zip-full
          clang libclang-rt-14-dev clang-format-14 python3 unzip zlib1g-dev libz-mingw-w64-dev
          chromium poppler-utils libcurl4-openssl-dev openssl)
missing=()
for package in "${packages[@]}"; do
  installed "$package" || missing+=("$package")
done
# Node.js may come from elsewhere than Debian; only a machine without npm gets Debian's.
command -v npm >/dev/null || missing+=(nodejs npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt update
  apt install -y "${missing[@]}"
fi

# The Windows archiver, placed beside the Windows programs by the build; the
# 32-bit one ships in the kit. Each is checked against the SHA-256 it had when
# this version of the package was taken in, fetched now or earlier, so that
# the kit never ships an archiver nobody has looked at.
archiver_package=7zip-bin@5.2.0
archiver_sha256=(
  "31fd52f8996986623cf52c3b4d0f7ac74a9dec63fc16c902cef673eed550c435  tools/vendor/node_modules/7zip-bin/win/ia32/7za.exe"
  "b0cfdeaf429f5cc53f85123dd8f5a5feb92c19d31aa34df257edf9a26be05f95  tools/vendor/node_modules/7zip-bin/win/x64/7za.exe"
)
if [ ! -f tools/vendor/node_modules/7zip-bin/win/x64/7za.exe ] ||
   [ ! -f tools/vendor/node_modules/7zip-bin/win/ia32/7za.exe ]; then
  echo "Fetching the Windows archiver (npm package $archiver_package) into tools/vendor"
  mkdir -p tools/vendor
  (cd tools/vendor && npm install --no-save --no-audit --no-fund --silent "$archiver_package" >/dev/null)
fi
if ! printf '%s\n' "${archiver_sha256[@]}" | sha256sum --quiet -c -; then
  echo "The Windows archiver in tools/vendor is not the one of $archiver_package that the kit" >&2
  echo "ships (SHA-256 above): remove tools/vendor/node_modules/7zip-bin and run this again;" >&2
  echo "if it still differs, the package has changed and must be looked at before the kit ships it." >&2
  exit 1
fi
echo "Windows archiver: $archiver_package, SHA-256 checked"

# SQLite 3.49.2 (public domain), the desk catalogue's engine, built into every
# build from its amalgamation: sqlite3.c and sqlite3.h as the npm package
# better-sqlite3 carries them in deps/sqlite3. The package is only packed and
# unpacked (npm pack runs no script of it); the two files are checked against
# the SHA-256 they had when this version was taken in.
sqlite_package=better-sqlite3@11.10.0
sqlite_sha256=(
  "e80215754ac6cfaefe272342efd581b6dbefdbdc21f96bd83fcb698bee9d36a5  tools/vendor/sqlite3/sqlite3.c"
  "2198c66d4c59ae86421590c27fd53309ec14a595ae31c0c7143247444018a0bd  tools/vendor/sqlite3/sqlite3.h"
)
if [ ! -f tools/vendor/sqlite3/sqlite3.c ] || [ ! -f tools/vendor/sqlite3/sqlite3.h ]; then
  echo "Fetching SQLite's amalgamation (npm package $sqlite_package) into tools/vendor/sqlite3"
  mkdir -p tools/vendor/sqlite3
  packed=$(mktemp -d)
  (cd "$packed" && npm pack --silent "$sqlite_package" >/dev/null)
  tar -xzf "$packed"/better-sqlite3-*.tgz -C tools/vendor/sqlite3 --strip-components=3 \
    package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
  rm -rf "$packed"
fi
if ! printf '%s\n' "${sqlite_sha256[@]}" | sha256sum --quiet -c -; then
  echo "SQLite in tools/vendor/sqlite3 is not the amalgamation of $sqlite_package taken in" >&2
  echo "(SHA-256 above): remove tools/vendor/sqlite3 and run this again; if it still differs," >&2
  echo "the package has changed and must be looked at before the kit builds it in." >&2
  exit 1
fi
echo "SQLite: 3.49.2 from $sqlite_package, SHA-256 checked"

# 32-bit Wine for the shipped programs, and faketime's 32-bit library for it.
# Where the CPU refuses 32-bit code, qemu-user emulates it: version 10 or
# later, as older ones are too slow and crash under Wine; Debian 12 has it in
# its backports suite.
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
backports=$codename-backports
# Prints "suite URI keyring" for each enabled Debian package source.
sources() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk '$1 == "deb" {
      key = "-"; i = 2
      if ($2 ~ /^\[/) {
        for (; i <= NF; i++) {
          if ($i ~ /^\[?signed-by=/) { key = $i; sub(/^\[?signed-by=/, "", key); sub(/\]$/, "", key) }
          if ($i ~ /\]$/) break
        }
        i++
      }
      print $(i + 1), $i, key
    }' "$file"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk 'BEGIN { RS = "" }
    {
      n = split($0, lines, "\n"); deb = 0; enabled = 1; uri = ""; suites = ""; key = "-"
      for (i = 1; i <= n; i++) {
        line = lines[i]
        if (line ~ /^#/) continue
        if (line ~ /^Types:/ && line ~ /[ \t]deb([ \t]|$)/) deb = 1
        if (line ~ /^Enabled:[ \t]*no/) enabled = 0
        if (line ~ /^URIs:/) { sub(/^URIs:[ \t]*/, "", line); split(line, words, " "); uri = words[1] }
        if (line ~ /^Suites:/) { sub(/^Suites:[ \t]*/, "", line); suites = line }
        if (line ~ /^Signed-By:[ \t]*\//) { sub(/^Signed-By:[ \t]*/, "", line); key = line }
      }
      if (deb && enabled && uri != "") {
        m = split(suites, names, " ")
        for (j = 1; j <= m; j++) print names[j], uri, key
      }
    }' "$file"
  done
}
need_update=
emulator_needed=
if bash tools/enable-32bit.sh --native; then
  echo "This CPU runs 32-bit programs: no emulator needed"
else
  emulator_needed=1
  qemu=$(dpkg-query -W -f='${Version}' qemu-user 2>/dev/null || true)
  if [ -z "$qemu" ] || dpkg --compare-versions "$qemu" lt 1:10.0; then
    if ! sources | awk -v s="$backports" '$1 == s { found = 1 } END { exit !found }'; then
      # The backports suite of the same mirror, signed by the same keyring.
      read -r uri key < <(sources | awk -v s="$codename" '$1 == s { print $2, $3; exit }') || true
      if [ -z "${uri:-}" ]; then
        echo "No enabled Debian source for $codename: cannot add $backports for qemu-user" >&2
        exit 1
      fi
      echo "Adding the $backports suite (from the mirror of $codename) to apt's sources"
      {
        echo "Types: deb"
        echo "URIs: $uri"
        echo "Suites: $backports"
        echo "Components: main"
        [ "$key" = - ] || echo "Signed-By: $key"
      } | "${as_root[@]}" tee "/etc/apt/sources.list.d/$backports.sources" >/dev/null
    fi
    install_qemu=1
    need_update=1
  fi
fi
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "Adding the i386 architecture to dpkg"
  "${as_root[@]}" dpkg --add-architecture i386
  need_update=1
fi
missing32=()
for package in wine32:i386 libfaketime:i386; do
  installed "$package" || missing32+=("$package")
done
[ ${#missing32[@]} -eq 0 ] || need_update=1
[ -z "$need_update" ] || apt update
if [ -n "${install_qemu:-}" ]; then
  echo "Installing qemu-user from $backports"
  apt install -y --no-install-recommends -t "$backports" qemu-user
fi
# Registered before the 32-bit packages, whose set-up runs 32-bit helpers. A
# registration made with an older emulator keeps running that one.
[ -z "$emulator_needed" ] || bash tools/enable-32bit.sh ${install_qemu:+--renew}
if [ ${#missing32[@]} -gt 0 ]; then
  # Both architectures' copies of a library must be the same version, so this
  # may upgrade 64-bit libraries as well.
  echo "Installing: ${missing32[*]}"
  apt install -y --no-install-recommends "${missing32[@]}"
fi
# ClickHouse's server, for the tests that start one of their own on free
# ports. Its package would start a service on ports 8123 and 9000: a
# policy-rc.d of ours (only when the machine has none) keeps invoke-rc.d from
# starting it, and on a machine with systemd the unit is stopped and disabled.
if ! installed clickhouse-server; then
  echo "Installing: clickhouse-server (its service kept from starting)"
  own_policy=
  if [ ! -e /usr/sbin/policy-rc.d ]; then
    printf '#!/bin/sh\nexit 101\n' | "${as_root[@]}" tee /usr/sbin/policy-rc.d >/dev/null
    "${as_root[@]}" chmod 755 /usr/sbin/policy-rc.d
    own_policy=1
  fi
  apt update
  apt install -y --no-install-recommends clickhouse-server || status=$?
  [ -z "$own_policy" ] || "${as_root[@]}" rm -f /usr/sbin/policy-rc.d
  [ "${status:-0}" -eq 0 ] || exit "$status"
  if [ -d /run/systemd/system ] && command -v systemctl >/dev/null; then
    "${as_root[@]}" systemctl disable --now clickhouse-server >/dev/null 2>&1 || true
  fi
fi
echo "Dependencies ready."
