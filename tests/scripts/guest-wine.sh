#!/usr/bin/env bash
# The guest's image names the Wine it got: a build whose archive gives the version the recipe
# names says nothing of it; one whose archive gives another says so in one line and goes on; and
# either records the version it got in the image's folder (wine-version).
source "$(dirname "$0")/lib.sh"
enter_sandbox "$@"
state=$STUBS/state
named=$(cat "$state/wine-version")
export ROWVEIL_CACHE=/tmp/cache

guest=$(guest_clone same)
bash "$guest" build >/tmp/same.log 2>&1 || { cat /tmp/same.log; fail "the build failed"; }
! grep -q 'the archive gave' /tmp/same.log || { cat /tmp/same.log; fail "a build that got Wine $named said otherwise"; }
[ "$(cat "$(bash "$guest" image)/wine-version")" = "$named" ] || fail "the image does not record Wine $named"
echo "ok: a build that gets Wine $named, which the recipe names, records it and says nothing of it"

echo 8.0~repack-99 >"$state/wine-version"
guest=$(guest_clone other "another recipe")
bash "$guest" build >/tmp/other.log 2>&1 || { cat /tmp/other.log; fail "the build that got another Wine failed"; }
[ "$(grep -c 'the archive gave' /tmp/other.log)" = 1 ] && grep -qxF "== guest: the archive gave Wine 8.0~repack-99, the recipe names $named; going on" /tmp/other.log ||
  { cat /tmp/other.log; fail "a build that got Wine 8.0~repack-99 did not say so in one line"; }
[ "$(cat "$(bash "$guest" image)/wine-version")" = 8.0~repack-99 ] || fail "the image does not record Wine 8.0~repack-99"
echo "ok: a build that gets another Wine says so in one line, goes on, and records it"
