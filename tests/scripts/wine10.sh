#!/usr/bin/env bash
# Wine 10's root as the tiers use it (the root itself, once built): a command runs in it from the
# same folder of the clone and its exit code comes back; it sees of the host's /tmp only the X
# sockets and cannot write to the root; and when it ends it leaves nothing behind: no mount, no
# process (Wine's server outlives its programs), no change in the cache but the time of the root's
# last-use stamp, which it sets to now. Any user can run it.
source "$(dirname "$0")/lib.sh"
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root (to run as another user, and to see every process)"; exit "$SKIP"; }
wine10=$ROOT/scripts/wine10
tree=$(bash "$wine10" root)
[ -f "$tree/ready" ] || { echo "skipped: Wine 10's root is not built (scripts/wine10 build)"; exit "$SKIP"; }
# Every file of the root's folder down to two levels but its last-use stamp, which root's first
# run makes in a root built before there were stamps.
listing() { find "$1" -maxdepth 2 ! -name used -printf '%p %m %u %s %C@\n' | sort; }
# The marks are made anew for each run of this test.
host_file=$(mktemp /tmp/rowveil-wine10-host.XXXXXX)
errors=$(mktemp /tmp/rowveil-wine10-errors.XXXXXX)
stray=rowveil-wine10-stray-$$
# What pgrep looks for, written so that it does not match its own command line.
stray_pattern="[r]${stray#r}"
cleanup() {
  rm -f "$host_file" "$errors"
  pkill -f "$stray_pattern" 2>/dev/null || true
}
trap cleanup EXIT
before=$(listing "$tree")

# run USER CMD...: scripts/wine10 run CMD as USER (root or nobody), from the clone's tests/scripts.
run() {
  local user=$1
  shift
  if [ "$user" = root ]; then
    (cd "$ROOT/tests/scripts" && bash "$wine10" run "$@")
  else
    (cd "$ROOT/tests/scripts" && setpriv --reuid=nobody --regid=nogroup --clear-groups bash "$wine10" run "$@")
  fi
}

users=(root)
if setpriv --reuid=nobody --regid=nogroup --clear-groups test -r "$ROOT/scripts/wine10"; then
  users+=(nobody)
else
  echo "note: the clone is not readable by nobody; checked as root alone"
fi
for user in "${users[@]}"; do
  # From an hour back (harmless: the cache is shared, and a stamp an hour old keeps the root),
  # so that the run's own noting shows.
  [ ! -e "$tree/used" ] || touch -d '1 hour ago' "$tree/used"
  since=$(date +%s)
  # shellcheck disable=SC2016 # expanded inside the root
  out=$(run "$user" bash -c 'pwd; /usr/lib/wine/wine64 --version
    [ -e "$1" ] && echo "sees the host file"
    echo "X sockets: $(ls -A /tmp/.X11-unix 2>/dev/null)"
    touch /usr/rowveil-write-test 2>/dev/null && echo "wrote to the root"
    (exec -a "$2" sleep 1000) &
    exit 7' wine10 "$host_file" "$stray" 2>"$errors") && status=0 || status=$?
  cat "$errors" >&2
  [ "$status" = 7 ] || fail "as $user: the exit code came back as $status, not 7 ($out)"
  [ "$(sed -n 1p <<<"$out")" = "$ROOT/tests/scripts" ] || fail "as $user: ran in $(sed -n 1p <<<"$out"), not the same folder"
  grep -q '^wine-10' <<<"$out" || fail "as $user: no Wine 10 in the root ($out)"
  # The version the build recorded is the one the root's Wine says it is.
  said=$(grep -m1 '^wine-' <<<"$out")
  [ "${said##* (Debian }" = "$(cat "$tree/wine-version"))" ] ||
    fail "as $user: the root records Wine $(cat "$tree/wine-version"), its Wine says $said"
  ! grep -q 'sees the host file' <<<"$out" || fail "as $user: the run sees the host's /tmp"
  grep -qxF "X sockets: $(ls -A /tmp/.X11-unix 2>/dev/null)" <<<"$out" || fail "as $user: the X sockets differ ($out)"
  ! grep -q 'wrote to the root' <<<"$out" || fail "as $user: the run could write to the root"
  wait_for "the stray process of $user's run to end" 30 sh -c "! pgrep -f '$stray_pattern' >/dev/null"
  ! grep -qF "$tree/stage" /proc/self/mountinfo || fail "as $user: a mount of the run is left on the host"
  [ "$(listing "$tree")" = "$before" ] || fail "as $user: the run changed the cache (its stamp aside)"
  # Another clone's build may hold the cache's lock for minutes: the run then goes on unnoted.
  if grep -q 'goes unnoted: a build holds' "$errors"; then
    echo "note: as $user, a build held the cache's lock; the run's noting of its use not checked"
  else
    [ "$(stat -c %Y "$tree/used" 2>/dev/null || echo 0)" -ge "$since" ] || fail "as $user: the run did not note its use"
  fi
  echo "ok: as $user, a run in Wine 10's root sees the clone and no more, and leaves nothing behind"
done
