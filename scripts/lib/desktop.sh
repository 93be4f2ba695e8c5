# shellcheck shell=bash
# Sourced by scripts/test, scripts/run and bench/run: an X display (Xvfb, or Xorg where the monitors
# must change) with a window manager (and, when asked, a compositor) plus a Wine prefix of our own
# with its server kept alive. Everything started here is stopped by stop_desktop, which the callers
# run from an EXIT trap.

# shellcheck disable=SC2034 # for the scripts that source this
# With a mark after pwd's newline: $(...) drops the newlines a path may end in.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd && printf x)
ROOT=${ROOT%$'\n'x}
source "$ROOT/scripts/lib/remove-tree.sh"
WINE64=/usr/lib/wine/wine64
desktop_pids=()
# Folders of start_display's own (the server's config and log), removed by stop_desktop.
desktop_files=()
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

# start_display SCREEN [compositor]: a fresh X server with a window manager (and a compositor),
# ready when this returns. SCREEN is WIDTHxHEIGHT for one fixed screen (Xvfb), or "changeable" for
# a display whose monitors change while it runs (Xorg's dummy driver, in the layout that
# display-layout calls "right": two monitors, 1920x1080 primary and 1280x1024 right of it);
# ROWVEIL_DISPLAY_LAYOUT then names that script, for the tests that change the display. Either
# server picks a free display number itself and reports it once it takes clients, so runs
# started at once never pick the same one.
start_display() {
  local screen=$1 files fifo n=
  files=$(mktemp -d)
  desktop_files+=("$files")
  fifo=$files/display
  mkfifo "$fifo"
  if [ "$screen" = changeable ]; then
    write_dummy_config "$files/xorg.conf"
    Xorg -displayfd 3 -config "$files/xorg.conf" -logfile "$files/xorg.log" -noreset -nolisten tcp -ac \
      -novtswitch -sharevts 3>"$fifo" >/dev/null 2>&1 &
  else
    # -noreset, as for Xorg: a server that resets when its last client leaves drops whoever is
    # connecting meanwhile. The window manager is that client when the first look for it (a client
    # of its own) ends before it has connected: seen as openbox failing to open the display.
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -noreset -nolisten tcp +extension Composite 3>"$fifo" \
      >/dev/null 2>&1 &
  fi
  desktop_pids+=($!)
  read -r -t 30 n <"$fifo" || true
  [ -n "$n" ] || {
    echo "the X server did not start" >&2
    [ ! -f "$files/xorg.log" ] || grep -E '\((EE|WW)\)' "$files/xorg.log" >&2 || true
    return 1
  }
  export DISPLAY=":$n"
  if [ "$screen" = changeable ]; then
    export ROWVEIL_DISPLAY_LAYOUT="$ROOT/scripts/lib/display-layout"
    "$ROWVEIL_DISPLAY_LAYOUT" prepare
    "$ROWVEIL_DISPLAY_LAYOUT" right
  else
    unset ROWVEIL_DISPLAY_LAYOUT
  fi
  # Without a window manager Wine stalls about 2 s on every hide and stacks windows wrongly.
  openbox --sm-disable >"$files/openbox.log" 2>&1 &
  desktop_pids+=($!)
  wait_until "openbox to manage $DISPLAY" 30 window_manager_runs || {
    cat "$files/openbox.log" >&2
    return 1
  }
  if [ "${2:-}" = compositor ]; then
    # Only a compositor blends the overlay's alpha; without one its black rows are drawn opaque.
    xcompmgr >/dev/null 2>&1 &
    desktop_pids+=($!)
    wait_until "xcompmgr to start on $DISPLAY" 30 compositor_runs
  fi
}

# write_dummy_config FILE: Xorg with the dummy driver and room for the largest layout the tests
# set (1024 + 2560 + 1280 wide, a fixed row of the display sequence; the generated ones keep within
# 4096 x 2048). A screen of 4864 x 2048 at 32 bits takes 40 MB of the VideoRam's 250. No input
# devices: the tests drive input through Wine. The driver refuses pixel clocks over 300 MHz, so the
# large modes need reduced blanking.
write_dummy_config() {
  cat >"$1" <<'CONFIG'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
  Option "ReducedBlanking"
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 4864 2048
  EndSubSection
EndSection
CONFIG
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
    remove_tree "$WINEPREFIX"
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

# wine_version LOADER: the Wine that LOADER starts, as "8.0~repack-4 (wine-8.0)": the version of
# its Debian package, which Debian's builds put into what the loader says of itself (the root of
# Wine 10 has no dpkg database to ask), and Wine's own.
wine_version() {
  local said package
  said=$("$1" --version 2>/dev/null) || { echo "none: $1 does not run"; return; }
  case $said in
  *"(Debian "*")")
    package=${said##*(Debian }
    echo "${package%)} (${said%% *})"
    ;;
  *) echo "$said (no Debian package)" ;;
  esac
}

# start_own_wine NAME: start_wine with the prefix build/wineN-NAME of the Wine found here (N: its
# major version): a later Wine would upgrade an earlier one's prefix, and two must not share a
# server. Says first which Wine it is, in one line: "== Wine 8.0~repack-4 (wine-8.0)".
start_own_wine() {
  local version
  echo "== Wine $(wine_version "$WINE64")"
  version=$("$WINE64" --version)
  version=${version#wine-}
  start_wine "$ROOT/build/wine${version%%.*}-$1"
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
  # The holder ends when its input does. Wine's server ending usually takes it too, but one was
  # seen to outlive it, and the wait below then never returned.
  local fd
  for fd in "${DESKTOP_HOLDER[@]}"; do exec {fd}>&- 2>/dev/null || true; done
  [ -z "${DESKTOP_HOLDER_PID:-}" ] || kill "$DESKTOP_HOLDER_PID" 2>/dev/null || true
  local pid
  for pid in "${desktop_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  # Waits for these alone: the caller's other jobs (scripts/test's image build) go on.
  for pid in "${desktop_pids[@]}" ${DESKTOP_HOLDER_PID:+"$DESKTOP_HOLDER_PID"}; do
    wait "$pid" 2>/dev/null || true
  done
  desktop_pids=()
  local folder
  for folder in "${desktop_files[@]}"; do remove_tree "$folder" || true; done
  desktop_files=()
}
