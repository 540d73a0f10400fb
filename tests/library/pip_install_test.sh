#!/usr/bin/env bash
# The Python package installed from the source tree the usual way, with
# nothing but Debian's packages: `pip install --no-build-isolation` (meson-python
# and meson, meson.build) into a fresh prefix; the installed module then pools
# the examples as bimix-pool does.
#
#   pip_install_test.sh PYTHON SOURCE_DIR BIMIX_POOL
set -euo pipefail
python=$1 source=$2 pool=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/bimix-pip.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A copy of the tree, so the build leaves nothing in the source folder.
mkdir -p "$work/tree"
(cd "$source" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$work/tree")
"$python" -m pip install --no-build-isolation --no-index --no-deps --prefix "$work/prefix" "$work/tree" \
  >"$work/pip.log" 2>&1 || { cat "$work/pip.log" >&2; exit 1; }
site=$(dirname "$(dirname "$(find "$work/prefix" -name '_bimix*.so' | head -n 1)")")
examples=$source/examples
PYTHONPATH=$site "$python" -c '
import sys, bimix
assert bimix.__file__.startswith(sys.argv[1]), bimix.__file__
sys.stdout.buffer.write(bimix.format(bimix.pool(sys.argv[2:])))
' "$work/prefix" "$examples/sample1.txt" "$examples/sample2.txt" >"$work/module.txt"
"$pool" "$examples/sample1.txt" "$examples/sample2.txt" >"$work/pooled.txt"
cmp "$work/pooled.txt" "$work/module.txt"
echo "pip_install_test: passed"
