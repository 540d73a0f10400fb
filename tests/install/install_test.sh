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
pages=(BimixD.1 bimix-pool.1)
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
  local expected=(bin/BimixD bin/bimix-pool)
  if [ "$has_window" = 1 ]; then expected+=(bin/bimix); fi
  for page in "${pages[@]}"; do expected+=("share/man/man1/$page.gz"); done
  expected+=(share/doc/bimix/copyright share/doc/bimix/changelog.gz)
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

case $check in
  files) check_files ;;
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
