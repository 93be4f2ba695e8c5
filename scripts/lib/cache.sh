# shellcheck shell=bash
# Sourced by the scripts that build a tree once per recipe and keep it outside the clone (the
# guest's image, the Wine 10 root): built by root under a lock, used by anyone, never deleted
# while a run uses it. Needs remove-tree.sh.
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

# build_cached DIR WHAT MAKE: unless DIR is ready, builds it under the cache's lock by running
# MAKE WORK (WORK: an empty folder that becomes DIR), then retires the folders of the other recipes
# of its kind (DIR's name up to its last "-"). WHAT names it in messages. Once ready, a folder is
# only ever read, so using it takes neither root nor the lock.
build_cached() {
  local dir=$1 what=$2 make=$3
  [ -f "$dir/ready" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "building the $what needs root (debootstrap, chroot); using it does not" >&2
    exit 1
  fi
  if [ ! -d "$CACHE" ]; then
    mkdir -p "$CACHE"
    chmod 755 "$CACHE"
  fi
  exec 9>"$CACHE/lock"
  if ! flock -n 9; then
    echo "== waiting for another build in the cache to end (lock: $CACHE/lock)" >&2
    flock 9
  fi
  if [ ! -f "$dir/ready" ]; then
    local work="$dir.tmp" started=$SECONDS old
    remove_tree "$work"
    mkdir -p "$work"
    "$make" "$work"
    # Earlier recipes' folders are of no more use, but one that a run (of another clone) uses now
    # stays: a run holds a shared lock on its folder's ready file, and this takes it exclusively.
    for old in "${dir%-*}"-*; do
      case $old in "$dir" | "$dir.tmp") continue ;; esac
      retire "$old"
    done
    remove_tree "$dir"
    # Readable by every user who runs the tests, whatever root's umask.
    chmod -R a+rX "$work"
    touch "$work/ready"
    mv "$work" "$dir"
    echo "== $what built in $((SECONDS - started)) s: $(du -sh "$dir" | cut -f1)" >&2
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
