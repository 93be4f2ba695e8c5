#!/usr/bin/env bash
# Runs of the scripts that share build/ take turns: a second run waits, says so, and starts as soon
# as the first has ended, however it ended, even when the first left a program running in the
# background (as a display or Wine's server could be).
source "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
cleanup() {
  local file
  for file in "$tmp"/pid-*; do
    if [ -e "$file" ]; then kill -KILL "$(cat "$file")" 2>/dev/null || true; fi
  done
  remove_tree "$tmp"
}
trap cleanup EXIT
mkdir -p "$tmp/clone/scripts/lib"
cp "$ROOT/scripts/lib/lock.sh" "$tmp/clone/scripts/lib/"

# run NAME: a run that takes the lock, says so, leaves a program in the background and ends once
# the test releases it. Its PID is in pid-NAME, its background program's in pid-NAME-background.
run() {
  # shellcheck disable=SC2016 # the run's own arguments
  (bash -c 'echo $$ >"$1/pid-$2"
    source "$1/clone/scripts/lib/lock.sh"
    take_build_lock
    echo "$2 has the lock"
    sleep 600 &
    echo $! >"$1/pid-$2-background"
    until [ -e "$1/release-$2" ]; do sleep 0.05; done' _ "$tmp" "$1" >"$tmp/$1.log" 2>&1 &)
  wait_for "$1 to start" 30 test -s "$tmp/pid-$1"
}
has_it() { grep -qs "$1 has the lock" "$tmp/$1.log"; }
says_it_waits() { grep -qs "waiting for another run" "$tmp/$1.log"; }

run a
wait_for "a to take the lock" 30 has_it a
run b
wait_for "b to say that it waits" 30 says_it_waits b
! has_it b || fail "b took the lock while a held it"
touch "$tmp/release-a"
wait_for "b to take the lock once a has ended (a's background program still runs)" 30 has_it b
! gone "$(cat "$tmp/pid-a-background")" || fail "a's background program is gone: the test shows nothing"
echo "ok: a second run waits, says so, and starts when the first ends"

run c
wait_for "c to say that it waits" 30 says_it_waits c
kill -KILL "$(cat "$tmp/pid-b")"
wait_for "c to take the lock once b was killed" 30 has_it c
echo "ok: a run that is killed lets the next one start"
