#!/usr/bin/env bash
# What a boot of the guest leaves behind: a run or a prepare boot that is interrupted leaves no
# exchange folder in the clone and no emulator; and what a build retires of the images of other
# recipes: one last used more than seven days ago, but not one that a run of another clone boots
# at that moment (a later build retires it), nor one that a run or a build used within seven days.
source "$(dirname "$0")/lib.sh"
enter_sandbox "$@"
state=$STUBS/state
emulators() { pgrep -f "$STUBS/qemu-system-x86_64" || true; }
exchanges() { compgen -G "$1/build/guest-*" || true; }
# in_background CMD...: CMD in the background, taking SIGINT as a terminal's Ctrl+C would reach it
# (bash starts background commands with it ignored).
in_background() { env --default-signal=INT "$@" & }

# interrupted WHAT PID CLONE SIGNAL: ends the script PID with SIGNAL once its guest has booted,
# and checks what it left.
interrupted() {
  local what=$1 pid=$2 clone=$3 signal=$4
  wait_for "the $what to boot" 30 test -e "$state/booted"
  [ -n "$(exchanges "$clone")" ] || fail "the $what made no exchange folder"
  kill -"$signal" "$pid"
  if wait "$pid"; then fail "the $what ended by SIG$signal succeeded"; fi
  [ -z "$(exchanges "$clone")" ] || fail "the $what ended by SIG$signal left $(exchanges "$clone")"
  wait_for "the $what's emulator to go" 30 test -z "$(emulators)"
  rm -f "$state/booted"
}

export ROWVEIL_CACHE=/tmp/cache
guest=$(guest_clone run)
image=$(bash "$guest" image)
mkdir -p "$image"
touch "$image"/{vmlinuz,initrd.img,root.ext4,ready}
for signal in INT TERM HUP; do
  in_background bash "$guest" run true >/tmp/run.log 2>&1
  interrupted run $! /tmp/run "$signal"
done
echo "ok: a run ended by SIGINT, SIGTERM or SIGHUP leaves no exchange folder and no emulator"

guest=$(guest_clone prepare "a recipe of its own")
touch "$state/hold-prepare"
in_background bash "$guest" build >/tmp/prepare.log 2>&1
interrupted "prepare boot" $! /tmp/prepare TERM
rm "$state/hold-prepare"
echo "ok: a build ended in its prepare boot leaves no exchange folder and no emulator"

# A run boots the image built above while a clone of a newer recipe builds its own; by its stamp
# the image was last used eight days ago (set while the run boots, after the run has noted its use).
guest=$(guest_clone run)
bash "$guest" run true >/tmp/held.log 2>&1 &
run=$!
wait_for "the run to boot" 30 test -e "$state/booted"
touch -d '8 days ago' "$image/used"
newer=$(guest_clone newer "a newer recipe")
bash "$newer" build >/tmp/newer.log 2>&1 || { cat /tmp/newer.log; fail "the newer recipe's build failed"; }
[ -f "$image/ready" ] || fail "the newer recipe's build deleted the image a run was booting"
grep -q "left $image in place: a run is using it" /tmp/newer.log ||
  { cat /tmp/newer.log; fail "the newer recipe's build did not say why it left the image"; }
touch "$state/release"
wait "$run" || { cat /tmp/held.log; fail "the run failed"; }
rm "$state/release" "$state/booted"
latest=$(guest_clone latest "the latest recipe")
bash "$latest" build >/tmp/latest.log 2>&1 || { cat /tmp/latest.log; fail "the latest recipe's build failed"; }
[ ! -e "$image" ] || fail "a build after the run ended left the older image, last used eight days ago"
echo "ok: a build leaves an older image alone while a run boots it, and a later build retires it"

# Last use. Each of these builds is of a recipe of its own, and retires what it finds unused.
export ROWVEIL_CACHE=/tmp/cache-use
# build NAME: builds the image of the recipe NAME (a clone of its own), its output in /tmp/NAME.log.
build() {
  local clone
  clone=$(guest_clone "use-$1" "recipe $1")
  bash "$clone" build >"/tmp/$1.log" 2>&1 || { cat "/tmp/$1.log"; fail "the build of recipe $1 failed"; }
}
image_of() { bash "$(guest_clone "use-$1" "recipe $1")" image; }
# stamped NAME SINCE: the stamp of recipe NAME's image was set at SINCE (seconds since the epoch)
# or later.
stamped() { [ "$(stat -c %Y "$(image_of "$1")/used")" -ge "$2" ]; }
build a
a=$(image_of a)
[ -f "$a/used" ] && [ "$(stat -c '%a %U' "$a/used")" = "666 root" ] ||
  fail "a build made no stamp that any user may set ($(stat -c '%a %U' "$a/used" 2>&1))"
