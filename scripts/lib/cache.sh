# shellcheck shell=bash
# Sourced by the scripts that build a tree once per recipe and keep it outside the clone (the
# guest's image, the Wine 10 root): built by root under a lock, used by anyone, deleted by a later
# build once unused for seven days, and never while a run uses it. Needs remove-tree.sh.
CACHE=${ROWVEIL_CACHE:-/var/cache/rowveil}

# CMD... | progress LOG EVERY: keeps the whole output in LOG and shows every EVERY-th line.
progress() {
  tee "$1" | awk -v every="$2" '{ if (++n % every == 0) { print "   " $0; fflush() } }'
}
# failed STEP LOG: the end of a failed step's LOG, and out.
failed() {
  tail -20 "$2" >&2
  echo "$1 failed (the whole output: $2)" >&2
  exit 1
}

# The Debian mirror apt on this machine is set up with (one-line or deb822 sources); the trees
# are Debian's too, of this release or a later one.
debian_mirror() {
  local files=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
  local found
  found=$(cat "${files[@]}" 2>/dev/null | awk '
    /^deb[ \t]/ && !/security/ { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }
    /^URIs:/ { uri = $2 }
    /^Suites:/ && uri != "" && uri !~ /security/ && / bookworm( |$)/ { print uri; exit }
    /^$/ { uri = "" }')
  [ -n "$found" ] || { echo "no Debian bookworm mirror in apt's sources" >&2; return 1; }
  echo "$found"
}

# in_own_namespaces: refuses unless this runs as the first process of a PID namespace of its
# own, as in_namespaces starts it: the internal commands mount into the tree, and mounts made in
# the host's namespace would outlive them.
in_own_namespaces() {
  [ "$$" -eq 1 ] || { echo "internal command: run only by the script itself, in namespaces of its own" >&2; exit 2; }
}

# cache_recipe FILE: the hash that names FILE's recipe, the lines between "# ---- recipe" and
# "# ---- end of recipe": what goes into what it builds.
cache_recipe() {
  sed -n '/^# ---- recipe$/,/^# ---- end of recipe$/p' "$1" | sha256sum | cut -c1-16
}

# Last use. Every use of a ready folder (a run, and a build that finds it ready) sets the time of
# its stamp, DIR/used, to now, under the cache's lock and for as long as it takes to touch a file;
# a build retires another recipe's folder only once that time lies more than CACHE_KEEP_DAYS days
# back (and never while a run holds it), so that clones at different recipes (a branch and main)
# do not make each other build again. Where the stamp lives: the cache and its folders are root's,
# and the other users only read them, so the build makes, inside the folder, a stamp that anyone
# may write (mode 666, owned by root). That lets every user's use count and nothing more: a user
# who does not own a file can set its time to now only, never to another time (utimensat), and
# what is written into it is never read. It goes with its folder. A folder built before there
# were stamps gets one at root's next use; until then its last use is its ready file's time, and
# another user's use of it goes unnoted (the folder is not theirs to write to).
CACHE_KEEP_DAYS=7

# mark_used DIR: sets DIR's last use to now. Only with the cache's lock held.
mark_used() {
  if [ -e "$1/used" ]; then
    touch -c -- "$1/used" 2>/dev/null || true
  elif [ "$(id -u)" -eq 0 ]; then
    : >"$1/used"
    chmod 666 "$1/used"
  fi
}

# note_use DIR: mark_used under the cache's lock, taken for that alone; 1 if DIR is no longer
# ready once this has the lock (a build retired it meanwhile). A build may hold the lock for
# minutes: a use that cannot have it within seconds goes unnoted, and says so. Any user can take
# the lock: flock needs a descriptor open for reading only.
note_use() {
  local dir=$1 status=0
  if [ -r "$CACHE/lock" ]; then
    exec 9<"$CACHE/lock"
  elif [ "$(id -u)" -eq 0 ]; then
    exec 9>>"$CACHE/lock"
    chmod 644 "$CACHE/lock"
  else
    return 0
  fi
  if flock -w 3 9; then
    if [ -f "$dir/ready" ]; then mark_used "$dir"; else status=1; fi
  else
    echo "== this use of $dir goes unnoted: a build holds the cache's lock ($CACHE/lock)" >&2
  fi
  exec 9<&-
  return "$status"
}

# last_used DIR: the time of DIR's last use, in seconds since the epoch: its stamp's, or, with
# none, its ready file's.
last_used() {
  local stamp=$1/used
  [ -e "$stamp" ] || stamp=$1/ready
  stat -c %Y -- "$stamp"
}

# retire DIR: deletes an earlier recipe's folder, unless a run holds it; then a later build
# retires it. The folder stops being ready before any of it goes: a delete cut short leaves a
# folder that no run trusts, and that the next build of its recipe makes again.
retire() {
  if [ -f "$1/ready" ]; then
    exec 7<"$1/ready"
    if ! flock -x -n 7; then
      exec 7<&-
      echo "== left $1 in place: a run is using it" >&2
      return 0
    fi
    rm -f -- "$1/ready"
  fi
  remove_tree "$1" || echo "== left $1 in place" >&2
  exec 7<&-
}

# retire_unused DIR: retires every other folder of DIR's kind (DIR's name up to its last "-") that
# is not ready, or that was last used more than CACHE_KEEP_DAYS days ago. With the cache's lock
# held, so that no use is noted meanwhile.
retire_unused() {
  local dir=$1 old used now
  now=$(date +%s)
  for old in "${dir%-*}"-*; do
    case $old in "$dir" | "$dir.tmp") continue ;; esac
    # Not ready: a build or a delete cut short, of use to no run.
    if [ -f "$old/ready" ]; then
      used=$(last_used "$old")
      if [ $((now - used)) -le $((CACHE_KEEP_DAYS * 86400)) ]; then
        echo "== left $old in place: last used $(date -d "@$used" '+%F %R'), less than $CACHE_KEEP_DAYS days ago" >&2
        continue
      fi
      echo "== retiring $old: last used $(date -d "@$used" '+%F %R'), more than $CACHE_KEEP_DAYS days ago" >&2
    fi
    retire "$old"
  done
}

