#!/usr/bin/env bash
# The guest from a clone, and with a cache, whose paths hold a space, a comma (which ends a value
# in the emulator's option lists), a backslash and a non-ASCII letter, or end in a newline (which
# $(...) drops): the build's prepare boot and a run each share the right folder, and the command
# runs in it.
source "$(dirname "$0")/lib.sh"
enter_sandbox "$@"
state=$STUBS/state
odd=$'a b,c\\d \u00e9'
# shared: the clone's path the last boot shared, whole, quoted for the shell (and so with no
# newline at its end for $(...) to drop).
shared() {
  local path
  path=$(cat "$state/share" && printf x)
  printf '%q' "${path%x}"
}

# Each row: a clone's name (under /tmp) and the cache's path.
rows=(
  "clone $odd|/tmp/cache $odd"
  "newline $odd"$'\n'"|/tmp/cache newline"$'\n'
)
# And names made at random from the characters a path may hold (odd_name), from a printed seed;
# a pair that fails is kept above as a fixed row.
use_seed
for n in 1 2 3; do
  odd_name clone "clone$n "
  odd_name cache "/tmp/cache$n "
  rows+=("$clone|$cache")
done
for row in "${rows[@]}"; do
  export ROWVEIL_CACHE=${row#*|}
  guest=$(guest_clone "${row%%|*}")
  clone=${guest%/scripts/guest}
  what=$(printf '%q' "$clone")
  bash "$guest" build >/tmp/build.log 2>&1 || { cat /tmp/build.log; fail "$what: the build failed"; }
  [ "$(shared)" = "$what" ] || fail "$what: the prepare boot shared $(shared), not $what"
  [ -f "$(bash "$guest" image)/ready" ] || fail "$what: the build made no ready image"

  mkdir -p "$clone/sub dir"
  cd "$clone/sub dir" || fail "$what: no sub dir"
  touch "$state/release"
  bash "$guest" run sh -c 'pwd >"where it ran"' >/tmp/run.log 2>&1 || { cat /tmp/run.log; fail "$what: the run failed"; }
  rm "$state/release" "$state/booted"
  cd / || fail "no /"
  [ "$(shared)" = "$what" ] || fail "$what: the run shared $(shared), not $what"
  [ "$(cat "$clone/sub dir/where it ran" 2>/dev/null)" = "$clone/sub dir" ] ||
    fail "$what: the command did not run in $what/sub dir"
  # A glob with the path quoted: compgen -G would read the path's backslash as an escape.
  left=("$clone/build/"guest-*)
  [ ! -e "${left[0]}" ] || fail "$what: the run left ${left[*]}"
  echo "ok: a build and a run from a clone and a cache at $what and $(printf '%q' "$ROWVEIL_CACHE") (seed $seed)"
done
