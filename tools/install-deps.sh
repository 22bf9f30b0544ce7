#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test the kit: the
# compilers, the Windows cross compilers, Wine, faketime, the archiver, and the
# Windows archiver from the npm package 7zip-bin (into tools/vendor, never
# committed). Safe to run again: it only installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev libssl-dev googletest
          g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 faketime p7zip-full
          clang libclang-rt-14-dev python3 unzip)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
# Node.js may come from elsewhere than Debian; only a machine without npm gets Debian's.
command -v npm >/dev/null || missing+=(nodejs npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi

# The Windows archiver, placed beside the Windows programs by the build.
if [ ! -f tools/vendor/node_modules/7zip-bin/win/x64/7za.exe ]; then
  mkdir -p tools/vendor
  (cd tools/vendor && npm install --no-save --no-audit --no-fund --silent 7zip-bin@5.2.0 >/dev/null)
fi
echo "Dependencies ready."
