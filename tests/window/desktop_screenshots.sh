#!/usr/bin/env bash
# Screenshots of bimix on a desktop with a window manager, so that the title
# bar shows the state: the window at the overwrite question (titled with the
# program's path) and the inactive window after a stop of its own (titled
# "(Inactive <path>)").
#
#   desktop_screenshots.sh CMAKE BUILD_DIR FIXTURES OUT_FOLDER
#
# The pictures show what a user sees: the built tree is installed with
# `cmake --install` under /opt/bimix and that installed program is shot, so
# its title is /opt/bimix/bin/bimix.  /opt is an empty file system in memory
# of a mount namespace of this script's own (unshare), so the machine's /opt
# is never touched and runs at the same time do not meet.  Where no such
# namespace can be made (a container that forbids it, a change-root, an
# ordinary user without user namespaces), the program is installed under a
# temporary folder instead and the pictures show that path: they are then
# checked as well, but are not the README's.  It all runs on a private X
# server.
set -euo pipefail
display=(xvfb-run -a -s "-screen 0 800x560x24 -br -nolisten tcp")

case "${BIMIX_SCREENSHOT_STAGE:-}" in
  "")
    as_root=()
    if [ "$(id -u)" -ne 0 ]; then as_root=(--map-root-user); fi
    namespace=(unshare --mount --propagation private "${as_root[@]}")
    if "${namespace[@]}" true 2>/dev/null; then
      BIMIX_SCREENSHOT_STAGE=namespace exec "${namespace[@]}" "$0" "$@"
    fi
    echo "no private mount namespace here: the pictures show a temporary prefix, not /opt/bimix" >&2
    BIMIX_SCREENSHOT_STAGE=display exec "${display[@]}" "$0" "$@"
    ;;
  namespace)
    mount -t tmpfs -o mode=0755 bimix-screenshots /opt
    BIMIX_SCREENSHOT_PREFIX=/opt/bimix BIMIX_SCREENSHOT_STAGE=display exec "${display[@]}" "$0" "$@"
    ;;
esac

cmake=$1 build=$2 fixtures=$3 out=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/bimix-shots.XXXXXX")
prefix=${BIMIX_SCREENSHOT_PREFIX:-$work/opt/bimix}
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
bimix=$prefix/bin/bimix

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
title=$(realpath "$bimix" | cut -c1-79)   # as long as the window shows it
"$bimix" 2 a.txt b.txt out.txt &
pids+=($!)
xdotool search --sync --name "^$title\$" >/dev/null
sleep 1
shoot "$out/bimix-prompt.png"
# Its window must be gone before the next search walks the windows.
kill "${pids[-1]}"
wait "${pids[-1]}" 2>/dev/null || true

# After a stop of its own: the inactive title.
"$bimix" 50 &
pids+=($!)
xdotool search --sync --name "^\\(Inactive $title" >/dev/null
sleep 1
shoot "$out/bimix-inactive.png"

test -s "$out/bimix-prompt.png" && test -s "$out/bimix-inactive.png"
echo "screenshots in $out"
