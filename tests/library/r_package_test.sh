#!/usr/bin/env bash
# The R package bimix on a build's own core: installed from a copy of r/bimix
# with configure's --with-libbimix, pkg-config finding the build tree's
# bimix-uninstalled.pc, into a library of its own; then its testthat tests,
# with the build's BimixD, bimix-pool and bimix-summarize to compare with.
#
#   r_package_test.sh SOURCE_DIR BUILD_DIR BIMIXD BIMIX_POOL BIMIX_SUMMARIZE
set -euo pipefail
source=$1 build=$2 bimixd=$3 pool=$4 summarize=$5

work=$(mktemp -d "${TMPDIR:-/tmp}/bimix-r.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A copy, so the build leaves nothing in the source folder.
cp -r "$source/r/bimix" "$work/bimix"
mkdir "$work/library"
PKG_CONFIG_PATH=$build R CMD INSTALL --no-docs --no-html -l "$work/library" --configure-args=--with-libbimix \
  "$work/bimix" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; exit 1; }
BIMIXD=$bimixd BIMIX_POOL=$pool BIMIX_SUMMARIZE=$summarize BIMIX_LOCATIONS=$source/tests/fixtures/locations/cases.json \
  R_LIBS=$work/library Rscript -e '
    library(testthat)
    library(bimix)
    stopifnot(identical(normalizePath(find.package("bimix")), normalizePath(file.path(Sys.getenv("R_LIBS"), "bimix"))))
    test_dir(commandArgs(TRUE)[1], reporter = "summary", stop_on_failure = TRUE)
  ' "$source/r/bimix/tests/testthat"
