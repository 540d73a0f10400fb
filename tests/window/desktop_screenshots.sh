#!/usr/bin/env bash
# Screenshots of bimix on a desktop with a window manager, so that the title
# bar shows the state: the window at the overwrite question (titled with the
# program's path) and the inactive window after a stop of its own (titled
# "(Inactive <path>)").  Runs on a private X server of its own.
#
#   desktop_screenshots.sh BIMIX FIXTURES OUT_FOLDER
set -euo pipefail

if [ -z "${BIMIX_SCREENSHOT_SERVER:-}" ]; then
  export BIMIX_SCREENSHOT_SERVER=1
  exec xvfb-run -a -s "-screen 0 800x560x24 -br -nolisten tcp" "$0" "$@"
fi

bimix=$1 fixtures=$2 out=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/bimix-shots.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# twm with the one bitmap font every X installation has.
printf '%s\n' 'TitleFont "fixed"' 'ResizeFont "fixed"' 'MenuFont "fixed"' 'IconFont "fixed"' \
  'IconManagerFont "fixed"' 'RandomPlacement' >"$work/twmrc"
twm -f "$work/twmrc" >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
kill -0 "${pids[0]}" || { echo "the window manager did not start" >&2; exit 1; }

cp "$fixtures/large-1.txt" "$work/a.txt"
cp "$fixtures/large-2.txt" "$work/b.txt"
printf 'previous totals\r\n' >"$work/out.txt"
cd "$work"

# The root window's black background is trimmed away, leaving the window in
# its frame.
shoot() { import -window root png:- | convert png:- -trim +repage "$1"; }

# At the overwrite question: the active title is the program's own path.
"$bimix" 2 a.txt b.txt out.txt &
pids+=($!)
xdotool search --sync --name "^$(realpath "$bimix" | cut -c1-79)\$" >/dev/null
sleep 1
shoot "$out/bimix-prompt.png"
kill "${pids[-1]}"

# After a stop of its own: the inactive title.
"$bimix" 50 &
pids+=($!)
xdotool search --sync --name '^\(Inactive ' >/dev/null
sleep 1
shoot "$out/bimix-inactive.png"

test -s "$out/bimix-prompt.png" && test -s "$out/bimix-inactive.png"
echo "screenshots in $out"
