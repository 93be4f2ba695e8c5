#!/usr/bin/env bash
# What a boot of the guest leaves behind: a run or a prepare boot that is interrupted leaves no
# exchange folder in the clone and no emulator; and a build that retires older images leaves alone
# one that a run of another clone boots at that moment, for a later build to retire.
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

# A run boots the image built above while a clone of a newer recipe builds its own.
guest=$(guest_clone run)
bash "$guest" run true >/tmp/held.log 2>&1 &
run=$!
wait_for "the run to boot" 30 test -e "$state/booted"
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
[ ! -e "$image" ] || fail "a build after the run ended left the older image"
echo "ok: a build leaves an older image alone while a run boots it, and a later build retires it"

# A build killed while it deletes an older image, at the worst moment: part of the image is gone.
# What is left must not pass for ready, and the older recipe's next build makes it whole again.
export ROWVEIL_CACHE=/tmp/cache-cut
older=$(guest_clone older "an older recipe")
bash "$older" build >/tmp/older.log 2>&1 || { cat /tmp/older.log; fail "the older recipe's build failed"; }
old_image=$(bash "$older" image)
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
