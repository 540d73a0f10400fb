#!/usr/bin/env bash
# The library's ABI: the symbols that libbimix.so exports are exactly those
# of the list kept in the tree, each a function that bimix.h declares, and
# every function bimix.h declares is on the list.  The SONAME is libbimix.so.2
# and every symbol has the version node BIMIX_2.
#
#   abi_check.sh LIBRARY HEADER LIST
set -euo pipefail
library=$1 header=$2 list=$3

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Every defined dynamic symbol except the version node.
exported=$(nm -D --defined-only "$library" | awk '$3 != "" {sub(/@.*/, "", $3); print $3}' | grep -vx 'BIMIX_2' | sort)
kept=$(grep -v '^#' "$list" | sort)
declared=$(grep -o '^BIMIX_EXPORT [^(]*(' "$header" | sed 's/($//; s/.*[ *]//' | sort)

[ "$exported" = "$kept" ] || fail "exported symbols differ from $list: $(diff <(echo "$kept") <(echo "$exported") | grep '^[<>]' | tr '\n' ' ')"
[ "$declared" = "$kept" ] || fail "the functions of bimix.h differ from $list: $(diff <(echo "$kept") <(echo "$declared") | grep '^[<>]' | tr '\n' ' ')"
nm -D --defined-only "$library" | awk '{print $2}' | grep -qv '^[TA]$' && fail "data or weak symbols exported: $(nm -D --defined-only "$library" | grep -v ' [TA] ')"
soname=$(objdump -p "$library" | awk '$1 == "SONAME" {print $2}')
[ "$soname" = libbimix.so.2 ] || fail "SONAME is '$soname', expected libbimix.so.2"
unversioned=$(nm -D --defined-only "$library" | awk '$3 != "" && $3 != "BIMIX_2" && $3 !~ /@@?BIMIX_2$/ {print $3}')
[ -z "$unversioned" ] || fail "symbols without the version BIMIX_2: $unversioned"

[ "$failures" = 0 ] || exit 1
echo "abi_check: $(echo "$kept" | wc -l) symbols, SONAME $soname"
