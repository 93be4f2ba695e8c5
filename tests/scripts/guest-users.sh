#!/usr/bin/env bash
# The guest image is built by root and used by anyone: a user who cannot write to the cache runs a
# ready image and changes nothing there; a build that has to wait for another says so; and a run
# lets go of the build lock before it boots, so another run is never held up by this one's boot.
source "$(dirname "$0")/lib.sh"
enter_sandbox "$@"
state=$STUBS/state
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
# listing DIR: every file below DIR with its mode, owner, size and time of change.
listing() { find "$1" -printf '%p %m %u %s %C@\n' | sort; }

# A user's run of a ready image that root built: the clone is the user's, the cache root's alone.
export ROWVEIL_CACHE=/tmp/cache-users
guest=$(guest_clone users)
image=$(bash "$guest" image)
mkdir -p "$image"
touch "$image"/{vmlinuz,initrd.img,root.ext4,ready}
chown -R nobody:nogroup /tmp/users
before=$(listing "$ROWVEIL_CACHE")
as_nobody bash "$guest" build >/tmp/users.log 2>&1 || { cat /tmp/users.log; fail "a user's build failed"; }
touch "$state/release"
as_nobody bash "$guest" run true >/tmp/users.log 2>&1 || { cat /tmp/users.log; fail "a user's run failed"; }
[ -e "$state/booted" ] || fail "the user's run did not boot"
[ "$(listing "$ROWVEIL_CACHE")" = "$before" ] || fail "the user's build or run changed the cache"
rm "$state/release" "$state/booted"
echo "ok: a user runs the image root built, and changes nothing in the cache"

# A build that waits for another's lock says so, and builds once it has the lock.
export ROWVEIL_CACHE=/tmp/cache-wait
guest=$(guest_clone wait)
mkdir -p "$ROWVEIL_CACHE"
# shellcheck disable=SC2016 # the holder's own $1
flock "$ROWVEIL_CACHE/lock" \
  bash -c 'touch "$1/holding"; until [ -e "$1/let-go" ]; do sleep 0.05; done' _ "$state" &
holder=$!
wait_for "the other build to hold the lock" 30 test -e "$state/holding"
bash "$guest" build >/tmp/wait.log 2>&1 &
build=$!
wait_for "the build to say that it waits" 30 grep -q 'waiting for another build' /tmp/wait.log
[ ! -e "$(bash "$guest" image).tmp" ] || fail "the build went on while another held the lock"
touch "$state/let-go"
wait "$holder"
wait "$build" || { cat /tmp/wait.log; fail "the build failed once the lock was free"; }
[ -e "$(bash "$guest" image)/ready" ] || fail "the build that waited made no image"
echo "ok: a build that waits for another says so"

# A run that builds the image first boots without the lock.
export ROWVEIL_CACHE=/tmp/cache-boot
guest=$(guest_clone boot)
bash "$guest" run true >/tmp/boot.log 2>&1 &
run=$!
wait_for "the run to boot" 30 test -e "$state/booted"
flock -n "$ROWVEIL_CACHE/lock" true || fail "the run holds the build lock while it boots"
touch "$state/release"
wait "$run" || { cat /tmp/boot.log; fail "the run failed"; }
echo "ok: a run boots without the build lock"