# build_cached DIR WHAT MAKE: unless DIR is ready, builds it under the cache's lock by running
# MAKE WORK (WORK: an empty folder that becomes DIR), then retires the folders of the other recipes
# of its kind that are unused (retire_unused). WHAT names it in messages. Once ready, a folder is
# only ever read, so using it takes no root, and the lock only for a moment (note_use).
build_cached() {
  local dir=$1 what=$2 make=$3
  if [ -f "$dir/ready" ]; then
    note_use "$dir" && return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "building the $what needs root (debootstrap, chroot); using it does not" >&2
    exit 1
  fi
  if [ ! -d "$CACHE" ]; then
    mkdir -p "$CACHE"
    chmod 755 "$CACHE"
  fi
  exec 9>"$CACHE/lock"
  # Readable by every user, whatever root's umask: their uses take it too.
  chmod 644 "$CACHE/lock"
  if ! flock -n 9; then
    echo "== waiting for another build in the cache to end (lock: $CACHE/lock)" >&2
    flock 9
  fi
  if [ -f "$dir/ready" ]; then
    mark_used "$dir"
  else
    local work="$dir.tmp" started=$SECONDS
    remove_tree "$work"
    mkdir -p "$work"
    "$make" "$work"
    # Folders of earlier recipes that a run (of another clone) uses now stay: a run holds a shared
    # lock on its folder's ready file, and retire takes it exclusively.
    retire_unused "$dir"
    remove_tree "$dir"
    # Readable by every user who runs the tests, whatever root's umask.
    chmod -R a+rX "$work"
    : >"$work/used"
    chmod 666 "$work/used"
    touch "$work/ready"
    mv "$work" "$dir"
    echo "== $what built in $((SECONDS - started)) s: $(du -sh -- "$dir" | head -n1 | cut -f1)" >&2
  fi
  exec 9>&-
}

# hold_cached DIR: takes a shared lock on DIR for as long as this process and the children that
# inherit it live, so that no build retires DIR meanwhile. A build may have retired it between
# the two looks: then it is gone, and this says so.
hold_cached() {
  exec 8<"$1/ready" && flock -s 8 && [ -f "$1/ready" ] ||
    { echo "$1 went while this run started" >&2; exit 1; }
}
