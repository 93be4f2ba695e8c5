#!/usr/bin/env bash
# The guest image is built by root and used by anyone: a user who cannot write to the cache runs a
# ready image and changes nothing there but the time of the image's stamp, which the build made for
# every user to set (and of an image that has none, nothing at all); a build that has to wait for
# another says so; and a run lets go of the build lock before it boots, so another run is never
# held up by this one's boot.
source "$(dirname "$0")/lib.sh"
enter_sandbox "$@"
state=$STUBS/state
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
# listing DIR: every file below DIR with its mode, owner, size and time of change, but for the
# times of the images' stamps.
listing() { find "$1" \( -name used -printf '%p %m %u %s\n' \) -o -printf '%p %m %u %s %C@\n' | sort; }

# A user's build and run of a ready image that root built: the clone is the user's, the cache
# root's alone. First an image as the scripts built it before there were stamps.
export ROWVEIL_CACHE=/tmp/cache-users
guest=$(guest_clone users)
image=$(bash "$guest" image)
mkdir -p "$image"
touch "$image"/{vmlinuz,initrd.img,root.ext4,ready} "$ROWVEIL_CACHE/lock"
chown -R nobody:nogroup /tmp/users
before=$(listing "$ROWVEIL_CACHE")
as_nobody bash "$guest" build >/tmp/users.log 2>&1 || { cat /tmp/users.log; fail "a user's build failed"; }
touch "$state/release"
as_nobody bash "$guest" run true >/tmp/users.log 2>&1 || { cat /tmp/users.log; fail "a user's run failed"; }
[ -e "$state/booted" ] || fail "the user's run did not boot"
rm "$state/booted"
[ "$(listing "$ROWVEIL_CACHE")" = "$before" ] || fail "the user's build or run changed the cache"
[ ! -e "$image/used" ] || fail "a user's use made a stamp in root's image"
echo "ok: a user runs an image without a stamp that root built, and changes nothing in the cache"

# Root's use gives it a stamp that any user may set; a user's build and run then set it to now, and
# change nothing else.
bash "$guest" run true >/tmp/users.log 2>&1 || { cat /tmp/users.log; fail "root's run failed"; }
rm "$state/booted"
[ "$(stat -c '%a %U' "$image/used" 2>&1)" = "666 root" ] ||
  fail "root's run made no stamp that any user may set ($(stat -c '%a %U' "$image/used" 2>&1))"
before=$(listing "$ROWVEIL_CACHE")
for use in build run; do
  touch -d '2 days ago' "$image/used"
  since=$(date +%s)
  if [ "$use" = build ]; then
    as_nobody bash "$guest" build >/tmp/users.log 2>&1 || { cat /tmp/users.log; fail "a user's build failed"; }
  else
    as_nobody bash "$guest" run true >/tmp/users.log 2>&1 || { cat /tmp/users.log; fail "a user's run failed"; }
    rm "$state/booted"
  fi
  [ "$(stat -c %Y "$image/used")" -ge "$since" ] || fail "a user's $use did not note its use: $(stat -c %y "$image/used")"
  [ "$(listing "$ROWVEIL_CACHE")" = "$before" ] || fail "a user's $use changed the cache beyond its stamp's time"
done
rm "$state/release"
echo "ok: a user's build and run set the time of the stamp root's use made, and change nothing else"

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

# A use while a build holds the lock waits seconds for it, not the build's minutes: it goes on
# unnoted, and says so.
rm "$state/holding" "$state/let-go"
# shellcheck disable=SC2016 # the holder's own $1
flock "$ROWVEIL_CACHE/lock" \
  bash -c 'touch "$1/holding"; until [ -e "$1/let-go" ]; do sleep 0.05; done' _ "$state" &
holder=$!
wait_for "the other build to hold the lock" 30 test -e "$state/holding"
touch -d '2 days ago' "$(bash "$guest" image)/used"
touch "$state/release"
timeout 30 bash "$guest" run true >/tmp/wait.log 2>&1 || { cat /tmp/wait.log; fail "a run while a build held the lock failed"; }
rm "$state/release" "$state/booted"
grep -q "this use of $(bash "$guest" image) goes unnoted: a build holds the cache's lock" /tmp/wait.log ||
  { cat /tmp/wait.log; fail "a run that could not note its use did not say so"; }
[ "$(find "$(bash "$guest" image)/used" -mtime -1)" = "" ] || fail "a run noted its use without the lock"
touch "$state/let-go"
wait "$holder"
echo "ok: a run while a build holds the lock goes on within seconds, unnoted, and says so"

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
