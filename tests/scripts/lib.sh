# shellcheck shell=bash
# Sourced by the scripts' tests: failing, polling, and for the guest's tests a sandbox of their own
# with stand-ins for the programs that would build or boot a real image.
set -euo pipefail
# With a mark after pwd's newline: $(...) drops the newlines a path may end in.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd && printf x)
ROOT=${ROOT%$'\n'x}
# ctest's SKIP_RETURN_CODE for these tests.
SKIP=77
source "$ROOT/scripts/lib/remove-tree.sh"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# use_seed: seeds $RANDOM from ROWVEIL_SEED, or from a fresh seed, and prints it, so that a run of
# generated cases can be replayed; its value is in $seed.
use_seed() {
  seed=${ROWVEIL_SEED:-$((RANDOM * 32768 + RANDOM))}
  echo "seed $seed (ROWVEIL_SEED=$seed replays it)"
  RANDOM=$seed
}

# odd_name VAR PREFIX: sets VAR to PREFIX and 1 to 12 characters drawn (from $RANDOM) from those a
# path may hold and the scripts must take as they are: the shell's own, a comma (the emulator's
# option lists), a backslash (awk -v), a newline ($(...) drops one at the end), letters beyond ASCII.
odd_name() {
  local -n name=$1
  local pool=(a Z 0 ' ' , '\' é ü 中 $'\n' $'\t' '*' '?' '[' ']' '$' '"' "'" - . ';' '&' '|' '~' '#' '(' ')' '{' '}' '%' '=' '!')
  local i
  name=$2
  for ((i = RANDOM % 12; i >= 0; i--)); do name+=${pool[RANDOM % ${#pool[@]}]}; done
}

# poll SECONDS CMD...: polls CMD until it succeeds (0) or SECONDS have passed (1).
poll() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# wait_for WHAT SECONDS CMD...: poll, failing the test with WHAT at the deadline.
wait_for() {
  local what=$1
  shift
  poll "$@" || fail "timed out waiting for $what"
}

# gone PID: no such process, or only its zombie.
gone() {
  local state
  state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 0
  [ -z "$state" ] || [ "$state" = Z ]
}

# holders FILE: the processes that have FILE open (of those the test can see: its own).
holders() {
  local fd pid
  for fd in /proc/[0-9]*/fd/*; do
    if [ "$(readlink "$fd" 2>/dev/null)" = "$1" ]; then
      pid=${fd#/proc/}
      echo "${pid%%/*}"
    fi
  done | sort -u
}

# mounted_on PATH: the source of what was mounted on PATH last, which is what PATH shows.
mounted_on() {
  awk -v p="$1" '$5 == p { for (i = 7; $i != "-"; i++); source = $(i + 2) }
    END { print source }' /proc/self/mountinfo
}

# enter_sandbox ARGS...: runs the calling test again as root in a mount and a PID namespace of its
# own, on a fresh /tmp. Everything it starts dies with it and everything it writes under /tmp goes
# with it, pass or fail; no mount made inside is seen by the host. Skips when it cannot.
enter_sandbox() {
  if [ -z "${ROWVEIL_SANDBOX_OF:-}" ]; then
    [ "$(id -u)" -eq 0 ] || { echo "skipped: needs root"; exit "$SKIP"; }
    if ! unshare --mount --pid --fork true 2>/dev/null; then
      echo "skipped: unshare is not allowed here"
      exit "$SKIP"
    fi
    ROWVEIL_SANDBOX_OF=$(readlink /proc/self/ns/mnt) exec unshare --mount --propagation private \
      --pid --fork --kill-child --mount-proc bash "$0" "$@"
  fi
  [ "$(readlink /proc/self/ns/mnt)" != "$ROWVEIL_SANDBOX_OF" ] || fail "not in a mount namespace of its own"
  # Read before the fresh /tmp hides the checkout, which may well lie under /tmp itself.
  GUEST_SCRIPT=$(cat "$ROOT/scripts/guest")
  REMOVE_TREE_LIB=$(cat "$ROOT/scripts/lib/remove-tree.sh")
  CACHE_LIB=$(cat "$ROOT/scripts/lib/cache.sh")
  mount -t tmpfs rowveil-test-tmp /tmp
  [ "$(mounted_on /tmp)" = rowveil-test-tmp ] || fail "no /tmp of its own"
  STUBS=/tmp/stubs
  make_stubs
}

# Stand-ins, first on PATH, for what builds and boots the image. They keep what the tests look at
# in $STUBS/state, which any user may write to.
make_stubs() {
  mkdir -p "$STUBS/state"
  chmod 1777 "$STUBS/state"
  export PATH="$STUBS:$PATH"

  cat >"$STUBS/debootstrap" <<'STUB'
#!/bin/bash
# A root tree with just what the build touches: ARGS... ROOT MIRROR.
root=${*: -2:1}
mkdir -p "$root"/{etc/initramfs-tools/conf.d,etc/apt,usr/sbin,proc,dev,boot,var/lib/apt/lists}
touch "$root/boot/vmlinuz-6.1.0-stub" "$root/boot/initrd.img-6.1.0-stub" "$root/var/lib/apt/lists/stub"
STUB

  # Returns at once, but in the first run of the command state/hang names (apt-get, dpkg-query),
  # when the test has asked for a hang: then it behaves like an apt-get at work in the root, which
  # keeps the /dev bound there busy and takes no notice of SIGTERM. It says which command it is and
  # whether the test's /dev shows through ROOT/dev, and keeps state/apt-alive open while it lives
  # (its PID would be of a namespace the test cannot see).
  # Asked for an installed package's version (dpkg-query), it answers state/wine-version: the
  # version the guest's recipe names, unless the test put another there.
  cat >"$STUBS/chroot" <<'STUB'
#!/bin/bash
state=$(dirname "$0")/state
if [ "$(cat "$state/hang" 2>/dev/null)" != "$2" ]; then
  [ "$2" != dpkg-query ] || exec cat "$state/wine-version"
  exit 0
fi
mv "$state/hang" "$state/hang.taken" 2>/dev/null || exit 0
exec 3<"$1/dev/null" 4>"$state/apt-alive"
cd "$1"
trap '' TERM INT HUP
seen=no
[ -f "$1/dev/rowveil-sentinel" ] && seen=yes
echo "$seen $2" >"$state/apt.tmp"
mv "$state/apt.tmp" "$state/apt-running"
exec -a rowveil-stub-apt sleep infinity
STUB

  cat >"$STUBS/mkfs.ext4" <<'STUB'
#!/bin/bash
# ... FILE SIZE: an empty image file.
touch "${@: -2:1}"
STUB

  # The emulator: reads the mode off the kernel command line, and the shares off their option
  # lists as the real one does (a doubled comma is a comma of the value). A run's boot, and a
  # prepare boot when the test asks for it (state/hold-prepare), says so and lasts until the test
  # lets it end. Then it does the runner's part on the host, whose paths the guest's mirror: it
  # keeps the clone's path the runner would mount (state/share), runs the command from the
  # exchange folder and leaves its status there.
  cat >"$STUBS/qemu-system-x86_64" <<'STUB'
#!/bin/bash
state=$(dirname "$0")/state
declare -A shares
while [ $# -gt 0 ]; do
  case $1 in
  -append) for arg in $2; do case $arg in rowveil.mode=*) mode=${arg#*=} ;; esac; done ;;
  -virtfs)
    # To the end, whatever newlines the value holds.
    IFS=, read -r -d '' -a fields < <(printf '%s' "${2//,,/$'\1'}")
    path='' tag=''
    for field in "${fields[@]}"; do
      field=${field//$'\1'/,}
      case $field in path=*) path=${field#path=} ;; mount_tag=*) tag=${field#mount_tag=} ;; esac
    done
    shares[$tag]=$path
    ;;
  -drive)
    disk=${2//,,/$'\1'}
    disk=${disk#file=}
    disk=${disk%%,*}
    disk=${disk//$'\1'/,}
    [ -f "$disk" ] || { echo "no disk at $disk" >&2; exit 1; }
    ;;
  esac
  shift
done
exchange=${shares[exchange]}
# Whole, as the runner reads it: $(...) would drop the newlines a path may end in.
share=$(cat "$exchange/share" && printf x)
share=${share%x}
[ "$share" = "${shares[share]}" ] || { echo "the exchange names $share, the share is ${shares[share]}" >&2; exit 1; }
printf '%s' "$share" >"$state/share"
if [ "$mode" = run ] || [ -e "$state/hold-$mode" ]; then
  touch "$state/booted"
  for _ in $(seq 1200); do [ -e "$state/release" ] && break; sleep 0.05; done
fi
status=0
[ "$mode" != run ] || bash "$exchange/command" || status=$?
echo "$status" >"$exchange/status"
STUB
  chmod 755 "$STUBS"/{debootstrap,chroot,mkfs.ext4,qemu-system-x86_64}
  sed -n 's/^GUEST_WINE_VERSION=//p' <<<"$GUEST_SCRIPT" >"$STUBS/state/wine-version"
  [ -s "$STUBS/state/wine-version" ] || fail "scripts/guest names no GUEST_WINE_VERSION"
}

# guest_clone NAME [RECIPE NOTE]: a clone of its own at /tmp/NAME, with this checkout's
# scripts/guest and the libraries it sources, as read on entering the sandbox; a note puts a
# comment into the recipe, which makes it another recipe.
guest_clone() {
  mkdir -p "/tmp/$1/scripts/lib"
  printf '%s\n' "$GUEST_SCRIPT" >"/tmp/$1/scripts/guest"
  printf '%s\n' "$REMOVE_TREE_LIB" >"/tmp/$1/scripts/lib/remove-tree.sh"
  printf '%s\n' "$CACHE_LIB" >"/tmp/$1/scripts/lib/cache.sh"
  if [ -n "${2:-}" ]; then
    sed -i "/^# ---- recipe\$/a # $2" "/tmp/$1/scripts/guest"
  fi
  echo "/tmp/$1/scripts/guest"
}
