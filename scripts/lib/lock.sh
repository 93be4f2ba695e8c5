# shellcheck shell=bash
# Sourced by the scripts that build into build/ and run Wine there (test, run, soak, fuzz, release
# and bench/run): their runs in one clone take turns. They share build/, and two runs of one script
# share its Wine prefix too, where one's `wineserver -k` would end the other's programs.

# take_build_lock: returns once this script has the clone's lock, which it keeps until it ends. A
# small process of its own holds the lock and lets go as soon as this script's process is gone (or
# a zombie), so nothing started in the background (the display, Wine's server) can keep holding it.
take_build_lock() {
  local root lock held=
  # With a mark after pwd's newline: $(...) drops the newlines a path may end in.
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd && printf x)
  root=${root%$'\n'x}
  lock=$root/build/lock
  # Started by a script that has it already.
  [ "${ROWVEIL_BUILD_LOCK:-}" = "$lock" ] && return 0
  mkdir -p "$root/build"
  flock -n "$lock" true || echo "== waiting for another run in this clone to end (lock: $lock)" >&2
  # Started in the background from a process substitution, the holder is no job of this script,
  # so a bare `wait` never waits for it.
  # shellcheck disable=SC2016 # $1 is the holder's own
  read -r held < <(flock -o "$lock" sh -c 'echo held
    while grep -qs "^State:[[:space:]]*[^ZX]" "/proc/$1/status"; do sleep 0.2; done' sh "$$" \
    </dev/null 2>/dev/null &)
  [ "$held" = held ] || { echo "could not take the lock $lock" >&2; return 1; }
  export ROWVEIL_BUILD_LOCK=$lock
}
