#!/usr/bin/env bash
# Screenshots of bimix.exe as a Windows user sees it, run from the folder it
# is installed in: on wine's own desktop (a virtual desktop, which draws the
# windows' frames and title bars as Windows does), on a private X server.
#
#   wine_screenshots.sh BIMIX PROBE_EXE FIXTURES OUT_FOLDER
#
# BIMIX is the program's Windows path (C:\Program Files\...) in the wine
# prefix that WINEPREFIX names.  Writes OUT_FOLDER/bimix-windows-prompt.png
# (a typed dialogue at the overwrite question), bimix-windows-inactive.png
# (the inactive title after a count of 50) and bimix-windows-stop.png (the
# stop box of a division by zero, the window behind it).
set -euo pipefail

if [ -z "${BIMIX_WINE_SHOT_SERVER:-}" ]; then
  export BIMIX_WINE_SHOT_SERVER=1
  exec xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp" "$0" "$@"
fi

bimix=$1 probe=$(realpath "$2") fixtures=$(realpath "$3") out=$4
mkdir -p "$out"
out=$(realpath "$out")
: "${WINEPREFIX:?WINEPREFIX names the prefix bimix is installed in}"
export WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
desktop=bimix,680x440

# The caption buttons are drawn with the Marlett font, which wine keeps apart
# (Debian package fonts-wine).
for font in /usr/share/wine/fonts/marlett.ttf; do
  [ -f "$font" ] && cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/bimix-wine-shots.XXXXXX")
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$fixtures/window/large-1.txt" "$work/a.txt"
cp "$fixtures/window/large-2.txt" "$work/b.txt"
cp "$fixtures/window/size0-1.txt" "$work/z1.txt"
cp "$fixtures/window/size0-2.txt" "$work/z2.txt"
cd "$work"

# Programs started on the same virtual desktop share it; the first one makes
# it, and it lives as long as a program on it runs.  Each case runs bimix.exe
# in the background and waits for it at the end.
on_desktop() { wine explorer "/desktop=$desktop" "$@"; }
desktop_window() { timeout 20 xdotool search --sync --name '^bimix - Wine desktop$' | head -1; }

wait_for_title() {
  local attempt
  desktop_window >/dev/null
  for attempt in $(seq 50); do
    [ "$(on_desktop "$probe" title 2>/dev/null)" = "$1" ] && return 0
    sleep 0.2
  done
  echo "wine_screenshots: no window titled $1" >&2
  return 1
}

focus_desktop() { xdotool windowfocus --sync "$(desktop_window)"; }

shoot() { sleep 0.5; import -window root -crop 680x440+0+0 +repage "$out/$1"; }

# At the overwrite question, after typing the count and the names.
printf 'previous totals\r\n' >out.txt
on_desktop "$bimix" >/dev/null 2>&1 &
program=$!
wait_for_title "$bimix"
focus_desktop
xdotool type --delay 40 2
xdotool key Return
for name in a.txt b.txt out.txt; do
  xdotool type --delay 40 "$name"
  xdotool key Return
done
shoot bimix-windows-prompt.png
xdotool type y
wait "$program"

# After a stop of its own: the inactive title.
on_desktop "$bimix" 50 >/dev/null 2>&1 &
program=$!
wait_for_title "(Inactive $bimix)"
shoot bimix-windows-inactive.png
focus_desktop
xdotool key alt+F4
wait "$program" || true

# A division by zero: the stop box, the window behind it.
on_desktop "$bimix" 1 z1.txt z2.txt out.txt y >/dev/null 2>&1 &
program=$!
desktop_window >/dev/null
on_desktop "$probe" box >/dev/null
shoot bimix-windows-stop.png
focus_desktop
xdotool key Return
wait "$program" || true

ls "$out"/bimix-windows-*.png
