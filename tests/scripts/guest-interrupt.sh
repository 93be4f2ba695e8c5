#!/usr/bin/env bash
# An image build interrupted at its worst moment (apt-get at work in the root, or the query of the
# Wine it installed, the host's /dev bound into it, and it ignores SIGTERM) must leave the host's
# device files alone, also when the next
# build deletes the old work folder or an older recipe's leftovers. The "host" here is the test's
# own namespace, with a /dev of its own: a throw-away tmpfs with a few device nodes and a sentinel.
source "$(dirname "$0")/lib.sh"
enter_sandbox "$@"

mount -t tmpfs -o mode=755 rowveil-test-dev /dev
if [ "$(mounted_on /dev)" != rowveil-test-dev ] || [ -n "$(ls -A /dev)" ]; then
  fail "no /dev of its own"
fi
# name major minor
devices=(null 1 3 zero 1 5 full 1 7 random 1 8 urandom 1 9 tty 5 0)
for ((i = 0; i < ${#devices[@]}; i += 3)); do
  mknod -m 666 "/dev/${devices[i]}" c "${devices[i + 1]}" "${devices[i + 2]}"
done
ln -s /proc/self/fd /dev/fd
echo "the host's own" >/dev/rowveil-sentinel

# is_device PATH MAJOR MINOR
is_device() {
  [ -c "$1" ] && [ "$(stat -c '%t %T' "$1")" = "$(printf '%x %x' "$2" "$3")" ]
}

check_dev() {
  [ "$(cat /dev/rowveil-sentinel 2>/dev/null)" = "the host's own" ] ||
    fail "$1: the sentinel in /dev is gone"
  local i
  for ((i = 0; i < ${#devices[@]}; i += 3)); do
    is_device "/dev/${devices[i]}" "${devices[i + 1]}" "${devices[i + 2]}" ||
      fail "$1: /dev/${devices[i]} is no longer the device it was"
  done
}

guest=$(guest_clone a)
other=$(guest_clone b "another recipe")

apt_gone() { [ -z "$(holders "$STUBS/state/apt-alive")" ]; }

# interrupt AT SIGNAL NEXT: a build stopped by SIGNAL while the command AT runs in the root (the
# first apt-get; or dpkg-query, the root's last), then NEXT: "rebuild" (the same recipe again, which
# deletes the old work folder) or "newer" (another recipe's build, which deletes the earlier
# recipes' folders). Neither leaves a ready image behind the interrupted build.
interrupt() {
  local at=$1 signal=$2 next=$3 cache=/tmp/cache-$1-$2-$3 log=/tmp/log-$1-$2-$3 build seen status=0
  local what="at $at, SIG$signal, $next"
  export ROWVEIL_CACHE=$cache
  echo "$at" >"$STUBS/state/hang"
  bash "$guest" build >"$log" 2>&1 &
  build=$!
  poll 60 test -e "$STUBS/state/apt-running" || { cat "$log"; fail "$what: $at never ran in the root"; }
  read -r seen command <"$STUBS/state/apt-running"
  [ "$command" = "$at" ] || fail "$what: the build was held in $command, not $at"
  [ "$seen" = yes ] || fail "$what: the root has no /dev bound while $at runs"

  kill -"$signal" "$build"
  { wait "$build"; } 2>/dev/null || true
  [ ! -e "$(bash "$guest" image)/ready" ] || fail "$what: the interrupted build left a ready image"
  # Whatever outlived the build goes now (as apt-get would end, in time), so that nothing but the
  # build script decides what the next build finds.
  local outlived=no pid
  if ! poll 10 apt_gone; then
    outlived=yes
    for pid in $(holders "$STUBS/state/apt-alive"); do kill -KILL "$pid"; done
    wait_for "the stand-in apt-get to end" 10 apt_gone
  fi
  rm "$STUBS/state/apt-running"

  case $next in
  rebuild) timeout 60 bash "$guest" build >>"$log" 2>&1 || status=$? ;;
  newer) timeout 60 bash "$other" build >>"$log" 2>&1 || status=$? ;;
  esac
  check_dev "$what"
  [ "$status" = 0 ] || { cat "$log"; fail "$what: the next build failed ($status)"; }
  if [ "$next" = newer ]; then
    [ ! -e "$(bash "$guest" image).tmp" ] ||
      fail "$what: the older recipe's work folder is still there"
  fi
  [ "$outlived" = no ] || fail "$what: the stand-in apt-get outlived the build it was part of"
  echo "ok: $what"
}

for at in apt-get dpkg-query; do
  for signal in TERM KILL; do
    for next in rebuild newer; do
      interrupt "$at" "$signal" "$next"
    done
  done
done
