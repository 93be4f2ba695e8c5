#!/usr/bin/env bash
# remove_tree, the one way the scripts delete as root, never deletes across a mount: not through a
# bind mount of the same file system either, which rm --one-file-system walks through (it has the
# same device). It deletes a plain tree, and of a link only the link.
source "$(dirname "$0")/lib.sh"
enter_sandbox "$@"

# A folder that something might be mounted into, and what must survive it.
mkdir -p /tmp/kept
echo kept >/tmp/kept/sentinel
kept() { [ "$(cat /tmp/kept/sentinel 2>/dev/null)" = kept ]; }

# Each case: its name, then what it mounts in the tree "$tree" before the delete. The trees' names
# hold what a clone's path may: a backslash (which awk -v would have read as an escape, so that the
# mount was never found), a space, a comma, a letter beyond ASCII, a newline.
# shellcheck disable=SC2016 # each case is expanded by eval, once per tree
cases=(
  'a bind mount of the same file system|mount --bind /tmp/kept "$tree/deep/in"'
  'a mount of another file system|mount -t tmpfs other "$tree/deep/in" && cp /tmp/kept/sentinel "$tree/deep/in/"'
  'a bind mount on the folder itself|mount --bind /tmp/kept "$tree"'
)
trees=(/tmp/tree '/tmp/tree\new' '/tmp/a tree, é' $'/tmp/two\nlines' $'/tmp/gen-;[\t \'&(}"]\n')
# And names made at random from such characters (and the shell's own), from a printed seed:
# ROWVEIL_SEED=N replays them; a name that fails is kept above as a fixed row.
use_seed
for _ in 1 2 3; do
  odd_name name /tmp/gen-
  trees+=("$name")
done
for tree in "${trees[@]}"; do
  for case in "${cases[@]}"; do
    what="${case%%|*} in $(printf %q "$tree") (seed $seed)"
    mkdir -p "$tree/deep/in"
    eval "${case#*|}"
    if remove_tree "$tree" 2>/dev/null; then fail "with $what, remove_tree did not refuse"; fi
    kept || fail "with $what, the mounted folder's files were deleted"
    [ -d "$tree/deep" ] || [ -e "$tree/sentinel" ] || fail "with $what, the tree was partly deleted"
    umount -R "$tree/deep/in" 2>/dev/null || umount "$tree"
    remove_tree "$tree" || fail "with $what unmounted again, remove_tree refused"
    [ ! -e "$tree" ] || fail "with $what unmounted again, the tree is still there"
    echo "ok: refused with $what, deleted once it was gone"
  done
done

ln -s /tmp/kept /tmp/link
remove_tree /tmp/link
[ ! -L /tmp/link ] && kept || fail "deleting a link to a folder must delete the link alone"
remove_tree /tmp/not-there || fail "a path that is not there is nothing to delete"
echo "ok: a link is deleted alone, and a missing path is no failure"