# Used six days ago, by another clone: it stays.
touch -d '6 days ago' "$a/used" "$a/ready"
build b
[ -f "$a/ready" ] || fail "a build retired an image last used six days ago"
grep -q "left $a in place: last used .*, less than 7 days ago" /tmp/b.log ||
  { cat /tmp/b.log; fail "the build did not say why it left an image used six days ago"; }
# Used eight days ago: it goes.
touch -d '8 days ago' "$a/used"
build c
[ ! -e "$a" ] || fail "a build left an image last used eight days ago"
grep -q "retiring $a: last used .*, more than 7 days ago" /tmp/c.log ||
  { cat /tmp/c.log; fail "the build did not say why it retired an image used eight days ago"; }
echo "ok: a build leaves an image used six days ago, and retires one used eight days ago"

# A run notes its use, and so does a build that finds its image ready.
b=$(image_of b) c=$(image_of c)
touch -d '8 days ago' "$b/used" "$b/ready" "$c/used" "$c/ready"
since=$(date +%s)
touch "$state/release"
bash "$(guest_clone use-b "recipe b")" run true >/tmp/b-run.log 2>&1 || { cat /tmp/b-run.log; fail "the run failed"; }
rm "$state/release" "$state/booted"
stamped b "$since" || fail "a run did not note its use: $(stat -c %y "$b/used")"
build c
stamped c "$since" || fail "a build that found its image ready did not note its use: $(stat -c %y "$c/used")"
build d
[ -f "$b/ready" ] || fail "a build retired an image that a run has just used"
[ -f "$c/ready" ] || fail "a build retired an image that a build has just found ready"
echo "ok: a run, and a build that finds its image ready, note their use, and the image stays"

# An image without a stamp (built before there were stamps): its ready file's time counts.
rm "$b/used" "$c/used"
touch -d '6 days ago' "$b/ready"
touch -d '8 days ago' "$c/ready"
build e
[ -f "$b/ready" ] || fail "a build retired an image without a stamp, built six days ago"
[ ! -e "$c" ] || fail "a build left an image without a stamp, built eight days ago"
echo "ok: without a stamp, an image built six days ago stays, and one built eight days ago goes"

# A build killed while it deletes an older image, at the worst moment: part of the image is gone.
# What is left must not pass for ready, and the older recipe's next build makes it whole again.
export ROWVEIL_CACHE=/tmp/cache-cut
older=$(guest_clone older "an older recipe")
bash "$older" build >/tmp/older.log 2>&1 || { cat /tmp/older.log; fail "the older recipe's build failed"; }
old_image=$(bash "$older" image)
# Unused for long enough to go.
touch -d '8 days ago' "$old_image/used"
cat >"$STUBS/rm" <<'STUB'
#!/bin/bash
# Asked to delete the tree that state/cut-delete names: deletes one file of it, then kills the
# script that runs it.
state=$(dirname "$0")/state
if [ "$2" = --one-file-system ] && [ "${*: -1}" = "$(cat "$state/cut-delete" 2>/dev/null)" ]; then
  /bin/rm -f -- "$state/cut-delete" "${*: -1}/vmlinuz"
  kill -KILL "$PPID"
  exit 1
fi
exec /bin/rm "$@"
STUB
chmod 755 "$STUBS/rm"
printf '%s' "$old_image" >"$state/cut-delete"
killed=$(guest_clone killed "a recipe killed in its retiring")
if bash "$killed" build >/tmp/killed.log 2>&1; then fail "the build killed in its retiring succeeded"; fi
[ ! -e "$state/cut-delete" ] || fail "the build never deleted an older image"
[ ! -e "$old_image/ready" ] || fail "a delete cut short left $old_image looking ready, with its kernel gone"
bash "$older" build >/tmp/older.log 2>&1 || { cat /tmp/older.log; fail "the older recipe's build after the cut failed"; }
[ -f "$old_image/ready" ] && [ -e "$old_image/vmlinuz" ] || fail "the older recipe's next build did not make its image again"
rm "$STUBS/rm"
echo "ok: a build killed while it deletes an older image leaves it not ready, and its recipe builds it again"
