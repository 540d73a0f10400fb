#!/usr/bin/env bash
# The shared library cannot end or signal its caller: of the functions it
# imports, none ends the process, raises or sends a signal, installs a
# handler or jumps out of a call.
#
#   imports_check.sh LIBRARY
set -euo pipefail
library=$1

imported=$(nm -D --undefined-only "$library" | awk '{sub(/@.*/, "", $NF); print $NF}' | sort -u)
# The check means something only if the list was read.
grep -qx memcpy <<<"$imported" || { echo "FAIL: no imports read from $library" >&2; exit 1; }
banned='_exit _Exit exit quick_exit abort raise kill killpg tgkill pthread_kill signal bsd_signal sysv_signal
  sigaction longjmp _longjmp siglongjmp __longjmp_chk'
found=
for name in $banned; do
  if grep -qx -- "$name" <<<"$imported"; then found="$found $name"; fi
done
if [ -n "$found" ]; then
  echo "FAIL: $library imports$found" >&2
  exit 1
fi
echo "imports_check: $(wc -l <<<"$imported") imports, none that ends or signals the caller"
