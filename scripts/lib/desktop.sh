# shellcheck shell=bash
# Sourced by scripts/test, scripts/run and bench/run: an Xvfb display with a window manager (and,
# when asked, a compositor) plus a Wine prefix of our own with its server kept alive. Everything
# started here is stopped by stop_desktop, which the callers run from an EXIT trap.

# shellcheck disable=SC2034 # for the scripts that source this
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WINE64=/usr/lib/wine/wine64
desktop_pids=()
# The Wine prefix whose server start_wine started, for stop_desktop.
desktop_wine=

# wait_until WHAT SECONDS CMD...: polls CMD until it succeeds; fails, naming WHAT, after SECONDS.
wait_until() {
  local what=$1 deadline=$((SECONDS + $2))
  shift 2
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "timed out waiting for $what" >&2; return 1; }
    sleep 0.05
  done
}

# start_display WIDTHxHEIGHT [compositor]: a fresh Xvfb with a window manager (and a compositor),
# ready when this returns. Xvfb picks a free display number itself and reports it once it takes
# clients, so runs started at once never pick the same one.
start_display() {
  local size=$1 fifo n=
  fifo=$(mktemp -d)/display
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp +extension Composite \
    3>"$fifo" >/dev/null 2>&1 &
  desktop_pids+=($!)
  read -r -t 30 n <"$fifo" || true
  rm -r "$(dirname "$fifo")"
  [ -n "$n" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$n"
  # Without a window manager Wine stalls about 2 s on every hide and stacks windows wrongly.
  openbox --sm-disable >/dev/null 2>&1 &
  desktop_pids+=($!)
  wait_until "openbox to manage $DISPLAY" 30 window_manager_runs
  if [ "${2:-}" = compositor ]; then
    # Only a compositor blends the overlay's alpha; without one its black rows are drawn opaque.
    xcompmgr >/dev/null 2>&1 &
    desktop_pids+=($!)
    wait_until "xcompmgr to start on $DISPLAY" 30 compositor_runs
  fi
}

# A window manager names its check window on the root once it has taken the screen.
window_manager_runs() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
# xcompmgr's own window appears as it takes over compositing.
compositor_runs() { xwininfo -root -children | grep -q '"xcompmgr"'; }

# start_wine PREFIX: a 64-bit prefix, created once, with its server kept alive so each program
# starts in a fraction of a second, and our settings applied on every start.
start_wine() {
  export WINEPREFIX=$1 WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINE64
  if [ ! -f "$WINEPREFIX/.rowveil-ready" ]; then
    rm -rf --one-file-system "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    "$WINE64" wineboot -i >/dev/null 2>&1
    /usr/lib/wine/wineserver -w
    touch "$WINEPREFIX/.rowveil-ready"
  fi
  /usr/lib/wine/wineserver -p
  desktop_wine=$WINEPREFIX
  # Windows 10: Wine's own DwmIsCompositionEnabled then answers TRUE.
  "$WINE64" reg add 'HKCU\Software\Wine' /v Version /d win10 /f </dev/null >/dev/null 2>&1
  # Wine, not the window manager, owns the windows' state, as Windows does: a managed window
  # would lose its maximized state when the window manager reports on it after a re-show.
  "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
  # Start Wine's own background processes now, with nothing to inherit: started later by a test,
  # they would hold its output pipe open and the test runner would wait for ever.
  "$WINE64" wineboot </dev/null >/dev/null 2>&1
}

# hold_desktop WINE HOLDER: keeps a program on Wine's desktop until this shell ends (HOLDER:
# desktopholder.exe of the build being tested, run by the WINE loader of its architecture; see its
# source for why). Returns once the desktop stands.
hold_desktop() {
  coproc DESKTOP_HOLDER { "$1" "$2" 2>/dev/null; }
  local ready=
  read -r -t 300 ready <&"${DESKTOP_HOLDER[0]}" || true
  [ "${ready%$'\r'}" = ready ] || echo "warning: the desktop holder did not start; tests start their own" >&2
}

# Stops only what this shell started: a run that merely inherited WINEPREFIX (a test of these
# scripts, run by scripts/test) must not end the caller's Wine server. Safe under set -e, where it
# runs from an EXIT trap: a server that is gone already must not keep the display alive.
stop_desktop() {
  if [ -n "$desktop_wine" ]; then
    WINEPREFIX=$desktop_wine /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    desktop_wine=
  fi
  local pid
  for pid in "${desktop_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  desktop_pids=()
}
