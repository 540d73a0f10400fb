#!/usr/bin/env bash
# The installed programs: installs a built tree into a fresh prefix with
# `cmake --install` and checks what landed there.
#
#   install_test.sh CHECK CMAKE BUILD_DIR DATA_DIR VERSION RELEASE_DATE HAS_WINDOW [HAS_WEB]
#
# CHECK is one of
#   files     exactly the expected files are installed (the programs, their
#             pages, the copyright file and the changelog), the installed BimixD
#             pools two samples without a terminal, and the installed bimix
#             does so without a display
#   render    the installed manual pages format without a single warning and
#             name the release's version and date
#   messages  every line the installed BimixD writes in its stops and prompts
#             stands, as written, in its manual page
#   library   a C program built against the prefix with nothing but the
#             installed header and `pkg-config --cflags --libs bimix` pools the
#             examples both ways and writes the bytes of the installed BimixD
#             and bimix-pool; a CMake project finds the library with
#             find_package(bimix); the installed Python module does the same
# HAS_WINDOW is 1 when the windowed program bimix is part of the build;
# HAS_WEB is 1 when the built web page is installed with it.
#
# The program runs in a new session (setsid), so it has no controlling
# terminal: its messages go to standard error, its answers come from
# standard input.
set -euo pipefail

check=$1 cmake=$2 build=$3 data=$4 version=$5 release_date=$6 has_window=$7 has_web=${8:-0}

