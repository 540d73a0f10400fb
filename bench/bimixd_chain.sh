#!/bin/sh
# The chain of BimixD runs that pools f001.txt ... fK.txt of the current
# folder (or of FOLDER) into t.txt, as the README's "Chaining runs" does it by
# hand:
#     BimixD N f001.txt f002.txt t.txt
#     BimixD N t.txt f003.txt t.txt y      ... up to fK.txt
# usage: bimixd_chain.sh BIMIXD N K [FOLDER]   (stops at the first failing run)
set -e
program=$1 n=$2 k=$3
cd "${4:-.}"
rm -f t.txt
"$program" "$n" f001.txt f002.txt t.txt 2>/dev/null
i=3
while [ "$i" -le "$k" ]; do
  "$program" "$n" t.txt "$(printf 'f%03d.txt' "$i")" t.txt y 2>/dev/null
  i=$((i + 1))
done
