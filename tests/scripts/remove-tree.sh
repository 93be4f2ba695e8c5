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

# Each case: its name, then what it mounts (or links) in the tree /tmp/tree before the delete.
cases=(
  "a bind mount of the same file system|mount --bind /tmp/kept /tmp/tree/deep/in"
  "a mount of another file system|mount -t tmpfs other /tmp/tree/deep/in && cp /tmp/kept/sentinel /tmp/tree/deep/in/"
  "a bind mount on the folder itself|mount --bind /tmp/kept /tmp/tree"
)
for case in "${cases[@]}"; do
  what=${case%%|*}
  mkdir -p /tmp/tree/deep/in
  eval "${case#*|}"
  if remove_tree /tmp/tree 2>/dev/null; then fail "with $what, remove_tree did not refuse"; fi
  kept || fail "with $what, the mounted folder's files were deleted"
  [ -d /tmp/tree/deep ] || [ -e /tmp/tree/sentinel ] || fail "with $what, the tree was partly deleted"
  umount -R /tmp/tree/deep/in 2>/dev/null || umount /tmp/tree
  remove_tree /tmp/tree || fail "with $what unmounted again, remove_tree refused"
  [ ! -e /tmp/tree ] || fail "with $what unmounted again, the tree is still there"
  echo "ok: refused with $what, deleted once it was gone"
done

ln -s /tmp/kept /tmp/link
remove_tree /tmp/link
[ ! -L /tmp/link ] && kept || fail "deleting a link to a folder must delete the link alone"
remove_tree /tmp/not-there || fail "a path that is not there is nothing to delete"
echo "ok: a link is deleted alone, and a missing path is no failure"
