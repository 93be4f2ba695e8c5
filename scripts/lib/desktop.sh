# Sourced by scripts/test, scripts/run and bench/run: an Xvfb display with a window manager (and,
# when asked, a compositor) plus a Wine prefix of our own with its server kept alive. Everything
# started here is stopped by stop_desktop, which the callers run from an EXIT trap.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WINE64=/usr/lib/wine/wine64
desktop_pids=()

# start_display WIDTHxHEIGHT [compositor]: a fresh Xvfb on the first free display number.
start_display() {
  local size=$1 n=90
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp +extension Composite >/dev/null 2>&1 &
  desktop_pids+=($!)
  export DISPLAY=":$n"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start on $DISPLAY" >&2; return 1; }
  # Without a window manager Wine stalls about 2 s on every hide and stacks windows wrongly.
  openbox --sm-disable >/dev/null 2>&1 &
  desktop_pids+=($!)
  if [ "${2:-}" = compositor ]; then
    # Only a compositor blends the overlay's alpha; without one its black rows are drawn opaque.
    xcompmgr >/dev/null 2>&1 &
    desktop_pids+=($!)
  fi
  sleep 0.5
}

# start_wine PREFIX: a 64-bit prefix, created once, with its server kept alive so each program
# starts in a fraction of a second, and our settings applied on every start.
start_wine() {
  export WINEPREFIX=$1 WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINE64
  if [ ! -f "$WINEPREFIX/.rowveil-ready" ]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    "$WINE64" wineboot -i >/dev/null 2>&1
    /usr/lib/wine/wineserver -w
    touch "$WINEPREFIX/.rowveil-ready"
  fi
  /usr/lib/wine/wineserver -p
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

stop_desktop() {
  [ -n "${WINEPREFIX:-}" ] && /usr/lib/wine/wineserver -k >/dev/null 2>&1
  for pid in "${desktop_pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  desktop_pids=()
}
