#!/usr/bin/env bash
# Displays started at the same moment by two runs are two displays, and each is ready when
# start_display returns: the window manager (and the compositor, when asked for) has the screen.
source "$(dirname "$0")/lib.sh"
for tool in Xvfb openbox xcompmgr xprop xwininfo; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit "$SKIP"; }
done
tmp=$(mktemp -d)
cleanup() {
  touch "$tmp/release"
  local file
  for file in "$tmp"/pid-*; do
    if [ -e "$file" ]; then kill -TERM "$(cat "$file")" 2>/dev/null || true; fi
  done
  # Each run stops its own display on the way out.
  for file in "$tmp"/pid-*; do
    if [ -e "$file" ]; then poll 30 gone "$(cat "$file")" || true; fi
  done
  remove_tree "$tmp"
}
trap cleanup EXIT

# desktop NAME [compositor]: a run that starts a display, writes what it got to NAME, and keeps
# the display until the test lets it go.
desktop() {
  # shellcheck disable=SC2016 # the run's own arguments
  bash -c 'echo $$ >"$1/pid-$2"
    source "$3"
    trap stop_desktop EXIT
    start_display 320x200 "${4:-}"
    wm=no compositor=no
    window_manager_runs && wm=yes
    compositor_runs && compositor=yes
    echo "$DISPLAY $wm $compositor" >"$1/$2.tmp"
    mv "$1/$2.tmp" "$1/$2"
    until [ -e "$1/release" ]; do sleep 0.05; done' _ "$tmp" "$1" "$ROOT/scripts/lib/desktop.sh" "${2:-}" \
    >"$tmp/$1.log" 2>&1 &
}

desktop one
desktop two compositor
wait_for "both displays" 60 test -e "$tmp/one" -a -e "$tmp/two"
read -r display_one wm_one compositor_one <"$tmp/one"
read -r display_two wm_two compositor_two <"$tmp/two"
[ "$display_one" != "$display_two" ] || fail "both runs got display $display_one"
[ "$wm_one $wm_two" = "yes yes" ] || {
  cat "$tmp/one.log" "$tmp/two.log" >&2
  fail "start_display returned before openbox had the screen"
}
[ "$compositor_one $compositor_two" = "no yes" ] ||
  fail "compositors running: $compositor_one $compositor_two, not no yes"
for display in "$display_one" "$display_two"; do
  DISPLAY=$display xprop -root >/dev/null 2>&1 || fail "display $display does not answer"
done
echo "ok: two displays started at once: $display_one and $display_two, each managed when ready"

# A run that only inherited a Wine prefix (as these tests do, from scripts/test) leaves that
# prefix's server to its owner, and its exit under set -e still stops its display.
# shellcheck disable=SC2016 # the run's own arguments
WINEPREFIX=$tmp/no-server bash -c 'set -euo pipefail
  source "$1"
  trap stop_desktop EXIT
  start_display 320x200
  echo "${desktop_pids[*]}" >"$2/inherited"' _ "$ROOT/scripts/lib/desktop.sh" "$tmp" >"$tmp/inherited.log" 2>&1 ||
  { cat "$tmp/inherited.log"; fail "a run with an inherited prefix failed"; }
read -ra started <"$tmp/inherited"
for pid in "${started[@]}"; do
  poll 30 gone "$pid" || fail "a run with an inherited prefix left $(tr '\0' ' ' <"/proc/$pid/cmdline") running"
done
echo "ok: a run that inherited a prefix stops its own display and nothing else"

# A display outlives its last client unchanged. A server that reset then would drop a client
# connecting meanwhile: the window manager, when the first look for it ends before it connects.
# shellcheck disable=SC2016 # the run's own arguments
bash -c 'set -euo pipefail
  source "$1"
  trap stop_desktop EXIT
  start_display 320x200
  xprop -root -f _ROWVEIL_MARK 8s -set _ROWVEIL_MARK kept
  kill "${desktop_pids[1]}"
  wait "${desktop_pids[1]}" || true
  xprop -root _ROWVEIL_MARK >"$2/mark"' _ "$ROOT/scripts/lib/desktop.sh" "$tmp" >"$tmp/mark.log" 2>&1 ||
  { cat "$tmp/mark.log"; fail "the display for the last-client check did not start"; }
grep -q '"kept"' "$tmp/mark" || fail "the display reset when its window manager, its last client, left: $(cat "$tmp/mark")"
echo "ok: a display keeps what it holds when its last client leaves"

# The display that can change is ready with both monitors as Wine will see them: Wine never asks
# the dummy driver to look at its outputs again, so the second one must already be reported
# connected. A display started after it in the same run is not taken for one that can change.
if [ "$(id -u)" -ne 0 ] || ! command -v Xorg >/dev/null || ! command -v xrandr >/dev/null ||
  [ ! -e /usr/lib/xorg/modules/drivers/dummy_drv.so ]; then
  echo "skipped: the display that can change needs root, Xorg, its dummy driver and xrandr"
  exit "$SKIP"
fi
# shellcheck disable=SC2016 # the run's own arguments
bash -c 'set -euo pipefail
  source "$1"
  trap stop_desktop EXIT
  start_display changeable
  xrandr --current >"$2/changeable"
  echo "$ROWVEIL_DISPLAY_LAYOUT" >"$2/layout"
  echo "${desktop_files[*]}" >"$2/files"
  stop_desktop
  start_display 320x200
  echo "${ROWVEIL_DISPLAY_LAYOUT:-unset}" >>"$2/layout"' _ "$ROOT/scripts/lib/desktop.sh" "$tmp" >"$tmp/changeable.log" 2>&1 ||
  { cat "$tmp/changeable.log"; fail "the display that can change did not start"; }
if ! grep -q '^DUMMY0 connected primary 1920x1080+0+0 ' "$tmp/changeable" ||
  ! grep -q '^DUMMY1 connected 1280x1024+1920+0 ' "$tmp/changeable"; then
  grep '^DUMMY[01] ' "$tmp/changeable"
  fail "start_display returned before both monitors were reported"
fi
[ "$(cat "$tmp/layout")" = "$ROOT/scripts/lib/display-layout"$'\n'unset ] ||
  fail "the layout script named: $(cat "$tmp/layout")"
[ ! -e "$(cat "$tmp/files")" ] || fail "the display's own folder $(cat "$tmp/files") was left behind"
echo "ok: the display that can change starts with both monitors reported; the next display is a fixed one"
