#!/usr/bin/env bash
# The guest from a clone, and with a cache, whose paths hold a space, a comma (which ends a value
# in the emulator's option lists), a backslash and a non-ASCII letter: the build's prepare boot and
# a run each share the right folder, and the command runs in it.
source "$(dirname "$0")/lib.sh"
enter_sandbox "$@"
state=$STUBS/state
odd=$'a b,c\\d \u00e9'

export ROWVEIL_CACHE="/tmp/cache $odd"
guest=$(guest_clone "clone $odd")
clone=${guest%/scripts/guest}
bash "$guest" build >/tmp/build.log 2>&1 || { cat /tmp/build.log; fail "the build failed"; }
[ "$(cat "$state/share")" = "$clone" ] || fail "the prepare boot shared $(cat "$state/share"), not $clone"
[ -f "$(bash "$guest" image)/ready" ] || fail "the build made no ready image"

mkdir -p "$clone/sub dir"
cd "$clone/sub dir"
bash "$guest" run sh -c 'pwd >"where it ran"' >/tmp/run.log 2>&1 || { cat /tmp/run.log; fail "the run failed"; }
cd /
[ "$(cat "$state/share")" = "$clone" ] || fail "the run shared $(cat "$state/share"), not $clone"
[ "$(cat "$clone/sub dir/where it ran" 2>/dev/null)" = "$clone/sub dir" ] ||
  fail "the command did not run in $clone/sub dir"
[ -z "$(compgen -G "$clone/build/guest-*")" ] || fail "the run left $(compgen -G "$clone/build/guest-*")"
echo "ok: a build and a run from a clone and a cache at paths with ' ', ',', '\\' and 'é'"
