#!/usr/bin/env bash
# bimix.exe, the Windows build of the windowed program, end to end under wine
# on a private X server, driven with xdotool as a user would drive it: keys
# through the X keyboard, so that they take the system's own way to WM_CHAR
# and WM_KEYDOWN, and Alt+F4 as the close command.  window_probe.exe looks at
# what the desktop's tools cannot see: the client area and scroll bars of the
# text window, and the caption and text of the message box.  What the window
# shows is checked cell by cell for ink.
#
#   wine_window_test.sh BIMIX_EXE PROBE_EXE FIXTURES WORK
#
# WORK holds wine's prefix for these tests (made on the first run) and a
# folder per case, kept when the case fails.
set -euo pipefail

if [ -z "${BIMIX_WINE_X_SERVER:-}" ]; then
  export BIMIX_WINE_X_SERVER=1
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi

bimix=$(realpath "$1") probe=$(realpath "$2") fixtures=$(realpath "$3") work=$4
mkdir -p "$work"
work=$(realpath "$work")
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
if [ ! -f "$WINEPREFIX/.bimix-ready" ]; then
  wineboot -i >/dev/null 2>&1 </dev/null
  wineserver -w
  touch "$WINEPREFIX/.bimix-ready"
fi
trap 'wineserver -k 2>/dev/null || true' EXIT

failures=0
case_name=""
fail() {
  echo "FAIL [$case_name]: $*" >&2
  failures=$((failures + 1))
}

# The titles: the program's path as the system reports it, and the inactive one.
active_title=$(winepath -w "$bimix" 2>/dev/null | cut -c1-79)
inactive_title="(Inactive $active_title)"

# --- helpers

# A fresh folder for a case, with the named fixtures copied in as NAME=FIXTURE.
new_case() {
  # A program that a failed case left running would confuse the next case.
  if [ -n "${folder:-}" ] && [ -e "$folder/stdout.txt" ] && [ ! -s "$folder/rc" ]; then
    wineserver -k 2>/dev/null || true
    sleep 1
  fi
  case_name=$1
  shift
  folder=$work/$case_name
  rm -rf "$folder"
  mkdir -p "$folder"
  local pair
  for pair in "$@"; do cp "$fixtures/${pair#*=}" "$folder/${pair%%=*}"; done
  echo "== $case_name"
}

# Starts bimix.exe with the parameters in the case's folder; its exit code
# goes to the file rc once it ends.
start_bimix() {
  rm -f "$folder/rc"
  (
    cd "$folder"
    code=0
    wine "$bimix" "$@" >stdout.txt 2>stderr.txt </dev/null || code=$?
    echo "$code" >rc
  ) &
}

# The exit code once the program ended within SECONDS, else "running".
exit_code() {
  local tenths=$(($1 * 10))
  while [ ! -s "$folder/rc" ] && [ "$tenths" -gt 0 ]; do
    sleep 0.1
    tenths=$((tenths - 1))
  done
  if [ -s "$folder/rc" ]; then cat "$folder/rc"; else echo running; fi
}

expect_exit() {
  local code
  code=$(exit_code "$2")
  [ "$code" = "$1" ] || fail "exit code $code, expected $1"
}

# The X window of the one window with exactly this title, waiting for it.
window_titled() {
  local pattern
  pattern=$(printf '%s' "$1" | sed 's/[][\.*^$(){}?+|/]/\\&/g')
  timeout 20 xdotool search --sync --name "^$pattern\$" 2>/dev/null | head -1
}

# Types text or presses keys (xdotool's names) in the focused window.
type_text() { xdotool type --delay 40 "$1"; }
press() { xdotool key --delay 60 "$@"; }

# Cell size in pixels, from the text window at its smallest (16 x 4 cells).
cell_width=0 cell_height=0

