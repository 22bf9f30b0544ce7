#!/usr/bin/env bash
# Checks that every tracked C and C++ file is as clang-format 14 lays it out
# (.clang-format); changes nothing. Prints the differences and exits 1 when a
# file differs, 2 when clang-format 14 is missing. To format a file:
# clang-format-14 -i <file>.
set -uo pipefail
cd "$(dirname "$0")/.."
format=
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null &&
     "$candidate" --version | grep -q 'clang-format version 14\.'; then
    format=$candidate
    break
  fi
done
if [ -z "$format" ]; then
  echo "clang-format 14 is missing (Debian package clang-format-14)" >&2
  exit 2
fi
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' '*.c')
if [ ${#files[@]} -eq 0 ]; then
  echo "no tracked C or C++ files"
  exit 0
fi
report=$(printf '%s\0' "${files[@]}" | xargs -0 "$format" --dry-run --Werror 2>&1)
if [ $? -eq 0 ]; then
  echo "Formatting: all ${#files[@]} files as .clang-format lays them out"
  exit 0
fi
printf '%s\n' "$report" | head -200
mapfile -t differing < <(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
echo "Formatting: ${#differing[@]} of ${#files[@]} files differ from .clang-format:"
printf '  %s\n' "${differing[@]}"
exit 1