work=$(mktemp -d "${TMPDIR:-/tmp}/bimix-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
work=$(realpath "$work")   # the program reports its own path with links resolved
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log"

mandir=$prefix/share/man/man1
program=$prefix/bin/BimixD
pages=(BimixD.1 bimix-pool.1 bimix-summarize.1)
if [ "$has_window" = 1 ]; then pages+=(bimix.1); fi

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs the installed BimixD in folder $work/run without a terminal; standard
# input from the file $stdin_file (default: empty).  Sets rc, and leaves
# out.txt and err.txt in $work.
stdin_file=/dev/null
run() {
  rc=0
  (cd "$work/run" && setsid -w "$program" "$@" <"$stdin_file" >"$work/out.txt" 2>"$work/err.txt") || rc=$?
}

fresh_run_folder() {
  rm -rf "$work/run"
  mkdir "$work/run"
  cp "$data/first.txt" "$data/second.txt" "$work/run/"
}

# A manual page as plain text: no overstriking, no escape sequences, the
# page's own characters rendered as ASCII.
render_plain() {
  gzip -dc "$mandir/$1.gz" | groff -man -Tascii -P-c -P-b -P-o -P-u 2>/dev/null
}

check_files() {
  local expected=(bin/BimixD bin/bimix-pool bin/bimix-summarize)
  if [ "$has_window" = 1 ]; then expected+=(bin/bimix); fi
  for page in "${pages[@]}"; do expected+=("share/man/man1/$page.gz"); done
  expected+=(share/doc/bimix/copyright share/doc/bimix/changelog.gz share/lintian/overrides/bimix)
  expected+=("${library_files[@]}")
  if [ "$has_web" = 1 ]; then expected+=(share/doc/bimix/web/index.html); fi
  local want got
  want=$(printf '%s\n' "${expected[@]}" | sort)
  got=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
  [ "$want" = "$got" ] || fail "installed files differ: expected [$want], got [$got]"
  [ -x "$program" ] || { fail "$program is not executable"; return; }

  # A whole run from the prefix: the totals, the finish line, nothing on
  # standard output.
  fresh_run_folder
  run 2 first.txt second.txt new.txt
  [ "$rc" = 0 ] || fail "pooling run: exit code $rc, expected 0"
  cmp -s "$data/total.txt" "$work/run/new.txt" || fail "pooling run: new.txt differs from the expected totals"
  [ ! -s "$work/out.txt" ] || fail "pooling run: standard output is not empty"
  [ "$(cat "$work/err.txt")" = $'\nBimixD finished.' ] || fail "pooling run: messages [$(cat "$work/err.txt")]"

  # The messages name the installed program by its full path.
  run 2 missing.txt second.txt new.txt
  [ "$rc" = 0 ] || fail "missing input: exit code $rc, expected 0"
  grep -qxF "$program\\missing.txt" "$work/err.txt" || fail "missing input: no line [$program\\missing.txt] in [$(cat "$work/err.txt")]"

  # A total file sent to standard output.
  run 2 first.txt second.txt "" y
  [ "$rc" = 0 ] || fail "total to standard output: exit code $rc, expected 0"
  cmp -s "$data/total.txt" "$work/out.txt" || fail "total to standard output: differs from the expected totals"

  # The installed windowed program: a run that asks nothing and says nothing
  # needs no window, so it works without a display.
  if [ "$has_window" = 1 ]; then
    rm -f "$work/run/new.txt"
    rc=0
    (cd "$work/run" && env -u DISPLAY setsid -w "$prefix/bin/bimix" 2 first.txt second.txt new.txt \
        </dev/null >"$work/out.txt" 2>"$work/err.txt") || rc=$?
    [ "$rc" = 0 ] || fail "bimix without a display: exit code $rc, expected 0 ($(cat "$work/err.txt"))"
    cmp -s "$data/total.txt" "$work/run/new.txt" || fail "bimix without a display: new.txt differs from the expected totals"
    [ ! -s "$work/out.txt" ] && [ ! -s "$work/err.txt" ] || fail "bimix without a display: wrote to standard output or error"
  fi
}

check_render() {
  # A library function's name finds the page of its group, and that page its
  # group's other calls.
  local group
  group=$(MANPAGER=cat MANWIDTH=200 man -M "$prefix/share/man" 3 bimix_stats_read_path 2>&1) ||
    fail "man 3 bimix_stats_read_path: $group"
  grep -q 'bimix_stats_from_image' <<<"$group" || fail "man 3 bimix_stats_read_path does not show its group's page"
  for page in "${pages[@]}"; do
    [ -f "$mandir/$page.gz" ] || { fail "$page.gz is not installed"; continue; }
    local warnings
    warnings=$(gzip -dc "$mandir/$page.gz" | groff -man -Tutf8 -ww -z 2>&1) || fail "$page: groff failed"
    [ -z "$warnings" ] || fail "$page: groff warns: $warnings"
    render_plain "$page" | tail -n 1 | grep -qE "^bimix $version +$release_date +[A-Z-]+\(1\)\$" ||
      fail "$page: the footer [$(render_plain "$page" | tail -n 1)] does not name bimix $version and $release_date"
  done
}

# Each nonblank line of $work/err.txt (the program's path written as
# /usr/bin/BimixD) must be a line of the rendered page $work/page.txt, at the
# indent of the page's message examples.
expect_lines_in_page() {
  local what=$1 indent=$2 line
  while IFS= read -r line; do
    line=${line//"$program"//usr/bin/BimixD}
    line=${line%"${line##*[! ]}"}   # trailing blanks: the formatter drops them
    [ -n "$line" ] || continue
    grep -qxF -- "$indent$line" "$work/page.txt" || fail "$what: the page has no line [$line]"
  done <"$work/err.txt"
}

check_messages() {
  render_plain BimixD.1 | sed 's/[[:space:]]*$//' >"$work/page.txt"
  # The indent of the message examples: that of the line "output-file".
  local indent
  indent=$(grep -m1 -E '^ +output-file$' "$work/page.txt" | sed 's/output-file$//') ||
    { fail "the page shows no output-file message"; return; }

  fresh_run_folder
  cp "$data/first.txt" "$work/run/short.txt"
  cp "$data/total.txt" "$work/run/total.txt"
  local cases=(
    "count not a number|12x"
    "count too large|51"
    "missing input|3 sample9.txt second.txt new.txt"
    "refused overwrite|2 first.txt second.txt total.txt n"
    "overwrite question|2 first.txt second.txt total.txt y"
    "not enough elements|3 short.txt short.txt new.txt"
    "finished|2 first.txt second.txt new.txt"
  )
  local entry what args
  for entry in "${cases[@]}"; do
    what=${entry%%|*}
    read -r -a args <<<"${entry#*|}"
    rm -f "$work/run/new.txt"
    run "${args[@]}"
    [ "$rc" = 0 ] || fail "$what: exit code $rc, expected 0"
    [ -s "$work/err.txt" ] || fail "$what: no message at all"
    expect_lines_in_page "$what" "$indent"
  done

  # The four prompts, one after another, until standard input runs out.
  run
  [ "$rc" = 100 ] || fail "prompts: exit code $rc, expected 100"
  grep -qE '^Runtime error 100 at [0-9A-F]{4}:[0-9A-F]{4}\.'$'\r''$' "$work/out.txt" ||
    fail "prompts: no stop report on standard output"
  printf '2\nfirst.txt\nsecond.txt\n' >"$work/answers.txt"
  stdin_file=$work/answers.txt
  run
  stdin_file=/dev/null
  [ "$rc" = 100 ] || fail "prompts: exit code $rc, expected 100"
  sed 's/= /= \n/g' "$work/err.txt" >"$work/prompts.txt"
  [ "$(grep -c '= $' "$work/prompts.txt")" = 4 ] || fail "prompts: not four prompts in [$(cat "$work/err.txt")]"
  mv "$work/prompts.txt" "$work/err.txt"
  expect_lines_in_page prompts "$indent"
}

# What the library installs (lib is the prefix's library folder).
libdir=$(cd "$prefix" && { ls -d lib/*/libbimix.so lib/libbimix.so 2>/dev/null || true; } | head -n 1 | xargs -r dirname)
libdir=${libdir:-lib}
library_files=(include/bimix.h "$libdir/libbimix.so" "$libdir/libbimix.so.2" "$libdir/libbimix.so.2.${version#*.}"
  "$libdir/libbimix.a" "$libdir/pkgconfig/bimix.pc" "$libdir/cmake/bimix/bimixConfig.cmake"
  "$libdir/cmake/bimix/bimixConfigVersion.cmake" "$libdir/cmake/bimix/bimixTargets.cmake"
  $(cd "$prefix" && ls "$libdir"/cmake/bimix/bimixTargets-*.cmake)
  share/lintian/overrides/libbimix2)
# The library's manual pages: each page of man/ and a link for every other
# name of its NAME line.
for page in "$data"/../../../man/*.3; do
  names=$(sed -n 's/ \\- .*//p' "$page" | head -n 1)
  for name in ${names//,/ }; do library_files+=("share/man/man3/$name.3.gz"); done
done
# Each Debian package's copyright file and changelog.
doc_packages=(libbimix2 libbimix-dev)
# The Python module, where the build has it.
module=$(cd "$build/python/bimix" 2>/dev/null && ls _bimix*.so 2>/dev/null || true)
if [ -n "$module" ]; then
  # Where the interpreter looks for packages under this prefix.
  pythondir=$(/usr/bin/python3 "$data/../../../python/build/site_folder.py" "$prefix")
  pythondir=${pythondir#"$prefix"/}
  for file in "$build"/python/bimix/*.py "$build"/python/bimix/*.pyi "$build"/python/bimix/py.typed; do
    library_files+=("$pythondir/bimix/${file##*/}")
  done
  library_files+=("$pythondir/bimix/$module")
  doc_packages+=(python3-bimix)
fi
for package in "${doc_packages[@]}"; do
  library_files+=("share/doc/$package/copyright" "share/doc/$package/changelog.gz")
done

check_library() {
  local source=$data/../library_check.c
  export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
  local flags
  flags=$(pkg-config --cflags --libs bimix) || { fail "pkg-config does not know bimix"; return; }
  case $flags in *"$build"*|*/src/*) fail "pkg-config flags name the build tree: $flags" ;; esac
  cc -std=c99 -Wall -Wextra -Werror -DBIMIX_VERSION_EXPECTED="\"$version\"" "$source" $flags \
    -o "$work/library_check" || { fail "the C program does not build against the prefix"; return; }
  local examples=$data/../../../examples
  for pair in "2 $data/first.txt $data/second.txt" "3 $examples/sample1.txt $examples/sample2.txt"; do
    set -- $pair
    fresh_run_folder
    cp "$2" "$work/run/a.txt"
    cp "$3" "$work/run/b.txt"
    run "$1" a.txt b.txt bimixd.txt
    "$prefix/bin/bimix-pool" -o "$work/run/pooled.txt" "$2" "$3" || fail "bimix-pool on $2 $3"
    LD_LIBRARY_PATH=$prefix/$libdir "$work/library_check" "$1" "$2" "$3" "$work/run/pair.txt" \
      "$work/run/lib-pooled.txt" || { fail "library_check on $2 $3"; continue; }
    cmp -s "$work/run/bimixd.txt" "$work/run/pair.txt" || fail "pool_pair of $2 $3: not BimixD's bytes"
    cmp -s "$work/run/pooled.txt" "$work/run/lib-pooled.txt" || fail "exact pool of $2 $3: not bimix-pool's bytes"
  done
  # The static library beside a C program's own names (Files, Sys: names of
  # the core's insides), linked by the C compiler, with pkg-config and with
  # find_package(bimix) in a C-only CMake project.
  mkdir -p "$work/static"
  { echo 'int Files = 3; int Sys = 4; int RealSystemCalls(void) { return 5; }'
    echo 'int WriteTotals(void) { return Files + Sys + RealSystemCalls(); }'
    sed 's/^int main(/int library_main(/' "$source"
    echo 'int main(int argc, char **argv) { return WriteTotals() == 12 ? library_main(argc, argv) : 99; }'
  } >"$work/static/own_names.c"
  # shellcheck disable=SC2046
  cc -std=c99 -DBIMIX_STATIC -DBIMIX_VERSION_EXPECTED="\"$version\"" "$work/static/own_names.c" \
    $(pkg-config --cflags bimix) "$prefix/$libdir/libbimix.a" $(pkg-config --static --libs-only-l bimix | sed 's/-lbimix//') \
    -o "$work/static/own_names" || fail "a C program with names of its own does not link the static library"
  printf 'cmake_minimum_required(VERSION 3.16)\nproject(own C)\nfind_package(bimix REQUIRED)\n%s\n%s\n' \
    'add_executable(own_names own_names.c)' 'target_link_libraries(own_names PRIVATE bimix::bimix_static)' \
    >"$work/static/CMakeLists.txt"
  cmake -S "$work/static" -B "$work/static/build" -DCMAKE_PREFIX_PATH="$prefix" \
    "-DCMAKE_C_FLAGS=-DBIMIX_VERSION_EXPECTED=\\\"$version\\\"" >"$work/static/cmake.log" 2>&1 &&
    cmake --build "$work/static/build" >>"$work/static/cmake.log" 2>&1 ||
    { cat "$work/static/cmake.log" >&2; fail "a C-only CMake project does not link bimix::bimix_static"; }
  for linked in "$work/static/own_names" "$work/static/build/own_names"; do
    [ -x "$linked" ] || continue
    fresh_run_folder
    "$linked" 2 "$data/first.txt" "$data/second.txt" "$work/run/pair.txt" "$work/run/lib-pooled.txt" ||
      fail "$linked: the statically linked library failed"
    run 2 first.txt second.txt bimixd.txt
    cmp -s "$work/run/bimixd.txt" "$work/run/pair.txt" || fail "$linked: not BimixD's bytes"
  done
  # The C example of examples/, built against the prefix.
  cc -std=c99 -Wall -Wextra -Werror "$data/../../../examples/pool_two.c" $flags -o "$work/static/pool_two" &&
    fresh_run_folder && LD_LIBRARY_PATH=$prefix/$libdir "$work/static/pool_two" "$work/run/first.txt" \
      "$work/run/second.txt" "$work/run/example.txt" &&
    run 2 first.txt second.txt bimixd.txt && cmp -s "$work/run/bimixd.txt" "$work/run/example.txt" ||
    fail "examples/pool_two.c: not BimixD's bytes against the prefix"
  # The installed Python module pools as the programs do.
  if [ -n "$module" ]; then
    fresh_run_folder
    run 2 first.txt second.txt bimixd.txt
    (cd "$work/run" && PYTHONPATH=$prefix/$pythondir /usr/bin/python3 -c '
import bimix, sys
a, b = bimix.read("first.txt"), bimix.read("second.txt")
assert bimix.__file__.startswith(sys.argv[1]), bimix.__file__
bimix.write("module.txt", bimix.pool_pair(a, b))
open("module-pooled.txt", "wb").write(bimix.format(bimix.pool(["first.txt", "second.txt"])))
' "$prefix") || fail "the installed Python module failed"
    "$prefix/bin/bimix-pool" -o "$work/run/pooled.txt" "$work/run/first.txt" "$work/run/second.txt"
    cmp -s "$work/run/bimixd.txt" "$work/run/module.txt" || fail "the installed module's pool_pair: not BimixD's bytes"
    cmp -s "$work/run/pooled.txt" "$work/run/module-pooled.txt" || fail "the installed module's pool: not bimix-pool's bytes"
  fi

  # The library the program loaded is the prefix's (ldd's list read whole:
  # cut off by grep -q's exit, it would fail the pipeline).
  loaded=$(LD_LIBRARY_PATH=$prefix/$libdir ldd "$work/library_check")
  grep -qF "$prefix/$libdir/libbimix.so.2" <<<"$loaded" || fail "library_check does not load the prefix's libbimix.so.2"

  # A CMake project finds the installed package.
  mkdir -p "$work/consumer"
  cat >"$work/consumer/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(consumer C)
find_package(bimix 1 REQUIRED)
add_executable(library_check library_check.c)
target_compile_definitions(library_check PRIVATE BIMIX_VERSION_EXPECTED="${bimix_VERSION}")
target_link_libraries(library_check PRIVATE bimix::bimix)
CMAKE
  cp "$source" "$work/consumer/"
  "$cmake" -S "$work/consumer" -B "$work/consumer/build" -DCMAKE_PREFIX_PATH="$prefix" >"$work/consumer.log" 2>&1 &&
    "$cmake" --build "$work/consumer/build" >>"$work/consumer.log" 2>&1 ||
    { fail "find_package(bimix) project does not build: $(tail -5 "$work/consumer.log")"; return; }
  fresh_run_folder
  LD_LIBRARY_PATH=$prefix/$libdir "$work/consumer/build/library_check" 2 "$data/first.txt" "$data/second.txt" \
    "$work/run/pair.txt" "$work/run/lib-pooled.txt" || fail "the find_package(bimix) program failed"
  cmp -s "$data/total.txt" "$work/run/pair.txt" || fail "the find_package(bimix) program: not the expected totals"
}

case $check in
  files) check_files ;;
  library) check_library ;;
  render) check_render ;;
  messages) check_messages ;;
  *) echo "install_test.sh: unknown check $check" >&2; exit 2 ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "install_test.sh $check: $failures failure(s); installed by:" >&2
  cat "$work/install.log" >&2
  exit 1
fi
echo "install_test.sh $check: passed"