# "ink" or "blank" for the cell at COLUMN LINE of the view of X window WINDOW.
cell_at() {
  local window=$1 column=$2 line=$3 darkest
  darkest=$(import -window "$window" png:- 2>/dev/null |
    convert png:- -crop "${cell_width}x${cell_height}+$((column * cell_width))+$((line * cell_height))" \
      -colorspace Gray -format '%[fx:minima]' info:)
  awk -v d="$darkest" 'BEGIN { print (d < 0.5 ? "ink" : "blank") }'
}

# Waits (up to two seconds) until the cell shows what is expected.
expect_cell() {
  local window=$1 column=$2 line=$3 expected=$4 seen attempt
  for attempt in $(seq 20); do
    seen=$(cell_at "$window" "$column" "$line")
    [ "$seen" = "$expected" ] && return 0
    sleep 0.1
  done
  fail "cell $column,$line shows $seen, expected $expected"
}

# --- without a display: a run that needs no window runs; one that needs it
# ends with 255 and a line on standard error; a stop report becomes a line

new_case no-display "a.txt=window/large-1.txt" "b.txt=window/large-2.txt" \
  "bad1.txt=window/malformed-1.txt" "bad2.txt=window/malformed-2.txt"
while IFS='|' read -r parameters code error; do
  rc=0
  # shellcheck disable=SC2086  # the parameters are words
  (cd "$folder" && env -u DISPLAY wine "$bimix" $parameters >stdout.txt 2>stderr.txt </dev/null) || rc=$?
  echo "$rc" >"$folder/rc"
  [ "$rc" = "$code" ] || fail "[$parameters]: exit code $rc, expected $code"
  [ ! -s "$folder/stdout.txt" ] || fail "[$parameters]: wrote to standard output"
  grep -qxE "$error" <(tr -d '\r' <"$folder/stderr.txt") || [ -z "$error$(cat "$folder/stderr.txt")" ] ||
    fail "[$parameters]: standard error [$(cat "$folder/stderr.txt")]"
done <<'CASES'
2 a.txt b.txt out.txt|0|
2 bad1.txt bad2.txt none.txt|106|Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\.
|255|bimix: the window cannot be made \(system error [0-9]+\)
CASES
cmp -s "$folder/out.txt" "$fixtures/window/large-total.txt" || fail "the totals differ from the Linux build's"
[ ! -e "$folder/none.txt" ] || fail "a stopped run made its output file"

# --- a typed dialogue: the count, a name in Latin-1, the overwrite key

new_case dialogue "ä-1.txt=window/large-1.txt" "b.txt=window/large-2.txt"
printf 'previous totals\r\n' >"$folder/out.txt"
start_bimix
window=$(window_titled "$active_title")
if [ -z "$window" ]; then
  fail "no window titled $active_title"
else
  xdotool windowfocus --sync "$window"
  # Backspace takes the 3 back; Escape is no key of the line.
  type_text 23
  press BackSpace Escape Return
  type_text "ä-1.txt"
  press Return
  type_text b.txt
  press Return
  type_text out.txt
  press Return
  # At the question an arrow key scrolls the view and is no answer.
  press Up
  [ "$(exit_code 1)" = running ] || fail "an arrow key answered the question"
  [ "$(xdotool getwindowname "$window")" = "$active_title" ] || fail "the title changed"
  type_text y
  expect_exit 0 20
  cmp -s "$folder/out.txt" "$fixtures/window/large-total.txt" || fail "the totals differ from the Linux build's"
  [ ! -s "$folder/stdout.txt" ] && [ ! -s "$folder/stderr.txt" ] || fail "the program wrote to its standard streams"
fi

# --- a count of 50: the message under the inactive title, the sizes, the
# scroll keys, and the close command

new_case count-50
start_bimix 50
window=$(window_titled "$inactive_title")
if [ -z "$window" ]; then
  fail "no window titled $inactive_title"
