#!/usr/bin/env bash
# Makes 32-bit x86 Linux programs (32-bit Wine) runnable and says how they run.
# Hosts whose kernel refuses 32-bit code run them through qemu-user's i386
# emulator, registered with binfmt_misc. The registration does not survive a
# restart, so the test command runs this first; it changes nothing when 32-bit
# programs already run.
#   enable-32bit.sh           register the emulator if needed; print how they run
#   enable-32bit.sh --renew   register again (after an emulator upgrade: the F
#                             flag keeps the emulator binary of the registration)
#   enable-32bit.sh --native  only tell: exit 0 when the CPU runs them itself
# Exit 1, with the reason, when 32-bit programs cannot run.
set -euo pipefail

binfmt=/proc/sys/fs/binfmt_misc
entry=$binfmt/qemu-i386
emulator=/usr/bin/qemu-i386
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The smallest 32-bit program: exit(0) through the i386 system call.
printf '.globl _start\n_start:\n movl $1, %%eax\n xorl %%ebx, %%ebx\n int $0x80\n' |
  as --32 -o "$work/probe.o" - && ld -m elf_i386 -o "$work/probe" "$work/probe.o" ||
  { echo "cannot build the 32-bit probe (binutils missing?)" >&2; exit 1; }
runs() { "$work/probe" 2>/dev/null; }
emulated() { [ -f "$entry" ] && head -1 "$entry" | grep -qx enabled; }
register() {
  # The i386 ELF magic and mask of qemu's own binfmt configuration (executables
  # and shared objects); F opens the emulator now, so it works in any namespace.
  printf '%s' ":qemu-i386:M::\\x7fELF\\x01\\x01\\x01\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x02\\x00\\x03\\x00:\\xff\\xff\\xff\\xff\\xff\\xfe\\xfe\\x00\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xfe\\xff\\xff\\xff:$emulator:F" |
    "${as_root[@]}" tee "$binfmt/register" >/dev/null
}
say_emulated() {
  echo "32-bit programs run on an emulated CPU: $("$emulator" --version | sed -n '1{s/ (.*//;s/ version / /;p}')"
}

case ${1:-} in
  --native)
    ! emulated && runs
    exit
    ;;
  --renew)
    if [ -f "$entry" ]; then
      echo -1 | "${as_root[@]}" tee "$entry" >/dev/null
      echo "Removed the registration of qemu-i386" >&2
    fi
    ;;
  "") ;;
  *)
    echo "usage: enable-32bit.sh [--renew | --native]" >&2
    exit 2
    ;;
esac

if emulated; then
  runs || { echo "32-bit programs fail under the registered emulator ($entry)" >&2; exit 1; }
  say_emulated
  exit 0
fi
if runs; then
  echo "32-bit programs run natively"
  exit 0
fi
if [ ! -x "$emulator" ]; then
  echo "this CPU does not run 32-bit programs and $emulator is missing: run tools/install-deps.sh" >&2
  exit 1
fi
# What was done goes to stderr; stdout only says how the programs run.
if [ ! -f "$binfmt/register" ]; then
  "${as_root[@]}" mount -t binfmt_misc binfmt_misc "$binfmt"
  echo "Mounted binfmt_misc on $binfmt" >&2
fi
if [ -f "$entry" ]; then
  echo 1 | "${as_root[@]}" tee "$entry" >/dev/null  # present but disabled
else
  register
fi
echo "Registered $emulator for 32-bit programs (binfmt_misc entry qemu-i386)" >&2
emulated && runs || { echo "32-bit programs do not run under $emulator" >&2; exit 1; }
say_emulated
