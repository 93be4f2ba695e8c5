#!/usr/bin/env bash
# An image build interrupted at its worst moment (apt-get at work in the root, the host's /dev bound
# into it, and it ignores SIGTERM) must leave the host's device files alone, also when the next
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

# interrupt SIGNAL NEXT: a build stopped by SIGNAL while apt-get runs, then NEXT: "rebuild" (the
# same recipe again, which deletes the old work folder) or "newer" (another recipe's build, which
# deletes the earlier recipes' folders).
interrupt() {
  local signal=$1 next=$2 cache=/tmp/cache-$1-$2 log=/tmp/log-$1-$2 build seen status=0
  export ROWVEIL_CACHE=$cache
  touch "$STUBS/state/hang"
  bash "$guest" build >"$log" 2>&1 &
  build=$!
  poll 60 test -e "$STUBS/state/apt-running" || { cat "$log"; fail "SIG$signal, $next: apt-get never ran"; }
  read -r seen <"$STUBS/state/apt-running"
  [ "$seen" = yes ] || fail "SIG$signal, $next: the root has no /dev bound while apt-get runs"

  kill -"$signal" "$build"
  { wait "$build"; } 2>/dev/null || true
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
  check_dev "SIG$signal, $next"
  [ "$status" = 0 ] || { cat "$log"; fail "SIG$signal, $next: the next build failed ($status)"; }
  if [ "$next" = newer ]; then
    [ ! -e "$(bash "$guest" image).tmp" ] ||
      fail "SIG$signal, $next: the older recipe's work folder is still there"
  fi
  [ "$outlived" = no ] || fail "SIG$signal, $next: the stand-in apt-get outlived the build it was part of"
  echo "ok: SIG$signal, then $next"
}

for signal in TERM KILL; do
  for next in rebuild newer; do
    interrupt "$signal" "$next"
  done
done