else
  [ "$(wine "$probe" window)" = "640 400 0 0" ] || fail "the window does not show the whole grid: $(wine "$probe" window)"
  # The smallest window: 16 x 4 cells and both bars; the largest: the grid.
  read -r width height vertical horizontal < <(wine "$probe" size 10 10)
  cell_width=$((width / 16)) cell_height=$((height / 4))
  [ "$((cell_width * 16)) $((cell_height * 4)) $vertical $horizontal" = "$width $height 1 1" ] ||
    fail "the smallest window is $width x $height (bars $vertical $horizontal)"
  read -r width height vertical horizontal < <(wine "$probe" size 333 222)
  [ $((width % cell_width)) = 0 ] && [ $((height % cell_height)) = 0 ] || fail "$width x $height is no whole cells"
  [ "$(wine "$probe" size 2000 2000)" = "$((80 * cell_width)) $((25 * cell_height)) 0 0" ] ||
    fail "the largest window is not the grid"
  [ "$(wine "$probe" size 10 10)" = "$((16 * cell_width)) $((4 * cell_height)) 1 1" ] || fail "not back to 16 x 4"

  # Line 1 reads "Error: Number of items may not exceed 49!".
  xdotool windowfocus --sync "$window"
  expect_cell "$window" 0 1 ink
  expect_cell "$window" 6 1 blank
  press End
  expect_cell "$window" 0 1 blank
  press Home Down
  expect_cell "$window" 0 0 ink
  press ctrl+End
  expect_cell "$window" 0 0 blank
  press ctrl+Home
  expect_cell "$window" 0 1 ink
  [ "$(exit_code 0)" = running ] || fail "the inactive window did not wait for the user"
  press alt+F4
  expect_exit 0 10
fi

# --- the break keys at a prompt: the inactive state, then 255

for keys in ctrl+c ctrl+Pause; do
  new_case "break-$keys"
  start_bimix 2
  window=$(window_titled "$active_title")
  if [ -z "$window" ]; then
    fail "no window titled $active_title"
    continue
  fi
  xdotool windowfocus --sync "$window"
  press "$keys"
  [ "$(window_titled "$inactive_title")" = "$window" ] || fail "$keys did not make the window inactive"
  press alt+F4
  expect_exit 255 10
done

# --- the close command at a prompt ends the run at once with 255

new_case close-at-prompt
start_bimix 2
window=$(window_titled "$active_title")
if [ -z "$window" ]; then
  fail "no window titled $active_title"
else
  xdotool windowfocus --sync "$window"
  press alt+F4
  expect_exit 255 5
fi

# --- the stop report: a division by zero with the window behind the box

new_case stop-box "a.txt=window/size0-1.txt" "b.txt=window/size0-2.txt"
printf 'previous totals\r\n' >"$folder/out.txt"
start_bimix 1 a.txt b.txt out.txt y
box=$(wine "$probe" box) || fail "no message box"
[ "$box" = $'Error\nRuntime error 200 at FFFF:FFFF.\nicon' ] || fail "the box shows [$box]"
[ -n "$(window_titled "$active_title")" ] || fail "the window is not behind the box under its own title"
[ "$(exit_code 0)" = running ] || fail "the box did not wait for OK"
box_window=$(window_titled Error)
xdotool windowfocus --sync "$box_window"
press Return
expect_exit 200 10
[ "$(cat "$folder/out.txt")" = $'previous totals\r' ] || fail "the existing output changed"

# --- a run-time stop before any console use shows the box alone

new_case stop-box-alone "a.txt=window/malformed-1.txt" "b.txt=window/malformed-2.txt"
start_bimix 2 a.txt b.txt out.txt
box=$(wine "$probe" box) || fail "no message box"
grep -qxE 'Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\.' <<<"$box" || fail "the box shows [$box]"
[ -z "$(xdotool search --name "bimix" 2>/dev/null)" ] || fail "a text window was shown"
xdotool windowfocus --sync "$(window_titled Error)"
press Return
expect_exit 106 10
[ ! -e "$folder/out.txt" ] || fail "an output file was made"

if [ "$failures" -ne 0 ]; then
  echo "wine window tests: $failures failure(s); folders kept in $work" >&2
  exit 1
fi
find "$work" -mindepth 1 -maxdepth 1 -type d ! -name wineprefix -exec rm -rf {} +
echo "wine window tests: all passed"
